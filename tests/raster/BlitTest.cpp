/*
 * Tests for how the blit combines pixels and how it clips. A one-pixel helper runs each mode on a
 * single destination and source pixel, so a table can give the expected output for each case. This
 * includes modes the blit does not offer and weights out of range, which must leave the
 * destination as it was. A clip table draws a tagged 12 x 12 source onto a zeroed 20 x 16
 * destination and checks every destination pixel, which proves both where the drawn region lands
 * and how big it is. Further tests cover the position-and-size form, null and empty bitmaps,
 * differing row spans and whole-bitmap copying.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "framework/raster/RAS_Blit.h"
#include "tests/raster/RasterTestUtil.h"

using namespace rastertest;

namespace
{

// One source pixel combined into one destination pixel.
RAS_Pixel blitOne(RAS_Pixel dst, RAS_Pixel src, float alpha, int mode)
{
  // A null source rectangle means the whole 1 x 1 source, drawn at the destination origin.
  RAS_MemBitmap d(1, 1), s(1, 1);
  at(d, 0, 0) = dst;
  at(s, 0, 0) = src;
  RAS_Blit(&d, &s, 0, 0, nullptr, alpha, mode);
  return at(d, 0, 0);
}

struct CombineCase
{
  const char* what;
  RAS_Pixel dst, src;
  float alpha;
  int mode;
  RAS_Pixel expected;
};

class BlitCombine : public ::testing::TestWithParam<CombineCase>
{
};

TEST_P(BlitCombine, GivesTheDocumentedPixel)
{
  const CombineCase c = GetParam();
  EXPECT_EQ(blitOne(c.dst, c.src, c.alpha, c.mode), c.expected) << c.what;
}

// Short alias for the source-alpha flag, which the table ORs with a combine mode, as in SA |
// RAS_BLIT_ADD.
const int SA = RAS_BLIT_USE_SOURCE_ALPHA;

// Each row carries a name, so a failure prints which case broke. Rows with a mode the blit does
// not handle expect the destination pixel unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, BlitCombine,
    ::testing::Values(
        // 255 + (0 - 255) x 127 / 256 = 255 - 126 (truncated toward zero) = 129
        CombineCase{"copy with source alpha, full weight", argb(255, 0, 0, 0), argb(128, 255, 0, 0), 1.0f, SA,
                    argb(255, 129, 0, 0)},
        CombineCase{"opaque source at full weight replaces", argb(10, 1, 2, 3), argb(255, 9, 8, 7), 1.0f, SA,
                    argb(255, 9, 8, 7)},
        CombineCase{"transparent source leaves the destination", argb(12, 34, 56, 78), argb(0, 255, 255, 255), 1.0f, SA,
                    argb(12, 34, 56, 78)},
        CombineCase{"transparent source at a weight", argb(12, 34, 56, 78), argb(0, 255, 255, 255), 0.7f, SA,
                    argb(12, 34, 56, 78)},
        // sa = 129 x 192 / 256 = 96; red 255 + (0 - 255) x 160 / 256 = 96; alpha 100 + 96
        CombineCase{"copy with source alpha at 0.75", argb(100, 0, 0, 0), argb(128, 255, 0, 0), 0.75f, SA,
                    argb(196, 96, 0, 0)},
        CombineCase{"add clamps", argb(255, 200, 0, 0), argb(255, 100, 0, 0), 1.0f, RAS_BLIT_ADD, argb(255, 255, 0, 0)},
        // 10 + 100 x 128 / 256
        CombineCase{"add at half weight", argb(0, 10, 10, 10), argb(0, 100, 50, 0), 0.5f, RAS_BLIT_ADD,
                    argb(0, 60, 35, 10)},
        // sa = 256 x 192 / 256 = 192; red 10 + 200 x 192 / 256 = 160; alpha 50 + 192 x 255 / 256 = 241
        CombineCase{"add with source alpha", argb(50, 10, 0, 0), argb(255, 200, 0, 0), 0.75f, SA | RAS_BLIT_ADD,
                    argb(241, 160, 0, 0)},
        CombineCase{"clobber at 1.0 copies alpha too", argb(255, 1, 1, 1), argb(7, 200, 100, 50), 1.0f, RAS_BLIT_COPY,
                    argb(7, 200, 100, 50)},
        // each byte: (d >> 1) + (s >> 1)
        CombineCase{"copy at exactly 0.5 halves and sums", argb(255, 101, 0, 3), argb(1, 51, 255, 3), 0.5f,
                    RAS_BLIT_COPY, argb(127, 75, 127, 2)},
        // 200 + (0 - 200) x 64 / 256 = 150
        CombineCase{"copy at 0.75", argb(0, 0, 0, 0), argb(200, 200, 200, 200), 0.75f, RAS_BLIT_COPY,
                    argb(150, 150, 150, 150)},
        // k = 256 - 128 = 128; 100 x 256 / 128 = 200; green k = 256 - 255: no division, limited to 255
        CombineCase{"colour dodge", argb(0, 100, 1, 0), argb(0, 128, 255, 0), 1.0f, RAS_BLIT_COLORDODGE,
                    argb(0, 200, 255, 0)},
        // sa = 0 when s_a = 0 and weight < 1: k = 256, t = d
        CombineCase{"colour dodge with source alpha 0", argb(9, 100, 50, 25), argb(0, 255, 255, 255), 0.5f,
                    SA | RAS_BLIT_COLORDODGE, argb(9, 100, 50, 25)},
        // sa = (255 + 1) x 256 / 256 = 256; red k = 256 - 64 = 192; 96 x 256 / 192 = 128
        CombineCase{"colour dodge with source alpha", argb(0, 96, 0, 0), argb(255, 64, 0, 0), 1.0f,
                    SA | RAS_BLIT_COLORDODGE, argb(0, 128, 0, 0)},
        CombineCase{"weight 0.001 truncates to nothing", argb(1, 2, 3, 4), argb(255, 255, 255, 255), 0.001f,
                    RAS_BLIT_COPY, argb(1, 2, 3, 4)},
        CombineCase{"weight 0 is nothing even for clobber", argb(1, 2, 3, 4), argb(5, 6, 7, 8), 0.0f, RAS_BLIT_COPY,
                    argb(1, 2, 3, 4)},
        CombineCase{"multiply is not offered and changes nothing", argb(1, 2, 3, 4), argb(5, 6, 7, 8), 1.0f,
                    RAS_BLIT_MULTIPLY, argb(1, 2, 3, 4)},
        CombineCase{"overlay is not offered", argb(1, 2, 3, 4), argb(5, 6, 7, 8), 0.7f, SA | RAS_BLIT_OVERLAY,
                    argb(1, 2, 3, 4)},
        CombineCase{"HSV adjust is not offered", argb(1, 2, 3, 4), argb(5, 6, 7, 8), 0.7f, RAS_BLIT_HSVADJ,
                    argb(1, 2, 3, 4)},
        CombineCase{"unknown mode", argb(1, 2, 3, 4), argb(5, 6, 7, 8), 0.7f, 9, argb(1, 2, 3, 4)},
        // weights above 1 act as 1, below 0 (and NaN) as 0: channels never wrap
        CombineCase{"weight above 1", argb(255, 0, 0, 0), argb(255, 200, 0, 0), 2.0f, RAS_BLIT_COPY,
                    argb(255, 200, 0, 0)},
        CombineCase{"negative weight", argb(255, 0, 0, 0), argb(255, 200, 0, 0), -0.5f, RAS_BLIT_ADD,
                    argb(255, 0, 0, 0)},
        CombineCase{"NaN weight", argb(255, 0, 0, 0), argb(255, 200, 0, 0), std::numeric_limits<float>::quiet_NaN(),
                    RAS_BLIT_ADD, argb(255, 0, 0, 0)}));

TEST(Blit, ChannelCopyMovesOneByte)
{
  const RAS_Pixel dst = argb(1, 2, 3, 4), src = argb(10, 20, 30, 40);
  // The first argument names the source channel and the second the destination channel. Source red
  // 20 replaces destination alpha 1, and the other three destination bytes stay.
  EXPECT_EQ(blitOne(dst, src, 1.0f, RAS_BLIT_CHANNEL_COPY(RAS_CHANNEL_R, RAS_CHANNEL_A)), argb(20, 2, 3, 4));
  // Source blue 40 lands in destination green.
  EXPECT_EQ(blitOne(dst, src, 1.0f, RAS_BLIT_CHANNEL_COPY(RAS_CHANNEL_B, RAS_CHANNEL_G)), argb(1, 2, 40, 4));
  // The weight plays no part (other than 0).
  EXPECT_EQ(blitOne(dst, src, 0.3f, RAS_BLIT_CHANNEL_COPY(RAS_CHANNEL_A, RAS_CHANNEL_B)), argb(1, 2, 3, 10));
  // The source channel sits in bits 0 and 1 and the destination channel in bits 2 and 3, above
  // 0xF0.
  EXPECT_EQ(0xF0 | 3 | 1 << 2, RAS_BLIT_CHANNEL_COPY(3, 1));
}

struct ClipCase
{
  const char* what;
  int dstx, dsty;
  // Left, top, right, bottom, with right and bottom exclusive: {3, 4, 6, 9} draws 3 x 5 pixels. It
  // is read only when useRect is set.
  RECT src;
  bool useRect;
  // The destination pixel that receives source pixel (0, 0) of the drawn
  // region, that source position, and the drawn size.
  int toX, toY, fromX, fromY, w, h;
};

class BlitClip : public ::testing::TestWithParam<ClipCase>
{
};

// Source 12 x 12 of tagged pixels onto a 20 x 16 destination of zeros.
TEST_P(BlitClip, DrawsExactlyTheClippedRegion)
{
  const ClipCase c = GetParam();
  RAS_MemBitmap src(12, 12), dst(20, 16);
  fillTagged(src);
  fill(dst, 0);
  // Copy mode at full weight writes each source pixel unchanged, so every drawn pixel must equal
  // its tag and every other pixel must stay 0.
  RAS_Blit(&dst, &src, c.dstx, c.dsty, c.useRect ? &c.src : nullptr, 1.0f, RAS_BLIT_COPY);
  for (int y = 0; y < dst.getHeight(); ++y)
    for (int x = 0; x < dst.getWidth(); ++x)
    {
      const bool inside = x >= c.toX && x < c.toX + c.w && y >= c.toY && y < c.toY + c.h;
      // The source position comes from the offset to the expected origin. For example, destination
      // (5, 3) in the whole-source case drawn at (2, 3) wants tag(3, 0).
      const RAS_Pixel want = inside ? tag(c.fromX + x - c.toX, c.fromY + y - c.toY) : 0;
      ASSERT_EQ(at(dst, x, y), want) << c.what << " at " << x << "," << y;
    }
}

// A rectangle starting at -3 still begins at source 0 but places it 3 pixels to the right. A
// destination at -2 skips the first 2 source columns and rows, leaving 10 of each. {4, 5, 40, 40}
// is cut to 12 - 4 = 8 by 12 - 5 = 7. At (15, 10) the destination allows 20 - 15 = 5 by 16 - 10 =
// 6. Integer limits in the position or the rectangle must clip to nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, BlitClip,
    ::testing::Values(
        ClipCase{"whole source", 2, 3, {}, false, 2, 3, 0, 0, 12, 12},
        ClipCase{"negative source left moves the destination", 0, 0, {-3, 0, 10, 10}, true, 3, 0, 0, 0, 10, 10},
        ClipCase{"negative destination advances the source", -2, -2, {}, false, 0, 0, 2, 2, 10, 10},
        ClipCase{"right and bottom limited to the source", 1, 1, {4, 5, 40, 40}, true, 1, 1, 4, 5, 8, 7},
        ClipCase{"limited by the destination", 15, 10, {}, false, 15, 10, 0, 0, 5, 6},
        ClipCase{"source rectangle inside", 0, 0, {3, 4, 6, 9}, true, 0, 0, 3, 4, 3, 5},
        ClipCase{"at the destination's edge: nothing", 20, 0, {}, false, 0, 0, 0, 0, 0, 0},
        ClipCase{"beyond the source: nothing", 0, 0, {12, 0, 20, 5}, true, 0, 0, 0, 0, 0, 0},
        ClipCase{"empty rectangle: nothing", 0, 0, {5, 5, 5, 9}, true, 0, 0, 0, 0, 0, 0},
        ClipCase{"inverted rectangle: nothing", 0, 0, {8, 8, 2, 2}, true, 0, 0, 0, 0, 0, 0},
        ClipCase{"far off: nothing", -100000, 5, {}, false, 0, 0, 0, 0, 0, 0},
        ClipCase{"int limits: nothing", INT_MIN, INT_MAX, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, true, 0, 0, 0, 0, 0, 0},
        ClipCase{"huge source rectangle", 0, 0, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, true, 0, 0, 0, 0, 0, 0}));

TEST(Blit, SecondFormTakesPositionAndSize)
{
  RAS_MemBitmap src(12, 12), a(20, 16), b(20, 16);
  fillTagged(src);
  fill(a, 0);
  fill(b, 0);
  // Right and bottom are left plus width and top plus height, so both calls name the same 5 x 6
  // region.
  const RECT r = {3, 4, 3 + 5, 4 + 6};
  RAS_Blit(&a, &src, 2, 1, &r, 1.0f, RAS_BLIT_COPY);
  RAS_Blit(&b, &src, 2, 1, 3, 4, 5, 6, 1.0f, RAS_BLIT_COPY);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(at(a, x, y), at(b, x, y));
  // Destination (2, 1) receives the region's top left, source (3, 4).
  EXPECT_EQ(at(b, 2, 1), tag(3, 4));
  // A size that overflows the far edge still clips.
  RAS_Blit(&b, &src, 0, 0, 10, 10, INT_MAX, INT_MAX, 1.0f, RAS_BLIT_COPY);
  // From source (10, 10) only 2 x 2 pixels remain in the 12 x 12 source, whatever size is asked
  // for, so (0, 0) and (1, 1) get tags (10, 10) and (11, 11).
  EXPECT_EQ(at(b, 0, 0), tag(10, 10));
  EXPECT_EQ(at(b, 1, 1), tag(11, 11));
}

TEST(Blit, NullAndEmptyBitmapsDoNothing)
{
  // empty is default-constructed and has no pixels. Each of the calls below has a null or empty
  // bitmap on one side and must leave dst untouched.
  RAS_MemBitmap src(4, 4), dst(4, 4), empty;
  fill(src, argb(255, 1, 1, 1));
  fill(dst, 0);
  RAS_Blit(nullptr, &src, 0, 0, nullptr, 1.0f, 0);
  RAS_Blit(&dst, nullptr, 0, 0, nullptr, 1.0f, 0);
  RAS_Blit(&dst, &empty, 0, 0, nullptr, 1.0f, 0);
  RAS_Blit(&empty, &src, 0, 0, nullptr, 1.0f, 0);
  EXPECT_EQ(countNot(dst, 0), 0);
}

TEST(Blit, RowsFollowEachBitmapsRowSpan)
{
  // Spans 8 and 12 against widths 5 and 9: a row-span mistake shows at once.
  RAS_MemBitmap src(5, 4, 8), dst(9, 6, 4);
  fillTagged(src);
  fill(dst, 0);
  RAS_Blit(&dst, &src, 3, 1, nullptr, 1.0f, RAS_BLIT_USE_SOURCE_ALPHA);
  // The 5 x 4 source must land at (3, 1), each pixel equal to its tag.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(at(dst, x + 3, y + 1), tag(x, y));
  // Exactly 5 x 4 = 20 pixels changed, so no row was written at a wrong offset in either bitmap.
  EXPECT_EQ(countNot(dst, 0), 20);
}

TEST(Copy, ResizesAndCopiesEveryPixel)
{
  RAS_MemBitmap src(7, 3), dst(2, 2);
  fillTagged(src);
  at(src, 0, 0) = argb(0, 1, 2, 3);  // alpha is copied as it is
  // dst starts at 2 x 2, so the copy must first give it the source's 7 x 3 size.
  RAS_Copy(&dst, &src);
  ASSERT_EQ(dst.getWidth(), 7);
  ASSERT_EQ(dst.getHeight(), 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(at(dst, x, y), at(src, x, y));
  // A default system bitmap, which has no context yet, also takes the size and pixels; the last
  // pixel (6, 2) is checked.
  RAS_SysBitmap sys;
  RAS_Copy(&sys, &src);
  EXPECT_EQ(at(sys, 6, 2), tag(6, 2));
}

}  // namespace
