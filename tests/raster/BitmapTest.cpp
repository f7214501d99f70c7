/*
 * Tests for the memory and system bitmaps, checked only through their public getters. For the
 * memory bitmap they cover row span rounding to the line alignment, the extra room left after
 * growth, and empty or impossible sizes. For the system bitmap they check that the context's bits
 * and row span match the bitmap's own. Each resize test checks both the returned changed flag and
 * whether the pixel buffer pointer survives.
 */
#include <gtest/gtest.h>

#include <climits>

#include "framework/raster/RAS_Bitmap.h"

namespace
{

// One row of the span table: the width and line alignment given to the constructor, and the row
// span in pixels the bitmap must report.
struct SpanCase
{
  int width;
  unsigned int linealign;
  int span;
};

class MemBitmapSpan : public ::testing::TestWithParam<SpanCase>
{
};

TEST_P(MemBitmapSpan, RowSpanFollowsTheLineAlignment)
{
  const SpanCase c = GetParam();
  RAS_MemBitmap bmp(c.width, 3, c.linealign);
  EXPECT_EQ(bmp.getWidth(), c.width);
  EXPECT_EQ(bmp.getRowSpan(), c.span);
  // At 4 bytes per pixel, span 8 over 3 rows needs at least 96 bytes.
  EXPECT_GE(bmp.getAllocatedBytes(), c.span * 3 * 4);
}

// Width 5 at alignment 4 rounds to 8 and 9 rounds to 12. Alignments 0 and 1 leave the width as it
// is, and 64 acts as 16, so 17 rounds to 32.
INSTANTIATE_TEST_SUITE_P(Table, MemBitmapSpan,
                         ::testing::Values(SpanCase{5, 4, 8}, SpanCase{8, 4, 8}, SpanCase{9, 4, 12}, SpanCase{5, 1, 5},
                                           SpanCase{5, 0, 5}, SpanCase{5, 6, 6},       // lowest set bit of 6 is 2
                                           SpanCase{5, 16, 16}, SpanCase{17, 64, 32},  // at most 16
                                           SpanCase{1, 8, 8}));

TEST(MemBitmap, ResizeReportsOnlyRealChanges)
{
  RAS_MemBitmap bmp(5, 5, 4);
  EXPECT_FALSE(bmp.resize(5, 5));
  EXPECT_TRUE(bmp.resize(6, 5));
  EXPECT_EQ(bmp.getWidth(), 6);
}

TEST(MemBitmap, ShrinkingAndRegrowingWithinHeadroomKeepsThePixels)
{
  RAS_MemBitmap bmp(8, 8, 4);
  RAS_Pixel* bits = bmp.getBits();
  ASSERT_NE(bits, nullptr);
  bits[0] = 0x11223344u;
  // Shrinking keeps the buffer and its first pixel, and regrowing to the first size reuses it too.
  EXPECT_TRUE(bmp.resize(4, 4));
  EXPECT_EQ(bmp.getBits(), bits);
  EXPECT_EQ(bits[0], 0x11223344u);
  EXPECT_TRUE(bmp.resize(8, 8));
  EXPECT_EQ(bmp.getBits(), bits);

  // A growth allocates 25 % more than needed, so a later growth into it keeps the buffer.
  EXPECT_TRUE(bmp.resize(16, 16));
  // 16 x 16 x 4 = 1024 bytes plus a quarter of that, 256, gives 1280.
  EXPECT_EQ(bmp.getAllocatedBytes(), 16 * 16 * 4 + 16 * 16);
  RAS_Pixel* grown = bmp.getBits();
  grown[0] = 0x55667788u;
  EXPECT_TRUE(bmp.resize(16, 20));  // 16 x 20 x 4 = 1280 bytes, exactly the headroom
  EXPECT_EQ(bmp.getBits(), grown);
  EXPECT_EQ(grown[0], 0x55667788u);
}

TEST(MemBitmap, GrowingKeepsTheExistingBytes)
{
  RAS_MemBitmap bmp(2, 2, 1);
  // With alignment 1 the four words hold both 2-pixel rows; after growth the same words are
  // checked, so growth keeps raw bytes in place rather than moving them row by row.
  for (int i = 0; i < 4; ++i) bmp.getBits()[i] = 0xA0A0A0A0u + (RAS_Pixel)i;
  bmp.resize(100, 100);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bmp.getBits()[i], 0xA0A0A0A0u + (RAS_Pixel)i);
}

TEST(MemBitmap, EmptyAndImpossibleSizesLeaveNoPixels)
{
  // Zero, negative and INT_MIN sizes must all end with a null buffer and a 0 x 0 bitmap.
  const int sizes[][2] = {{0, 5}, {5, 0}, {-1, 3}, {3, INT_MIN}};
  for (const auto& s : sizes)
  {
    RAS_MemBitmap bmp(4, 4, 4);
    bmp.resize(s[0], s[1]);
    EXPECT_EQ(bmp.getBits(), nullptr);
    EXPECT_EQ(bmp.getWidth(), 0);
    EXPECT_EQ(bmp.getHeight(), 0);
  }
  // More bytes than the byte count can hold: a failed allocation, 0 x 0.
  RAS_MemBitmap huge(4, 4, 4);
  EXPECT_TRUE(huge.resize(INT_MAX, INT_MAX));
  EXPECT_EQ(huge.getBits(), nullptr);
  EXPECT_EQ(huge.getWidth(), 0);
  EXPECT_EQ(huge.getHeight(), 0);
  // 60000 x 60000 at 4 bytes per pixel is 14 400 000 000 bytes; the constructor must end empty
  // here too.
  RAS_MemBitmap fresh(60000, 60000, 4);
  EXPECT_EQ(fresh.getBits(), nullptr);
  EXPECT_EQ(fresh.getWidth(), 0);
}

TEST(MemBitmap, IsAMemoryBitmapWithoutContext)
{
  // Built without an alignment argument, the memory bitmap has no context and is not flipped, and
  // Extended answers 0.
  RAS_MemBitmap bmp(3, 3);
  EXPECT_EQ(bmp.getDC(), nullptr);
  EXPECT_FALSE(bmp.isFlipped());
  EXPECT_EQ(bmp.Extended(1, nullptr), 0);
}

TEST(SysBitmap, RowSpanIsTheWidthRoundedUpToFour)
{
  const int widths[][2] = {{1, 4}, {4, 4}, {5, 8}, {664, 664}, {663, 664}};
  for (const auto& w : widths)
  {
    RAS_SysBitmap bmp(w[0], 3);
    EXPECT_EQ(bmp.getRowSpan(), w[1]) << w[0];
    ASSERT_NE(bmp.getDC(), nullptr);
    EXPECT_EQ(bmp.getDC()->bits, bmp.getBits());
    EXPECT_EQ(bmp.getDC()->rowSpan, w[1]);
  }
}

TEST(SysBitmap, ResizeWithinTheContextKeepsItsPixels)
{
  RAS_SysBitmap bmp(10, 10);
  RAS_Pixel* bits = bmp.getBits();
  bits[0] = 42;
  EXPECT_FALSE(bmp.resize(10, 10));
  // Shrinking to 6 x 7 keeps the context, so the span stays 12 (10 rounded up to four) although
  // the width is now 6.
  EXPECT_TRUE(bmp.resize(6, 7));
  EXPECT_EQ(bmp.getBits(), bits);
  EXPECT_EQ(bmp.getRowSpan(), 12);  // the allocated span stays
  EXPECT_EQ(bits[0], 42u);
  // 13 is more than the span of 12, so a new context with span 16 takes its place.
  EXPECT_TRUE(bmp.resize(13, 7));  // wider than the context: a new one
  EXPECT_EQ(bmp.getRowSpan(), 16);
  EXPECT_EQ(bmp.getWidth(), 13);
}

TEST(SysBitmap, NoHeightMeansNoContext)
{
  RAS_SysBitmap bmp(10, 10);
  EXPECT_FALSE(bmp.resize(20, 0));
  EXPECT_EQ(bmp.getDC(), nullptr);
  EXPECT_EQ(bmp.getBits(), nullptr);
  EXPECT_EQ(bmp.getWidth(), 0);
  // A default-constructed system bitmap starts with no context; resizing it to 2 x 2 creates one
  // that has pixels.
  RAS_SysBitmap none;
  EXPECT_EQ(none.getDC(), nullptr);
  EXPECT_TRUE(none.resize(2, 2));
  EXPECT_NE(none.getBits(), nullptr);
}

}  // namespace
