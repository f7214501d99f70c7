// The drawing interface: frames, clipping to the redrawn region, primitives,
// text measuring and drawing with the font cache, bitmap scaling and cropping.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "framework/graphics/IBitmapCache.h"
#include "framework/graphics/IBitmapControl.h"
#include "framework/graphics/IFontCache.h"
#include "framework/graphics/IKnobControls.h"
#include "framework/raster/RAS_Bitmap.h"
#include "framework/raster/RAS_Draw.h"
#include "tests/graphics/EditorFixture.h"

namespace gfxtest
{
namespace
{

// Runs a function as its Draw, so the drawing operations run inside a redraw
// (bitmap drawing clips to the region being redrawn).
class LambdaControl : public IControl
{
public:
  LambdaControl(IEffectBase* pPlug, IRECT r, std::function<void(IGraphics*)> f)
      : IControl(pPlug, &r), mDraw(std::move(f))
  {
  }
  bool Draw(IGraphics* pGraphics) override
  {
    mDraw(pGraphics);
    return true;
  }

private:
  std::function<void(IGraphics*)> mDraw;
};

class Drawing : public EditorFixture
{
protected:
  // Redraws region r with f as the only control's drawing.
  void DrawIn(IRECT r, std::function<void(IGraphics*)> f)
  {
    if (!attached)
    {
      Attach();
      control = Add(new LambdaControl(&plug, IRECT(0, 0, 200, 150), [this](IGraphics* g) { mDraw(g); }));
    }
    mDraw = std::move(f);
    gui->Draw(&r);
  }
  void Clear()
  {
    DrawIn(IRECT(0, 0, 200, 150),
           [](IGraphics* g)
           {
             IRECT all(0, 0, 200, 150);
             const IColor black = COLOR_BLACK;
             g->FillIRect(&black, &all, nullptr);
           });
  }
  IControl* control = nullptr;
  std::function<void(IGraphics*)> mDraw;
};

// A bitmap whose pixel (x, y) is (255, x, y, 9): what lands where shows where it came from.
std::unique_ptr<RAS_MemBitmap> Tagged(int w, int h)
{
  std::unique_ptr<RAS_MemBitmap> b(new RAS_MemBitmap(w, h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) RAS_RowPtr(b.get(), y)[x] = RAS_MakePixel(255, x, y, 9);
  return b;
}

TEST_F(Drawing, AStateSelectsTheFrameStartingAtItsRoundedRow)
{
  std::unique_ptr<RAS_MemBitmap> mem = Tagged(4, 10);
  IBitmap bmp(mem.get(), 4, 10, 3);
  const IChannelBlend clobber(IChannelBlend::kBlendClobber);
  struct Case
  {
    int state;
    int firstRow;
  };
  // trunc((k - 1) x H / N + 0.5): 10 / 3 = 3.33 -> 3, 20 / 3 = 6.67 -> 7.
  const Case cases[] = {{-1, 0}, {0, 0}, {1, 0}, {2, 3}, {3, 7}};
  for (const Case& c : cases)
  {
    Clear();
    DrawIn(IRECT(0, 0, 200, 150),
           [&](IGraphics* g)
           {
             IRECT dest(20, 30, 24, 33);
             g->DrawBitmap(&bmp, &dest, c.state, &clobber);
           });
    EXPECT_EQ(gui->GetPoint(20, 30), IColor(255, 0, c.firstRow, 9)) << c.state;
    EXPECT_EQ(gui->GetPoint(23, 32), IColor(255, 3, c.firstRow + 2, 9)) << c.state;
    EXPECT_EQ(gui->GetPoint(20, 33), COLOR_BLACK);
  }
  // Horizontal frames pick columns the same way.
  IBitmap horizontal(mem.get(), 4, 10, 3, true);
  Clear();
  DrawIn(IRECT(0, 0, 200, 150),
         [&](IGraphics* g)
         {
           IRECT dest(0, 0, 1, 1);
           g->DrawBitmap(&horizontal, &dest, 3, &clobber);  // trunc(2 x 4 / 3 + 0.5) = 3
         });
  EXPECT_EQ(gui->GetPoint(0, 0), IColor(255, 3, 0, 9));
}

// The frame rule trunc((N - 1) x value + 0.5) + 1 gives the 1-based state 16
// at 0.5: the frame that starts at row 15 x H / N, the sixteenth of thirty,
// frame 15 when counting from 0 (14.5 rounds up).
TEST_F(Drawing, AThirtyFrameKnobAtOneHalfShowsTheFrameAfterTheFirstFifteen)
{
  EXPECT_EQ(FrameForValue(0.5, 30), 16);
  EXPECT_EQ(FrameForValue(0.0, 30), 1);
  EXPECT_EQ(FrameForValue(1.0, 30), 30);
  EXPECT_EQ(FrameForValue(0.5, 2), 2);
  EXPECT_EQ(FrameForValue(1.7, 30), 30);
  EXPECT_EQ(FrameForValue(-3.0, 30), 1);

  IBitmap knob = Load(kKnob30);
  Attach();
  auto* k = Add(new IKnobMultiControl(&plug, 0, 0, kLevel, &knob));
  gui->SetParameterFromPlug(kLevel, 0.5, true);
  IRECT r(0, 0, 48, 48);
  ASSERT_DOUBLE_EQ(k->GetValue(), 0.5);
  gui->Draw(&r);
  // The same pixels as the frame at rows 15 x 48 onwards, copied straight.
  int compared = 0;
  for (int y = 0; y < 48; y += 3)
    for (int x = 0; x < 48; x += 3)
    {
      const RAS_Pixel src = RAS_GetPixel(knob.mData, x, 15 * 48 + y);
      if (RAS_PixelA(src) != 255) continue;  // edges blend with what lies under
      EXPECT_EQ(gui->GetPoint(x, y), IColor::FromPixel(src)) << x << "," << y;
      ++compared;
    }
  EXPECT_GT(compared, 100);
}

TEST_F(Drawing, BitmapsClipToTheRegionBeingRedrawn)
{
  std::unique_ptr<RAS_MemBitmap> mem = Tagged(20, 20);
  IBitmap bmp(mem.get(), 20, 20);
  Clear();
  // Only the part of (50, 50, 70, 70) inside the region (60, 40, 100, 65) arrives,
  // from the matching source position.
  DrawIn(IRECT(60, 40, 100, 65),
         [&](IGraphics* g)
         {
           IRECT dest(50, 50, 70, 70);
           g->DrawBitmap(&bmp, &dest, 1);
         });
  EXPECT_EQ(gui->GetPoint(60, 50), IColor(255, 10, 0, 9));
  EXPECT_EQ(gui->GetPoint(69, 64), IColor(255, 19, 14, 9));
  EXPECT_EQ(gui->GetPoint(59, 50), COLOR_BLACK);
  EXPECT_EQ(gui->GetPoint(60, 65), COLOR_BLACK);

  // Entirely outside the region, or an all-zero rectangle: nothing.
  DrawIn(IRECT(60, 40, 100, 65),
         [&](IGraphics* g)
         {
           IRECT outside(0, 0, 20, 20), zero;
           g->DrawBitmap(&bmp, &outside, 1);
           g->DrawBitmap(&bmp, &zero, 1);
         });
  EXPECT_EQ(gui->GetPoint(0, 0), COLOR_BLACK);
  EXPECT_EQ(gui->GetPoint(19, 19), COLOR_BLACK);
}

TEST_F(Drawing, DrawRectIncludesTheRightAndBottomEdges)
{
  Clear();
  const IColor white = COLOR_WHITE;
  DrawIn(IRECT(0, 0, 200, 150),
         [&](IGraphics* g)
         {
           IRECT r(0, 0, 10, 10);
           g->DrawRect(&white, &r);
         });
  EXPECT_EQ(gui->GetPoint(10, 5), COLOR_WHITE);
  EXPECT_EQ(gui->GetPoint(5, 10), COLOR_WHITE);
  EXPECT_EQ(gui->GetPoint(10, 10), COLOR_WHITE);
  EXPECT_EQ(gui->GetPoint(0, 0), COLOR_WHITE);
  EXPECT_EQ(gui->GetPoint(5, 5), COLOR_BLACK);
  EXPECT_EQ(gui->GetPoint(11, 5), COLOR_BLACK);
}

TEST_F(Drawing, LinesAcrossARectangleAndFromItsCentre)
{
  Clear();
  const IColor red = COLOR_RED, green = COLOR_GREEN, blue = COLOR_BLUE;
  DrawIn(IRECT(0, 0, 200, 150),
         [&](IGraphics* g)
         {
           IRECT r(10, 10, 30, 20);
           g->DrawVerticalLine(&red, &r, 0.5f);                          // column 10 + trunc(20 x 0.5) = 20
           g->DrawVerticalLine(&red, &r, 1.5f);                          // held to 1: column 30
           g->DrawHorizontalLine(&green, &r, 0.25f);                     // row 20 - trunc(10 x 0.25) = 18
           g->DrawRadialLine(&blue, 100.0f, 100.0f, 0.0f, 5.0f, 20.0f);  // straight up
         });
  EXPECT_EQ(gui->GetPoint(20, 10), COLOR_RED);
  EXPECT_EQ(gui->GetPoint(20, 20), COLOR_RED);
  EXPECT_EQ(gui->GetPoint(30, 15), COLOR_RED);
  EXPECT_EQ(gui->GetPoint(12, 18), COLOR_GREEN);
  EXPECT_EQ(gui->GetPoint(100, 80), COLOR_BLUE);
  EXPECT_EQ(gui->GetPoint(100, 95), COLOR_BLUE);
  EXPECT_EQ(gui->GetPoint(100, 97), COLOR_BLACK);
  EXPECT_EQ(gui->GetPoint(100, 79), COLOR_BLACK);
}

TEST_F(Drawing, PointsRoundAndForcedPixelsStayInsideTheSurface)
{
  Clear();
  const IColor c(255, 1, 2, 3), half(128, 255, 255, 255);
  DrawIn(IRECT(0, 0, 200, 150),
         [&](IGraphics* g)
         {
           g->DrawPoint(&c, 4.5f, 6.4f);  // (5, 6)
           g->ForcePixel(&half, 7, 7);    // no blending: the alpha is written too
           g->ForcePixel(&half, 200, 7);  // outside: ignored
           g->ForcePixel(&half, -1, -1);
         });
  EXPECT_EQ(gui->GetPoint(5, 6), c);
  EXPECT_EQ(gui->GetPoint(7, 7), half);
  EXPECT_EQ(gui->GetPoint(500, 500), COLOR_TRANSPARENT);
  ASSERT_NE(gui->GetBits(), nullptr);
  EXPECT_EQ(gui->GetBits()[7 * gui->GetDrawBitmap()->getRowSpan() + 7], half.ToPixel());
}

TEST_F(Drawing, FilledShapesAndTheirBlend)
{
  Clear();
  const IColor white = COLOR_WHITE, red = COLOR_RED;
  const IChannelBlend add(IChannelBlend::kBlendAdd, 1.0f);
  DrawIn(IRECT(0, 0, 200, 150),
         [&](IGraphics* g)
         {
           IRECT rr(10, 10, 50, 40);
           g->FillRoundRect(&white, &rr, nullptr, 8, false);
           g->FillCircle(&red, 100, 100, 10.0f);
           g->FillCircle(&red, 130, 100, 10.0f, &add);
           g->FillCircle(&white, 130, 100, 10.0f, &add);
           g->FillTriangle(&white, 150, 10, 190, 10, 170, 40);
           int xs[4] = {10, 40, 40, 10}, ys[4] = {100, 100, 130, 130};
           g->FillIConvexPolygon(&red, xs, ys, 4);
           g->DrawCircle(&white, 70.0f, 120.0f, 8.0f);
           g->DrawArc(&red, 160.0f, 120.0f, 10.0f, 0.0f, 1.5707963f);  // from 12 to 3 o'clock
           IRECT outline(60, 60, 80, 80);
           g->RoundRect(&red, &outline, nullptr, 4, false);
         });
  EXPECT_EQ(gui->GetPoint(30, 25), COLOR_WHITE);
  EXPECT_EQ(gui->GetPoint(10, 10), COLOR_BLACK);  // a rounded corner
  EXPECT_EQ(gui->GetPoint(49, 39), COLOR_BLACK);
  EXPECT_EQ(gui->GetPoint(30, 10), COLOR_WHITE);
  EXPECT_EQ(gui->GetPoint(100, 100), COLOR_RED);
  EXPECT_EQ(gui->GetPoint(130, 100), COLOR_WHITE);  // red + white, added and held at 255
  EXPECT_EQ(gui->GetPoint(170, 20), COLOR_WHITE);
  EXPECT_EQ(gui->GetPoint(25, 115), COLOR_RED);
  EXPECT_EQ(gui->GetPoint(45, 115), COLOR_BLACK);
  EXPECT_EQ(gui->GetPoint(78, 120), COLOR_WHITE);  // the circle's outline, not its inside
  EXPECT_EQ(gui->GetPoint(70, 112), COLOR_WHITE);
  EXPECT_EQ(gui->GetPoint(70, 120), COLOR_BLACK);
  EXPECT_EQ(gui->GetPoint(160, 110), COLOR_RED);  // the arc's start and middle
  EXPECT_EQ(gui->GetPoint(167, 113), COLOR_RED);
  EXPECT_EQ(gui->GetPoint(150, 120), COLOR_BLACK);  // the other side
  EXPECT_EQ(gui->GetPoint(70, 60), COLOR_RED);
  EXPECT_EQ(gui->GetPoint(60, 60), COLOR_BLACK);  // the rounded corner
  EXPECT_EQ(gui->GetPoint(70, 70), COLOR_BLACK);
}

TEST_F(Drawing, CentredTextOfWidthThirtyMeasuresThirtyFiveToSixtyFive)
{
  Attach();
  IText txt(10, nullptr, "DejaVu Sans Mono");
  // Six characters of this face at this size are 30 pixels wide (the fonts
  // are pinned to the DejaVu set for the tests).
  IRECT r(0, 0, 100, 20);
  ASSERT_TRUE(gui->MeasureIText(&txt, "Abcdef", &r));
  ASSERT_EQ(r.W(), 30) << "the pinned face measures differently";
  EXPECT_EQ(r.L, 35);
  EXPECT_EQ(r.R, 65);
  EXPECT_EQ(r.T, 0);
  EXPECT_GT(r.B, 0);
  const int h = r.B;

  IText near(10, nullptr, "DejaVu Sans Mono", IText::kStyleNormal, IText::kAlignNear);
  IRECT rn(10, 5, 100, 20);
  gui->MeasureIText(&near, "Abcdef", &rn);
  EXPECT_EQ(rn, IRECT(10, 5, 40, 5 + h));
  IText far(10, nullptr, "DejaVu Sans Mono", IText::kStyleNormal, IText::kAlignFar);
  IRECT rf(10, 5, 100, 20);
  gui->MeasureIText(&far, "Abcdef", &rf);
  EXPECT_EQ(rf, IRECT(70, 5, 100, 5 + h));
  // An odd width: the half is taken in integers.
  IRECT ro(0, 0, 101, 20);
  gui->MeasureIText(&txt, "Abcde", &ro);
  EXPECT_EQ(ro.L, 50 - ro.W() / 2);
}

TEST_F(Drawing, TextIsDrawnInItsColourAndAnEmptyStringDrawsNothing)
{
  Clear();
  const IColor yellow = COLOR_YELLOW;
  IText txt(14, &yellow, "DejaVu Sans", IText::kStyleBold);
  bool drewEmpty = false, drew = false;
  DrawIn(IRECT(0, 0, 200, 150),
         [&](IGraphics* g)
         {
           IRECT none(0, 0, 100, 20), some(0, 50, 200, 80);
           drewEmpty = g->DrawIText(&txt, "", &none) && g->DrawIText(&txt, nullptr, &none);
           drew = g->DrawIText(&txt, "HHHH", &some);
         });
  EXPECT_TRUE(drewEmpty);
  EXPECT_TRUE(drew);
  int yellowPixels = 0;
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 200; ++x)
    {
      const IColor p = gui->GetPoint(x, y);
      if (p == COLOR_YELLOW)
      {
        ++yellowPixels;
        EXPECT_GE(y, 50);
        EXPECT_LT(y, 80);
      }
    }
  EXPECT_GT(yellowPixels, 40);
}

TEST_F(Drawing, FontsAreMadeOncePerStyleAndKeptByTheText)
{
  Attach();
  FontStorage& fonts = FontStorage::Get();
  IText a(23, nullptr, "DejaVu Serif", IText::kStyleItalic), b(23, nullptr, "DejaVu Serif", IText::kStyleItalic);
  IText c(23, nullptr, "DejaVu Serif", IText::kStyleBold);
  const int before = fonts.Count();
  RAS_Font* fa = fonts.CacheFont(&a);
  ASSERT_NE(fa, nullptr);
  EXPECT_EQ(a.mCached, fa);
  EXPECT_EQ(fonts.CacheFont(&b), fa);
  EXPECT_EQ(fonts.Count(), before + 1);
  EXPECT_NE(fonts.CacheFont(&c), fa);
  EXPECT_EQ(fonts.Count(), before + 2);
  // The requested size is the line height.
  EXPECT_NEAR(fa->GetLineHeight(), 23, 1);
}

TEST_F(Drawing, ScaledAndCroppedBitmapsJoinTheCache)
{
  Attach();
  std::unique_ptr<RAS_MemBitmap> mem = Tagged(8, 6);
  IBitmap src(mem.get(), 8, 6, 3);
  const int before = BitmapStorage::Get().Count();
  IBitmap scaled = gui->ScaleBitmap(&src, 16, 12);
  ASSERT_NE(scaled.mData, nullptr);
  EXPECT_EQ(scaled.W, 16);
  EXPECT_EQ(scaled.H, 12);
  EXPECT_EQ(scaled.N, 3);
  EXPECT_EQ(RAS_PixelB(RAS_GetPixel(scaled.mData, 15, 11)), 9);
  EXPECT_EQ(RAS_PixelR(RAS_GetPixel(scaled.mData, 0, 0)), 0);
  EXPECT_EQ(RAS_PixelR(RAS_GetPixel(scaled.mData, 15, 0)), 7);
  IRECT region(2, 1, 6, 5);
  IBitmap crop = gui->CropBitmap(&src, &region);
  EXPECT_EQ(crop.W, 4);
  EXPECT_EQ(crop.H, 4);
  EXPECT_EQ(crop.N, 3);
  EXPECT_EQ(RAS_GetPixel(crop.mData, 0, 0), RAS_MakePixel(255, 2, 1, 9));
  EXPECT_EQ(RAS_GetPixel(crop.mData, 3, 3), RAS_MakePixel(255, 5, 4, 9));
  EXPECT_EQ(BitmapStorage::Get().Count(), before + 2);
  gui->ReleaseBitmap(&scaled);
  gui->ReleaseBitmap(&crop);
  EXPECT_EQ(BitmapStorage::Get().Count(), before);
}

}  // namespace
}  // namespace gfxtest
