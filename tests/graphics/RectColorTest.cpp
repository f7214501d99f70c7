// The editor's value types: rectangle rules, colour packing, blends and
// modifier and key mapping.

#include <gtest/gtest.h>

#include <cstring>

#include "framework/graphics/IGraphicsTypes.h"
#include "framework/raster/RAS_Types.h"

namespace
{

TEST(IRECT, IntersectionCountsATouchingRightEdgeOnlyOneWay)
{
  // The two share x = 10. Intersects is true only when asked of the left rectangle, so the result
  // depends on which side calls it.
  const IRECT left(0, 0, 10, 10), right(10, 0, 20, 10);
  EXPECT_TRUE(left.Intersects(&right));
  EXPECT_FALSE(right.Intersects(&left));
  // The same for the bottom edge.
  const IRECT top(0, 0, 10, 10), below(0, 10, 10, 20);
  EXPECT_TRUE(top.Intersects(&below));
  EXPECT_FALSE(below.Intersects(&top));
}

TEST(IRECT, EmptyMeansAllFourZero)
{
  // Default construction gives all four edges zero, and only that counts as empty. (5, 5, 5, 5)
  // has no area but is not empty.
  const IRECT empty, zeroArea(5, 5, 5, 5), r(0, 0, 10, 10);
  EXPECT_TRUE(empty.Empty());
  EXPECT_FALSE(zeroArea.Empty());
  EXPECT_FALSE(empty.Intersects(&r));
  EXPECT_FALSE(r.Intersects(&empty));
  EXPECT_FALSE(empty.Contains(0, 0));
  // A zero-area rectangle is not empty: it meets what touches it.
  EXPECT_TRUE(zeroArea.Intersects(&r));
}

TEST(IRECT, ContainsIsExclusiveOnTheRightAndBottom)
{
  // Contains holds for L <= x < R and T <= y < B, so (6, 7) and (5, 8) fall just outside.
  const IRECT r(2, 3, 6, 8);
  EXPECT_TRUE(r.Contains(2, 3));
  EXPECT_TRUE(r.Contains(5, 7));
  EXPECT_FALSE(r.Contains(6, 7));
  EXPECT_FALSE(r.Contains(5, 8));
  EXPECT_FALSE(r.Contains(1, 3));
}

TEST(IRECT, UnionSkipsEmptyRectangles)
{
  const IRECT empty, a(5, 6, 10, 12), b(-3, 8, 7, 20);
  EXPECT_EQ(empty.Union(&a), a);
  EXPECT_EQ(a.Union(&empty), a);
  // The union takes the smallest left and top and the largest right and bottom: min(5, -3), min(6,
  // 8), max(10, 7), max(12, 20).
  EXPECT_EQ(a.Union(&b), IRECT(-3, 6, 10, 20));
}

TEST(IRECT, SizesAndMidPoints)
{
  // W = 8 - 1 = 7 and H = 12 - 2 = 10. The midpoints are (1 + 8) / 2 = 4.5 and (2 + 12) / 2 = 7.
  const IRECT r(1, 2, 8, 12);
  EXPECT_EQ(r.W(), 7);
  EXPECT_EQ(r.H(), 10);
  EXPECT_FLOAT_EQ(r.MW(), 4.5f);
  EXPECT_FLOAT_EQ(r.MH(), 7.0f);
}

TEST(IRECT, FromPositionAndBitmapTakesOneFrameWhateverTheLayout)
{
  // 1440 / 30 = 48, so the frame is 48 by 48 from (10, 20). For the bitmap flagged horizontal, the
  // frame is still full width and 31 / 3 = 10 high by integer division.
  IBitmap vertical(nullptr, 48, 1440, 30, false);
  EXPECT_EQ(IRECT(10, 20, &vertical), IRECT(10, 20, 58, 68));
  IBitmap horizontal(nullptr, 90, 31, 3, true);
  EXPECT_EQ(IRECT(0, 0, &horizontal), IRECT(0, 0, 90, 10));  // full width, height / N
}

TEST(IRECT, IntersectClipsWithTheDrawingRules)
{
  const IRECT draw(10, 10, 50, 50);
  const IRECT inside(20, 20, 30, 30), across(40, 0, 80, 20), outside(60, 60, 70, 70), empty;
  EXPECT_EQ(inside.Intersect(&draw), inside);
  // Only the overlap survives: x keeps 40..50 and y keeps 10..20. No overlap, or an empty input,
  // gives the empty rectangle.
  EXPECT_EQ(across.Intersect(&draw), IRECT(40, 10, 50, 20));
  EXPECT_TRUE(outside.Intersect(&draw).Empty());
  EXPECT_TRUE(empty.Intersect(&draw).Empty());
}

TEST(IColor, PacksAsTheRasterPixelWordWithEachComponentMasked)
{
  // The word holds B, G, R, A from the high byte down. Each component is cut to its low 8 bits:
  // 0x1FF becomes 0xFF, 0x100 becomes 0 and -1 becomes 0xFF.
  EXPECT_EQ(IColor(255, 1, 2, 3).ToPixel(), 0x030201FFu);
  EXPECT_EQ(IColor(0x1FF, 0x100, -1, 0x80).ToPixel(), RAS_MakePixel(0xFF, 0x00, 0xFF, 0x80));
  const IColor c(128, 10, 20, 30);
  EXPECT_EQ(IColor::FromPixel(c.ToPixel()), c);
  // In memory the bytes A, R, G, B.
  const RAS_Pixel p = IColor(1, 2, 3, 4).ToPixel();
  // The byte checks expect alpha first in memory, which matches the low byte coming first.
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&p);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[1], 2);
  EXPECT_EQ(bytes[2], 3);
  EXPECT_EQ(bytes[3], 4);
}

TEST(IColor, NamedColours)
{
  // Components are given as alpha, red, green, blue.
  EXPECT_EQ(COLOR_TRANSPARENT, IColor(0, 0, 0, 0));
  EXPECT_EQ(COLOR_GRAY, IColor(255, 127, 127, 127));
  EXPECT_EQ(COLOR_ORANGE, IColor(255, 255, 127, 0));
  EXPECT_EQ(IText().mColor, COLOR_BLACK);
  EXPECT_EQ(IText().mTextEntryBGColor, COLOR_WHITE);
}

TEST(IText, DefaultsAndBoundedFaceName)
{
  IText t;
  EXPECT_STREQ(t.mFont, "Monaco");
  EXPECT_EQ(t.mSize, 10);
  EXPECT_EQ(t.mAlign, IText::kAlignCenter);
  EXPECT_EQ(t.mStyle, IText::kStyleNormal);
  // The face name is cut to 31 characters.
  t.SetFont("A face name far longer than the thirty-one characters a face holds");
  EXPECT_EQ(std::strlen(t.mFont), 31u);
}

TEST(IChannelBlend, MethodsMapToRasterModes)
{
  struct Case
  {
    int method;
    int mode;
  };
  const Case cases[] = {
      {IChannelBlend::kBlendNone, RAS_BLIT_COPY | RAS_BLIT_USE_SOURCE_ALPHA},
      {IChannelBlend::kBlendClobber, RAS_BLIT_COPY},
      {IChannelBlend::kBlendAdd, RAS_BLIT_ADD | RAS_BLIT_USE_SOURCE_ALPHA},
      {IChannelBlend::kBlendColorDodge, RAS_BLIT_COLORDODGE | RAS_BLIT_USE_SOURCE_ALPHA},
      {7, RAS_BLIT_COPY | RAS_BLIT_USE_SOURCE_ALPHA},  // above 3: none
  };
  for (const Case& c : cases)
  {
    const IChannelBlend blend((IChannelBlend::EBlendMethod)c.method, 0.5f);
    EXPECT_EQ(BlendModeFromIBlend(&blend), c.mode) << c.method;
    EXPECT_FLOAT_EQ(BlendWeight(&blend), 0.5f);
  }
  // A null blend means a copy using source alpha at full weight 1.
  EXPECT_EQ(BlendModeFromIBlend(nullptr), RAS_BLIT_COPY | RAS_BLIT_USE_SOURCE_ALPHA);
  EXPECT_FLOAT_EQ(BlendWeight(nullptr), 1.0f);
}

TEST(IMouseMod, ControlClickStandsForCommandClick)
{
  const IMouseMod plain = MakeMouseMod(kMouseButtonLeft, false, false, false);
  EXPECT_TRUE(plain.L);
  EXPECT_FALSE(plain.R);
  // The arguments after the button are Shift, Control and Alt. Control with the left button also
  // sets R, so it counts as a right click as well.
  const IMouseMod command = MakeMouseMod(kMouseButtonLeft, false, true, false);
  EXPECT_TRUE(command.L);
  EXPECT_TRUE(command.R);  // counts as a right click
  EXPECT_TRUE(command.C);  // and still as Control (fine adjustment)
  const IMouseMod right = MakeMouseMod(kMouseButtonRight, true, false, true);
  EXPECT_FALSE(right.L);
  EXPECT_TRUE(right.R);
  EXPECT_TRUE(right.S);
  EXPECT_TRUE(right.A);
}

TEST(IKey, CharactersMapToKeyNumbers)
{
  // Space is 0, digits 0 to 9 are 5 to 14, and letters are 15 to 40 whatever their case. Other
  // characters give kIKeyNone.
  EXPECT_EQ(IKeyFromChar(' '), 0);
  EXPECT_EQ(IKeyFromChar('0'), 5);
  EXPECT_EQ(IKeyFromChar('9'), 14);
  EXPECT_EQ(IKeyFromChar('a'), 15);
  EXPECT_EQ(IKeyFromChar('Z'), 40);
  EXPECT_EQ(IKeyFromChar('z'), IKeyFromChar('Z'));
  EXPECT_EQ(IKeyFromChar('-'), kIKeyNone);
  EXPECT_EQ(IKeyFromChar('\r'), kIKeyNone);
}

}  // namespace
