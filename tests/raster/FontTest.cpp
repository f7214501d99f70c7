/*
 * Tests RAS_Font against the fonts the test setup provides: line height and face resolution,
 * measuring with RAS_DT_CALCRECT, alignment and clipping in the rectangle, colour blending, weight
 * and rotation, and use from several threads. Each drawing test fills a bitmap with opaque black,
 * draws in another colour and then scans the pixels with Ink, so any pixel that is not kBlack
 * counts as drawn. measure() reads the extent DrawText writes back into the rectangle; Ink reads
 * where the ink actually landed. Most checks compare one of these against the other or against the
 * rectangle.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/raster/RAS_Font.h"
#include "tests/raster/RasterTestUtil.h"

using namespace rastertest;

namespace
{

// Background of every drawing test; Ink counts any other pixel as ink, so text must never be drawn
// in exactly this colour.
const RAS_Pixel kBlack = argb(255, 0, 0, 0);
const RAS_Pixel kRed = argb(255, 255, 0, 0);

// Defaults give regular weight 400, quality 0 and no rotation; italic is always false here. The
// unique_ptr takes ownership of whatever Create returns, null included.
std::unique_ptr<RAS_Font> makeFont(int height, int weight = 400, int quality = 0, int orientation = 0,
                                   const char* face = "Monaco")
{
  return std::unique_ptr<RAS_Font>(RAS_Font::Create(face, height, weight, false, quality, orientation));
}

int measure(RAS_Font& f, const char* text, int* height = nullptr)
{
  // Measuring passes no bitmap. The origin (10, 20) is not zero, so the result must come from
  // right minus left and bottom minus top, not from the right and bottom edges alone.
  RECT r = {10, 20, 10, 20};
  f.DrawText(nullptr, text, -1, &r, RAS_DT_CALCRECT);
  if (height) *height = r.bottom - r.top;
  return r.right - r.left;
}

// The bounding box of everything that is not black.
struct Ink
{
  // These start values mark an empty scan: count 0, maxX and maxY -1, and minX and minY at 2^30,
  // above any bitmap size used here.
  int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1, count = 0;
  explicit Ink(RAS_IBitmap& b)
  {
    for (int y = 0; y < b.getHeight(); ++y)
      for (int x = 0; x < b.getWidth(); ++x)
        if (at(b, x, y) != kBlack)
        {
          minX = std::min(minX, x);
          maxX = std::max(maxX, x);
          minY = std::min(minY, y);
          maxY = std::max(maxY, y);
          ++count;
        }
  }
};

TEST(Font, MonacoResolvesAndHasTheRequestedLineHeight)
{
  for (int size : {8, 10, 12, 16, 24, 40})
  {
    std::unique_ptr<RAS_Font> f = makeFont(size);
    ASSERT_NE(f, nullptr) << size;
    // Each size must give a line height within 1 pixel of the request, and the font must report
    // the file it was loaded from.
    EXPECT_NEAR(f->GetLineHeight(), size, 1) << size;
    EXPECT_STRNE(f->GetFileName(), "");
  }
  // A face the system lacks still gives a font (its nearest substitute).
  EXPECT_NE(makeFont(12, 400, 0, 0, "No Such Face Anywhere"), nullptr);
  // Sizes below 1 are 1 pixel, absurd ones are limited.
  std::unique_ptr<RAS_Font> tiny = makeFont(-5), huge = makeFont(1000000);
  // Both must exist before their heights are read; a request of 1000000 must come out no taller
  // than 1100 pixels.
  ASSERT_TRUE(tiny && huge);
  EXPECT_GE(tiny->GetLineHeight(), 1);
  EXPECT_LE(huge->GetLineHeight(), 1100);
}

TEST(Font, FacesResolveToTheSetupsDejaVuFontsOnEveryMachine)
{
  // The tests see only the DejaVu fonts the setup installs (the test main pins
  // fontconfig to them): with Noto or other families installed, a machine's own
  // choice for an unknown face or a generic family would be another file.
  struct Case
  {
    const char* face;
    int weight;
    bool italic;
    const char* file;
  };
  for (const Case& c :
       {Case{"Monaco", 400, false, "DejaVuSansMono.ttf"}, Case{"Monaco", 700, false, "DejaVuSansMono-Bold.ttf"},
        Case{"Monaco", 400, true, "DejaVuSansMono.ttf"},  // no oblique cut: slanted
        Case{"No Such Face Anywhere", 400, false, "DejaVuSans.ttf"},
        Case{"sans-serif", 700, false, "DejaVuSans-Bold.ttf"}, Case{"serif", 400, false, "DejaVuSerif.ttf"}})
  {
    std::unique_ptr<RAS_Font> f(RAS_Font::Create(c.face, 12, c.weight, c.italic, 0, 0));
    ASSERT_NE(f, nullptr) << c.face;
    const std::string path = f->GetFileName();
    // Only the part after the last '/' is compared, so the install directory does not matter; with
    // no '/', find_last_of gives npos and npos + 1 wraps to 0, comparing the whole path.
    EXPECT_EQ(path.substr(path.find_last_of('/') + 1), c.file) << c.face << " " << c.weight << " " << c.italic;
  }
}

TEST(Font, MeasuringGivesTheExtentAndDrawsNothing)
{
  std::unique_ptr<RAS_Font> f = makeFont(14);
  ASSERT_NE(f, nullptr);
  int h = 0;
  const int w1 = measure(*f, "A", &h);
  EXPECT_GT(w1, 0);
  EXPECT_EQ(h, f->GetLineHeight());
  // Four glyphs being exactly four times one holds only for a monospaced face, which is also why
  // "iiii" and "MMMM" must measure the same.
  EXPECT_EQ(measure(*f, "AAAA"), 4 * w1);  // the monospace substitute
  EXPECT_EQ(measure(*f, "iiii"), measure(*f, "MMMM"));
  EXPECT_EQ(measure(*f, "\xC3\xA9"), w1);  // UTF-8 e acute is one glyph
  EXPECT_GT(measure(*f, "\xFF\xC3"), 0);   // broken UTF-8 still measures
  // The width is that of the longest line, "abcd", 4 glyphs, and the height is one line height per
  // line, 3 here.
  EXPECT_EQ(measure(*f, "ab\nabcd\nc", &h), 4 * w1);
  EXPECT_EQ(h, 3 * f->GetLineHeight());

  RAS_MemBitmap b(100, 40);
  fill(b, kBlack);
  RECT r = {0, 0, 100, 40};
  // With RAS_DT_CALCRECT the return value is the text height and the bitmap stays as it was, which
  // the ink count of 0 confirms.
  EXPECT_EQ(f->DrawText(&b, "Hello", -1, &r, RAS_DT_CALCRECT), f->GetLineHeight());
  EXPECT_EQ(Ink(b).count, 0);
  EXPECT_EQ(f->DrawText(&b, "", -1, &r, 0), 0);
  EXPECT_EQ(f->DrawText(&b, nullptr, -1, &r, 0), 0);
  // A len of 3 takes the first 3 bytes, "Hel"; r.left is still 0, so right alone equals the width
  // of 3 glyphs.
  EXPECT_EQ(f->DrawText(&b, "Hello", 3, &r, RAS_DT_CALCRECT), f->GetLineHeight());
  EXPECT_EQ(r.right, 3 * w1);  // len counts bytes
  EXPECT_EQ(Ink(b).count, 0);
}

TEST(Font, AlignmentPlacesTheInkInTheRectangle)
{
  std::unique_ptr<RAS_Font> f = makeFont(16);
  ASSERT_NE(f, nullptr);
  f->SetTextColor(kRed);
  // The box is 160 pixels wide and 20 tall, with room left over beside "Gate".
  const RECT box = {20, 10, 180, 30};
  const int w = measure(*f, "Gate");
  int lefts[3], rights[3];
  const int aligns[] = {RAS_DT_LEFT, RAS_DT_CENTER, RAS_DT_RIGHT};
  for (int i = 0; i < 3; ++i)
  {
    RAS_MemBitmap b(200, 40);
    fill(b, kBlack);
    RECT r = box;
    f->DrawText(&b, "Gate", -1, &r, aligns[i]);
    const Ink ink(b);
    ASSERT_GT(ink.count, 0);
    lefts[i] = ink.minX;
    rights[i] = ink.maxX;
    EXPECT_GE(ink.minY, box.top);
    EXPECT_LT(ink.maxY, box.bottom);
  }
  // Same ink, shifted by the free space: 0, half of it, all of it.
  const int space = (box.right - box.left) - w;
  EXPECT_NEAR(lefts[0], box.left, 2);
  EXPECT_NEAR(lefts[1] - lefts[0], space / 2, 1);
  EXPECT_EQ(lefts[2] - lefts[0], space);
  // Equal ink widths show that right alignment moves the glyphs without changing them.
  EXPECT_EQ(rights[2] - lefts[2], rights[0] - lefts[0]);
  EXPECT_NEAR(rights[2], box.right - 1, 3);
}

TEST(Font, ClipsToTheRectangleUnlessToldNot)
{
  std::unique_ptr<RAS_Font> f = makeFont(20);
  ASSERT_NE(f, nullptr);
  f->SetTextColor(kRed);
  const char* text = "Filter Cutoff";
  RAS_MemBitmap clipped(200, 60), free(200, 60);
  fill(clipped, kBlack);
  fill(free, kBlack);
  // A 30 by 8 rectangle is far smaller than 20-pixel text: the clipped drawing must stay inside
  // it, while the RAS_DT_NOCLIP drawing spills to the right and below.
  RECT r = {30, 20, 60, 28};  // much smaller than the text
  f->DrawText(&clipped, text, -1, &r, RAS_DT_LEFT);
  // Restored so both draws get identical rectangles.
  r = {30, 20, 60, 28};
  f->DrawText(&free, text, -1, &r, RAS_DT_LEFT | RAS_DT_NOCLIP);
  const Ink a(clipped), b(free);
  ASSERT_GT(a.count, 0);
  EXPECT_GE(a.minX, 30);
  EXPECT_LT(a.maxX, 60);
  EXPECT_GE(a.minY, 20);
  EXPECT_LT(a.maxY, 28);
  EXPECT_GT(b.maxX, 60);
  EXPECT_GT(b.maxY, 28);
  // Text running off the bitmap is cut there, whatever the rectangle.
  GuardedBitmap small(10, 10);
  // Rectangles reach past the 10 by 10 bitmap on every side; for INT_MIN to INT_MAX, right minus
  // left does not fit in an int. intact() is checked after every draw.
  const RECT rects[] = {
      {-5, -5, 1000, 1000}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {8, 8, 9, 9}, {INT_MAX - 3, 0, INT_MAX, 10}};
  for (RECT rr : rects)
    for (int flags : {RAS_DT_LEFT | RAS_DT_NOCLIP, RAS_DT_CENTER | RAS_DT_VCENTER, RAS_DT_RIGHT | RAS_DT_BOTTOM})
    {
      f->DrawText(&small, text, -1, &rr, flags);
      ASSERT_TRUE(small.intact());
    }
  // Across all 12 draws, 4 rectangles times 3 flag sets, some pixel must be nonzero, so the
  // intact() checks were made on a bitmap that text actually reached.
  EXPECT_GT(countNot(small, 0), 0);
}

TEST(Font, GlyphsBlendTheTextColour)
{
  // Default quality must leave some partly blended pixels at glyph edges; non-antialiased quality
  // must leave only pure red or black.
  for (int quality : {RAS_FONT_QUALITY_DEFAULT, RAS_FONT_QUALITY_NONANTIALIASED})
  {
    std::unique_ptr<RAS_Font> f = makeFont(18, 400, quality);
    ASSERT_NE(f, nullptr);
    f->SetTextColor(kRed);
    RAS_MemBitmap b(120, 30);
    fill(b, kBlack);
    RECT r = {0, 0, 120, 30};
    f->DrawText(&b, "Wave @8", -1, &r, 0);
    int full = 0, partial = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 120; ++x)
      {
        const RAS_Pixel p = at(b, x, y);
        // Pixels hold alpha in the low byte, then red, green and blue, so the top two bytes are
        // green and blue and must stay 0 under red text on black.
        EXPECT_EQ(p & 0xFFFF0000u, 0u);  // green and blue stay 0
        full += p == kRed;
        partial += p != kRed && p != kBlack;
      }
    EXPECT_GT(full, 10);
    if (quality == RAS_FONT_QUALITY_NONANTIALIASED)
      EXPECT_EQ(partial, 0);
    else
      EXPECT_GT(partial, 0);
  }
}

TEST(Font, ColourAlphaWeighsTheGlyphsWhenAsked)
{
  std::unique_ptr<RAS_Font> f = makeFont(18);
  ASSERT_NE(f, nullptr);
  RECT r = {0, 0, 100, 30};
  RAS_MemBitmap b(100, 30);
  fill(b, kBlack);
  // Under RAS_DT_USEFGALPHA, an alpha of 0 must leave the bitmap untouched.
  f->SetTextColor(argb(0, 255, 0, 0));
  f->DrawText(&b, "Mix", -1, &r, RAS_DT_USEFGALPHA);
  EXPECT_EQ(Ink(b).count, 0);
  // Alpha 127 over black gives about 255 * 127 / 255 = 127 of red where a glyph covers a pixel
  // fully; the 100 to 140 window allows for rounding.
  f->SetTextColor(argb(127, 255, 0, 0));
  f->DrawText(&b, "Mix", -1, &r, RAS_DT_USEFGALPHA);
  int maxRed = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 100; ++x) maxRed = std::max(maxRed, RAS_PixelR(at(b, x, y)));
  EXPECT_GT(maxRed, 100);
  EXPECT_LT(maxRed, 140);
}

TEST(Font, BoldAndRotatedTextDiffer)
{
  // An orientation of 900 is the quarter turn the last check expects.
  std::unique_ptr<RAS_Font> regular = makeFont(20), bold = makeFont(20, 700), turned = makeFont(20, 400, 0, 900);
  ASSERT_TRUE(regular && bold && turned);
  auto draw = [](RAS_Font& f)
  {
    RAS_MemBitmap b(200, 200);
    fill(b, kBlack);
    f.SetTextColor(kRed);
    // The rectangle starts low, at top 150, and RAS_DT_NOCLIP is set, so text that runs upwards
    // still has room inside the 200 by 200 bitmap.
    RECT r = {50, 150, 200, 200};
    f.DrawText(&b, "Steps", -1, &r, RAS_DT_NOCLIP);
    return Ink(b);
  };
  const Ink a = draw(*regular), b = draw(*bold), c = draw(*turned);
  // Bold must cover more pixels; unturned text is wider than it is tall, turned text taller than
  // it is wide.
  EXPECT_GT(b.count, a.count);
  EXPECT_GT(a.maxX - a.minX, a.maxY - a.minY);
  EXPECT_GT(c.maxY - c.minY, c.maxX - c.minX);  // a quarter turn: the text runs upwards
}

TEST(Font, FontsAreMadeAndUsedFromSeveralThreads)
{
  std::vector<std::thread> threads;
  std::vector<int> widths(4, 0);
  // One font is shared by all four threads, and each thread also makes and drops fonts of its own
  // size, 10 to 13. The shared_ptr copied into each lambda keeps the font alive until the joins.
  std::shared_ptr<RAS_Font> shared(makeFont(12).release());
  ASSERT_NE(shared, nullptr);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back(
        [t, &widths, shared]
        {
          for (int i = 0; i < 20; ++i)
          {
            std::unique_ptr<RAS_Font> own = makeFont(10 + t);
            RAS_MemBitmap b(64, 16);
            RECT r = {0, 0, 64, 16};
            // Only the shared font must draw; a thread's own font is used only if Create
            // succeeded.
            if (own) own->DrawText(&b, "0123456789", -1, &r, 0);
            shared->DrawText(&b, "abcdefgh", -1, &r, 0);
            // Each thread writes only its own slot, so widths needs no lock; all slots must agree,
            // showing the shared font still measures the same.
            widths[(size_t)t] = measure(*shared, "x");
          }
        });
  for (std::thread& th : threads) th.join();
  for (int w : widths) EXPECT_EQ(w, widths[0]);
}

}  // namespace
