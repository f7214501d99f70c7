/*
 * Tests for the drawing primitives: pixels, rectangles, channel clearing, plain and anti-aliased
 * lines, circles, arcs, rounded rectangles, triangles and convex polygons, plus scaled and rotated
 * blits. Most tests draw white onto an opaque black Canvas and measure the result. They look at
 * which pixels are lit, how many there are, how the red channel sums into covered area, and
 * whether the picture mirrors about a centre. Add mode with red 100 shows any pixel drawn twice,
 * because it would read 200. One test runs every primitive with extreme values on a guarded bitmap
 * and requires that nothing lands outside it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "framework/raster/RAS_Blit.h"
#include "framework/raster/RAS_Draw.h"
#include "tests/raster/RasterTestUtil.h"

using namespace rastertest;

namespace
{

const RAS_Pixel kBlack = argb(255, 0, 0, 0);
const RAS_Pixel kWhite = argb(255, 255, 255, 255);
const int SA = RAS_BLIT_USE_SOURCE_ALPHA;
const double kPi = 3.14159265358979323846;

// A canvas of opaque black with helpers to read what was drawn.
struct Canvas
{
  RAS_MemBitmap bmp;
  Canvas(int w, int h) : bmp(w, h, 4) { fill(bmp, kBlack); }
  // Any pixel that differs from opaque black counts as drawn, whatever its colour.
  bool lit(int x, int y) { return at(bmp, x, y) != kBlack; }
  int count() { return countNot(bmp, kBlack); }
  // Sum of the red channel in units of whole pixels: the drawn area for white
  // drawn with coverage.
  double redArea()
  {
    // Each pixel adds its red over 255, so full white counts 1 and a half-covered anti-aliased
    // pixel counts about 0.5.
    double s = 0;
    for (int y = 0; y < bmp.getHeight(); ++y)
      for (int x = 0; x < bmp.getWidth(); ++x) s += RAS_PixelR(at(bmp, x, y)) / 255.0;
    return s;
  }
  bool symmetricAbout(int cx2, int cy2)  // centre given doubled, so it may sit between pixels
  {
    for (int y = 0; y < bmp.getHeight(); ++y)
      for (int x = 0; x < bmp.getWidth(); ++x)
      {
        // The mirror of x is cx2 - x: for cx2 = 39, pixel 0 pairs with 39 and pixel 19 pairs with
        // 20.
        const int mx = cx2 - x, my = cy2 - y;
        // Pixels whose mirror falls outside the bitmap are skipped rather than failing the check.
        if (mx < 0 || my < 0 || mx >= bmp.getWidth() || my >= bmp.getHeight()) continue;
        // Left-right and up-down mirrors are each checked on their own, so a shape that is
        // symmetric only about a diagonal fails.
        if (at(bmp, x, y) != at(bmp, mx, y) || at(bmp, x, y) != at(bmp, x, my)) return false;
      }
    return true;
  }
};

TEST(Pixels, PutAndGetWithModesAndClipping)
{
  Canvas c(4, 4);
  RAS_PutPixel(&c.bmp, 1, 2, argb(128, 255, 0, 0), 1.0f, SA);
  EXPECT_EQ(RAS_GetPixel(&c.bmp, 1, 2), argb(255, 129, 0, 0));  // the blit's rule
  RAS_PutPixel(&c.bmp, 0, 0, argb(255, 100, 0, 0), 1.0f, RAS_BLIT_ADD);
  RAS_PutPixel(&c.bmp, 0, 0, argb(255, 100, 0, 0), 1.0f, RAS_BLIT_ADD);
  // Two adds of red 100 sum to 200 instead of the second replacing the first.
  EXPECT_EQ(RAS_GetPixel(&c.bmp, 0, 0), argb(255, 200, 0, 0));
  // Coordinates just outside the bitmap and at the integer limits must be ignored by both calls,
  // and a read there gives 0.
  for (int p : {-1, 4, INT_MIN, INT_MAX})
  {
    RAS_PutPixel(&c.bmp, p, 1, kWhite, 1.0f, 0);
    RAS_PutPixel(&c.bmp, 1, p, kWhite, 1.0f, 0);
    EXPECT_EQ(RAS_GetPixel(&c.bmp, p, 1), 0u);
  }
  // Only (1, 2) and (0, 0) changed.
  EXPECT_EQ(c.count(), 2);
  EXPECT_EQ(RAS_GetPixel(nullptr, 0, 0), 0u);
}

TEST(Rect, FillsExactlyItsPixelsAndClips)
{
  Canvas c(10, 8);
  // Arguments are position, then width and height: 4 x 2 at (2, 3) covers x 2 to 5 and y 3 to 4,
  // which is 8 pixels.
  RAS_FillRect(&c.bmp, 2, 3, 4, 2, kWhite, 1.0f, 0);
  EXPECT_EQ(c.count(), 8);
  EXPECT_TRUE(c.lit(2, 3));
  EXPECT_TRUE(c.lit(5, 4));
  EXPECT_FALSE(c.lit(6, 4));
  EXPECT_FALSE(c.lit(2, 5));
  Canvas d(10, 8);
  // x from -5 to 2 clips to columns 0 to 2, and y from 6 to 105 clips to rows 6 and 7, giving 3 x
  // 2.
  RAS_FillRect(&d.bmp, -5, 6, 8, 100, kWhite, 1.0f, 0);
  EXPECT_EQ(d.count(), 3 * 2);
  // INT_MIN + INT_MAX is -1, so this rectangle ends left of and above the canvas. The next one
  // starts beyond the canvas, and the third has a negative width, so none of them adds a pixel.
  RAS_FillRect(&d.bmp, INT_MIN, INT_MIN, INT_MAX, INT_MAX, kWhite, 1.0f, 0);
  RAS_FillRect(&d.bmp, INT_MAX, INT_MAX, INT_MAX, INT_MAX, kWhite, 1.0f, 0);
  RAS_FillRect(&d.bmp, 3, 3, -2, 2, kWhite, 1.0f, 0);
  EXPECT_EQ(d.count(), 6);
  // From -1 with INT_MAX size the far edge is INT_MAX - 1 with no overflow, so the whole 10 x 8
  // canvas is covered.
  RAS_FillRect(&d.bmp, -1, -1, INT_MAX, INT_MAX, kWhite, 1.0f, 0);
  EXPECT_EQ(d.count(), 80);
}

TEST(Rect, ClearChannelTouchesOnlyThatByteOfTheRegion)
{
  RAS_MemBitmap b(6, 4);
  fill(b, argb(200, 10, 20, 30));
  // Arguments are x, y, width, height and channel: alpha becomes 0 for x 1 to 3 and y 1 to 2.
  RAS_ClearChannel(&b, 1, 1, 3, 2, RAS_CHANNEL_A);
  // The optional last argument is the value written. The region clips to row 3 across the full
  // width, so only that row's green becomes 99.
  RAS_ClearChannel(&b, -100, 3, 1000, 1000, RAS_CHANNEL_G, 99);
  EXPECT_EQ(at(b, 0, 0), argb(200, 10, 20, 30));
  EXPECT_EQ(at(b, 1, 1), argb(0, 10, 20, 30));
  EXPECT_EQ(at(b, 3, 2), argb(0, 10, 20, 30));
  EXPECT_EQ(at(b, 4, 2), argb(200, 10, 20, 30));
  EXPECT_EQ(at(b, 5, 3), argb(200, 10, 99, 30));
}

TEST(Line, PlainLinesIncludeBothEndsAndStayConnected)
{
  struct L
  {
    int x1, y1, x2, y2;
  };
  // Each line draws max(|dx|, |dy|) + 1 pixels: (2, 0) to (5, 9) gives 10, and the single point
  // (4, 4) gives 1.
  for (const L l : {L{1, 1, 8, 1}, L{3, 9, 3, 2}, L{0, 0, 9, 9}, L{9, 2, 0, 6}, L{2, 0, 5, 9}, L{4, 4, 4, 4}})
  {
    Canvas c(10, 10);
    RAS_Line(&c.bmp, l.x1, l.y1, l.x2, l.y2, kWhite, 1.0f, 0, false);
    EXPECT_TRUE(c.lit(l.x1, l.y1));
    EXPECT_TRUE(c.lit(l.x2, l.y2));
    // One pixel per step along the longer axis.
    EXPECT_EQ(c.count(), std::max(std::abs(l.x2 - l.x1), std::abs(l.y2 - l.y1)) + 1);
  }
}

TEST(Line, AntiAliasedLineSpreadsOnePixelPerStep)
{
  Canvas c(20, 20);
  // x runs from 1 to 18, which is 18 columns. Each column's coverage must add up to one pixel, so
  // the red area is about 18.
  RAS_Line(&c.bmp, 1, 2, 18, 9, kWhite, 1.0f, 0, true);
  EXPECT_NEAR(c.redArea(), 18.0, 0.1);
  for (int x = 1; x <= 18; ++x)
  {
    double column = 0;
    for (int y = 0; y < 20; ++y) column += RAS_PixelR(at(c.bmp, x, y)) / 255.0;
    EXPECT_NEAR(column, 1.0, 0.01) << x;
  }
}

TEST(Line, HugeCoordinatesClipToTheVisiblePart)
{
  Canvas c(16, 12);
  // Coordinates are doubles. A line from -1e9 to 1e9 along row 5 must light all 16 pixels of that
  // row and nothing else.
  RAS_Line(&c.bmp, -1e9, 5, 1e9, 5, kWhite, 1.0f, 0, false);
  EXPECT_EQ(c.count(), 16);
  for (int x = 0; x < 16; ++x) EXPECT_TRUE(c.lit(x, 5));
  Canvas d(16, 12);
  // The calls with integer limits, values far past them, NaN and 1e308 have no expected picture;
  // they only have to return.
  RAS_Line(&d.bmp, INT_MIN, INT_MIN, INT_MAX, INT_MAX, kWhite, 1.0f, 0, true);
  RAS_Line(&d.bmp, 1e300, -1e300, -1e300, 1e300, kWhite, 1.0f, 0, false);
  RAS_Line(&d.bmp, std::nan(""), 0, 5, 5, kWhite, 1.0f, 0, true);
  RAS_Line(&d.bmp, 1e308, 1, -1e308, 2, kWhite, 1.0f, 0, true);
  Canvas e(16, 12);
  // A line wholly to the right of the canvas draws nothing.
  RAS_Line(&e.bmp, 100, 3, 200, 3, kWhite, 1.0f, 0, false);
  EXPECT_EQ(e.count(), 0);
}

TEST(Circle, OutlineIsSymmetricAndOnePixelThin)
{
  for (bool aa : {false, true})
  {
    Canvas c(41, 41);
    // Radius 12 about (20, 20) reaches (32, 20) and (20, 8) but not (34, 20), and the centre stays
    // unlit.
    RAS_Circle(&c.bmp, 20, 20, 12, kWhite, 1.0f, 0, aa);
    // Doubled centre 40 is pixel 20.
    EXPECT_TRUE(c.symmetricAbout(40, 40));
    EXPECT_TRUE(c.lit(32, 20));
    EXPECT_TRUE(c.lit(20, 8));
    EXPECT_FALSE(c.lit(20, 20));
    EXPECT_FALSE(c.lit(34, 20));
    // About the circumference in pixels.
    EXPECT_NEAR(c.redArea(), 2 * kPi * 12, aa ? 4.0 : 12.0) << aa;
  }
}

TEST(Circle, FilledAreaMatchesTheRadius)
{
  for (bool aa : {false, true})
  {
    Canvas c(41, 41);
    RAS_FillCircle(&c.bmp, 20, 20, 10, kWhite, 1.0f, 0, aa);
    EXPECT_TRUE(c.symmetricAbout(40, 40));
    // π x 10.5² ≈ 346.4, because the filled disc reaches half a pixel past the radius.
    EXPECT_NEAR(c.redArea(), kPi * 10.5 * 10.5, 6.0) << aa;
    EXPECT_TRUE(c.lit(10, 20));  // r + 0.5 reaches the pixel at distance r
    // (9, 20) lies 11 from the centre, beyond 10.5.
    EXPECT_FALSE(c.lit(9, 20));
  }
  // Between pixels the circle is symmetric about that point too.
  Canvas h(40, 40);
  RAS_FillCircle(&h.bmp, 19.5, 19.5, 8, kWhite, 1.0f, 0, true);
  // Centre 19.5 pairs pixel 19 with pixel 20, hence the doubled 39.
  EXPECT_TRUE(h.symmetricAbout(39, 39));
}

TEST(Circle, ArcStaysInItsAngles)
{
  // Clockwise from straight up to straight right: the upper right quarter only.
  Canvas c(41, 41);
  // Angles are radians measured clockwise from straight up: 0 is up at (20, 5), and π / 2 is right
  // at (35, 20).
  RAS_Arc(&c.bmp, 20, 20, 15, 0.0, kPi / 2, kWhite, 1.0f, 0, false);
  EXPECT_TRUE(c.lit(20, 5));
  EXPECT_TRUE(c.lit(35, 20));
  for (int y = 0; y < 41; ++y)
    for (int x = 0; x < 41; ++x)
      if (c.lit(x, y))
      {
        // Every lit pixel must lie on or right of the centre column and on or above the centre
        // row.
        EXPECT_TRUE(x >= 20 && y <= 20) << x << "," << y;
      }
  // Reversed angles draw the same arc; a full turn draws the circle.
  Canvas r(41, 41), full(41, 41), circle(41, 41);
  RAS_Arc(&r.bmp, 20, 20, 15, kPi / 2, 0.0, kWhite, 1.0f, 0, false);
  // -4 to 4 spans 8 radians, more than a full turn, so the arc must match the anti-aliased circle
  // pixel for pixel.
  RAS_Arc(&full.bmp, 20, 20, 15, -4.0, 4.0, kWhite, 1.0f, 0, true);
  RAS_Circle(&circle.bmp, 20, 20, 15, kWhite, 1.0f, 0, true);
  for (int y = 0; y < 41; ++y)
    for (int x = 0; x < 41; ++x)
    {
      EXPECT_EQ(r.lit(x, y), c.lit(x, y));
      EXPECT_EQ(at(full.bmp, x, y), at(circle.bmp, x, y));
    }
}

TEST(RoundRect, OutlineKeepsToItsBox)
{
  for (bool aa : {false, true})
  {
    Canvas c(30, 20);
    // Arguments are x, y, width, height and corner radius: 20 x 14 at (3, 2) spans x 3 to 22 and y
    // 2 to 15.
    RAS_RoundRect(&c.bmp, 3, 2, 20, 14, 4, kWhite, 1.0f, 0, aa);
    int minX = 99, maxX = -1, minY = 99, maxY = -1;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 30; ++x)
        if (c.lit(x, y))
        {
          minX = std::min(minX, x);
          maxX = std::max(maxX, x);
          minY = std::min(minY, y);
          maxY = std::max(maxY, y);
        }
    EXPECT_EQ(minX, 3);
    EXPECT_EQ(maxX, 22);
    EXPECT_EQ(minY, 2);
    EXPECT_EQ(maxY, 15);
    EXPECT_FALSE(c.lit(3, 2));  // the corners are rounded off
    EXPECT_FALSE(c.lit(22, 15));
    // Doubled centre (25, 17) is (12.5, 8.5), the middle of the box.
    EXPECT_TRUE(c.symmetricAbout(3 + 22, 2 + 15));
  }
  // Radius 0: a plain outline, each pixel drawn once (add would show doubles).
  Canvas s(12, 12);
  RAS_RoundRect(&s.bmp, 1, 1, 10, 6, 0, argb(0, 100, 0, 0), 1.0f, RAS_BLIT_ADD, false);
  // 10 + 10 + 6 + 6 border pixels, less the 4 corners counted twice, gives 28.
  EXPECT_EQ(s.count(), 2 * 10 + 2 * 6 - 4);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x)
      if (s.lit(x, y))
      {
        EXPECT_EQ(RAS_PixelR(at(s.bmp, x, y)), 100);
      }
}

TEST(Polygon, SharedEdgesAreDrawnOnce)
{
  // Two triangles splitting a square, and the square as a polygon: added
  // twice where they overlapped, the red channel would show 200.
  Canvas c(12, 12);
  const RAS_Pixel red100 = argb(0, 100, 0, 0);
  // The two triangles share the diagonal from (10, 2) to (2, 9).
  RAS_FillTriangle(&c.bmp, 2, 2, 10, 2, 2, 9, red100, 1.0f, RAS_BLIT_ADD);
  RAS_FillTriangle(&c.bmp, 10, 2, 10, 9, 2, 9, red100, 1.0f, RAS_BLIT_ADD);
  Canvas square(12, 12);
  const int xs[] = {2, 10, 10, 2}, ys[] = {2, 2, 9, 9};
  RAS_FillConvexPolygon(&square.bmp, xs, ys, 4, red100, 1.0f, RAS_BLIT_ADD);
  Canvas rect(12, 12);
  // The 8 x 7 rectangle at (2, 2) covers x 2 to 9 and y 2 to 8. Shapes with corners at 10 and 9
  // must therefore leave their right and bottom edges undrawn.
  RAS_FillRect(&rect.bmp, 2, 2, 8, 7, red100, 1.0f, RAS_BLIT_ADD);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x)
    {
      ASSERT_EQ(at(c.bmp, x, y), at(rect.bmp, x, y)) << x << "," << y;
      ASSERT_EQ(at(square.bmp, x, y), at(rect.bmp, x, y)) << x << "," << y;
    }
}

TEST(Polygon, DegenerateAndFarOffShapesAreSafe)
{
  Canvas c(16, 16);
  // A square from INT_MIN to INT_MAX on both axes must cover all 16 x 16 = 256 pixels.
  const int xs[] = {INT_MIN, INT_MAX, INT_MAX, INT_MIN}, ys[] = {INT_MIN, INT_MIN, INT_MAX, INT_MAX};
  RAS_FillConvexPolygon(&c.bmp, xs, ys, 4, kWhite, 1.0f, 0);
  EXPECT_EQ(c.count(), 256);
  Canvas d(16, 16);
  // A point triangle, a flat triangle on row 5, a two-vertex polygon, null x coordinates and a
  // triangle wholly off the canvas must all draw nothing.
  RAS_FillTriangle(&d.bmp, 3, 3, 3, 3, 3, 3, kWhite, 1.0f, 0);
  RAS_FillTriangle(&d.bmp, 0, 5, 15, 5, 8, 5, kWhite, 1.0f, 0);
  RAS_FillConvexPolygon(&d.bmp, xs, ys, 2, kWhite, 1.0f, 0);
  RAS_FillConvexPolygon(&d.bmp, nullptr, ys, 4, kWhite, 1.0f, 0);
  RAS_FillTriangle(&d.bmp, -50, -50, -10, -50, -30, -10, kWhite, 1.0f, 0);
  EXPECT_EQ(d.count(), 0);
}

// Every primitive with coordinates that are huge, negative, or not numbers
// at all: nothing may be written outside the bitmap, and every call returns.
TEST(Primitives, ExtremeArgumentsNeverWriteOutOfBounds)
{
  // Limits, ordinary values and non-finite values; each one feeds both the double and the integer
  // arguments.
  const double vals[] = {-1e300,      -2147483648.0, -1e6,         -1,    0,
                         3.5,         1e6,           2147483647.0, 1e300, std::numeric_limits<double>::infinity(),
                         std::nan("")};
  GuardedBitmap b(9, 7);
  RAS_MemBitmap src(5, 5);
  fillTagged(src);
  for (double v : vals)
  {
    // Finite values are clamped into int range before the cast, since casting an out-of-range
    // double is undefined; infinity and NaN become 0.
    const int iv = std::isfinite(v) ? (int)std::max(std::min(v, 2147483647.0), -2147483648.0) : 0;
    // -INT_MIN does not fit in an int, so INT_MIN maps to INT_MAX instead.
    const int niv = iv == INT_MIN ? INT_MAX : -iv;
    for (bool aa : {false, true})
    {
      RAS_Line(&b, v, 3, 4, v, kWhite, 0.7f, SA, aa);
      RAS_Circle(&b, 4, 3, v, kWhite, 1.0f, 0, aa);
      RAS_Circle(&b, v, v, 5, kWhite, 1.0f, 0, aa);
      RAS_Arc(&b, 4, 3, 3, v, 1.0, kWhite, 1.0f, 0, aa);
      RAS_Arc(&b, v, 3, v, -1.0, v, kWhite, 1.0f, 0, aa);
      RAS_FillCircle(&b, 4, 3, v, kWhite, 1.0f, RAS_BLIT_ADD, aa);
      RAS_FillCircle(&b, v, -v, 2, kWhite, 1.0f, RAS_BLIT_ADD, aa);
      RAS_RoundRect(&b, iv, iv, iv, 5, iv, kWhite, 1.0f, 0, aa);
      RAS_RoundRect(&b, 1, 1, INT_MAX, INT_MAX, INT_MAX, kWhite, 1.0f, 0, aa);
    }
    RAS_FillTriangle(&b, iv, 0, 4, iv, niv, 6, kWhite, 1.0f, 0);
    RAS_BlitScaled(&b, &src, iv, iv, 7, 7, 0, 0, 5, 5, 1.0f, RAS_BLIT_FILTER_BILINEAR);
    RAS_BlitScaled(&b, &src, 0, 0, INT_MAX, 3, iv, 0, INT_MAX, 5, 1.0f, 0);
    RAS_BlitScaled(&b, &src, -3, -3, 4, 4, niv, iv, 3, 3, 1.0f, RAS_BLIT_FILTER_BILINEAR);
    RAS_RotateBlit(&b, &src, iv, 1, 5, 5, v, false, 1.0f, RAS_BLIT_FILTER_BILINEAR, v, 0);
    RAS_RotateBlit(&b, &src, 1, iv, 5, 5, 0.3, false, 1.0f, 0, 0, v);
    RAS_RotateBlit(&b, &src, -2, -2, INT_MAX, INT_MAX, 1.0, true, 1.0f, RAS_BLIT_FILTER_BILINEAR);
    RAS_ClearChannel(&b, iv, iv, INT_MAX, INT_MAX, 2);
    RAS_Blit(&b, &src, iv, niv, nullptr, 1.0f, RAS_BLIT_ADD);
    RAS_PutPixel(&b, iv, 3, kWhite, 1.0f, 0);
    // The check runs after each value, so a failure names the value that caused the stray write.
    ASSERT_TRUE(b.intact()) << v;
  }
  // Drawing did happen inside, and the guard would have noticed a stray write.
  EXPECT_GT(countNot(b, 0), 0);
  // Writing just before the first pixel must make intact() fail, which shows the check would catch
  // such a write.
  b.getBits()[-1] = 0;
  EXPECT_FALSE(b.intact());
}

TEST(Scaled, SameSizeIsAPlainBlit)
{
  RAS_MemBitmap src(9, 6);
  fillTagged(src);
  at(src, 2, 2) = argb(100, 50, 60, 70);
  for (int filter : {0, (int)RAS_BLIT_FILTER_BILINEAR})
  {
    RAS_MemBitmap a(12, 10), b(12, 10);
    fill(a, kBlack);
    fill(b, kBlack);
    // The plain blit takes destination (-1, 2), source (1, 1) and size 7 x 4. The scaled form is
    // given the same 7 x 4 on both sides, so with no scaling even the bilinear filter must give
    // identical pixels.
    RAS_Blit(&a, &src, -1, 2, 1, 1, 7, 4, 1.0f, SA);
    RAS_BlitScaled(&b, &src, -1, 2, 7, 4, 1, 1, 7, 4, 1.0f, SA | filter);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 12; ++x) ASSERT_EQ(at(a, x, y), at(b, x, y)) << filter << " " << x << "," << y;
  }
}

TEST(Scaled, NearestRepeatsAndBilinearBlends)
{
  RAS_MemBitmap src(2, 1);
  at(src, 0, 0) = argb(255, 0, 0, 0);
  at(src, 1, 0) = argb(255, 200, 0, 0);
  RAS_MemBitmap near(8, 1), smooth(8, 1);
  // Two source pixels stretched to 8: nearest gives destination 0 to 3 from source 0, and 4 to 7
  // from source 1.
  RAS_BlitScaled(&near, &src, 0, 0, 8, 1, 0, 0, 2, 1, 1.0f, 0);
  RAS_BlitScaled(&smooth, &src, 0, 0, 8, 1, 0, 0, 2, 1, 1.0f, RAS_BLIT_FILTER_BILINEAR);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(RAS_PixelR(at(near, x, 0)), x < 4 ? 0 : 200);
  // Edges clamp to the outer pixels; between the sample centres the ramp rises evenly.
  EXPECT_EQ(RAS_PixelR(at(smooth, 0, 0)), 0);
  EXPECT_EQ(RAS_PixelR(at(smooth, 7, 0)), 200);
  for (int x = 1; x < 8; ++x) EXPECT_GE(RAS_PixelR(at(smooth, x, 0)), RAS_PixelR(at(smooth, x - 1, 0)));
  // 3.5 x 2 / 8 = 0.875, less pixel 0's centre of 0.5, leaves 0.375, and 200 x 0.375 = 75.
  EXPECT_EQ(RAS_PixelR(at(smooth, 3, 0)), 75);  // centre 3.5 of 8 is source 0.375 past pixel 0's centre
}

TEST(Scaled, TransparentNeighboursDoNotDarkenColours)
{
  RAS_MemBitmap src(2, 1), dst(4, 1);
  at(src, 0, 0) = argb(0, 0, 0, 0);
  at(src, 1, 0) = argb(255, 255, 255, 255);
  // Two pixels stretched to four: destination pixel 1's centre, 1.5, maps to source 0.75, a
  // quarter of the way from the transparent pixel to the white one.
  RAS_BlitScaled(&dst, &src, 0, 0, 4, 1, 0, 0, 2, 1, 1.0f, RAS_BLIT_FILTER_BILINEAR);
  for (int x = 0; x < 4; ++x)
  {
    const RAS_Pixel p = at(dst, x, 0);
    // Only pixels with some alpha are checked. Their red must stay 255, so the transparent pixel's
    // zero colour adds nothing.
    if (RAS_PixelA(p))
    {
      EXPECT_EQ(RAS_PixelR(p), 255) << x;
    }
  }
  // 255 x 0.25 ≈ 64.
  EXPECT_EQ(RAS_PixelA(at(dst, 1, 0)), 64);
}

TEST(Rotate, QuarterAndHalfTurnsMovePixelsExactly)
{
  RAS_MemBitmap src(6, 6);
  fillTagged(src);
  for (int filter : {0, (int)RAS_BLIT_FILTER_BILINEAR})
  {
    RAS_MemBitmap none(6, 6), quarter(6, 6), half(6, 6);
    // After the source come the destination box x, y, width and height, the angle in radians, the
    // clip-to-box flag, the weight and the mode.
    RAS_RotateBlit(&none, &src, 0, 0, 6, 6, 0.0, true, 1.0f, filter);
    RAS_RotateBlit(&quarter, &src, 0, 0, 6, 6, kPi / 2, true, 1.0f, filter);
    RAS_RotateBlit(&half, &src, 0, 0, 6, 6, kPi, true, 1.0f, filter);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x)
      {
        EXPECT_EQ(at(none, x, y), tag(x, y));
        // Clockwise: the top row becomes the right column.
        EXPECT_EQ(at(quarter, 5 - y, x), tag(x, y)) << filter;
        // A half turn maps (x, y) to (5 - x, 5 - y).
        EXPECT_EQ(at(half, 5 - x, 5 - y), tag(x, y)) << filter;
      }
  }
}

TEST(Rotate, CentreOffsetMovesThePivot)
{
  // Turning half way around a pivot 2 pixels below the centre lifts the
  // picture by 4 pixels.
  RAS_MemBitmap src(4, 4), dst(4, 12);
  fill(src, kWhite);
  fill(dst, kBlack);
  // The last two arguments offset the pivot from the box centre. Box rows 4 to 7 centre on 6, so
  // the pivot sits at row 8, and a half turn moves the block to rows 8 to 11. Clipping is off, so
  // the block may leave the box.
  RAS_RotateBlit(&dst, &src, 0, 4, 4, 4, kPi, false, 1.0f, 0, 0.0, 2.0);
  // Only column 1 is checked: it must be white in exactly rows 8 to 11.
  for (int y = 0; y < 12; ++y) EXPECT_EQ(at(dst, 1, y) == kWhite, y >= 8) << y;
}

TEST(Rotate, ClipToSourceKeepsInsideTheBox)
{
  RAS_MemBitmap src(10, 10);
  fill(src, kWhite);
  Canvas clipped(30, 30), free(30, 30);
  // A 45° turn of a white 10 x 10 square in the box at (10, 10); with clipping on, drawing stays
  // inside the box.
  RAS_RotateBlit(&clipped.bmp, &src, 10, 10, 10, 10, kPi / 4, true, 1.0f, RAS_BLIT_FILTER_BILINEAR);
  RAS_RotateBlit(&free.bmp, &src, 10, 10, 10, 10, kPi / 4, false, 1.0f, RAS_BLIT_FILTER_BILINEAR);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x)
      if (clipped.lit(x, y))
      {
        EXPECT_TRUE(x >= 10 && x < 20 && y >= 10 && y < 20);
      }
  // Half the diagonal is 5√2 ≈ 7.07, so from centre row 15 the top corner reaches about row 7.9
  // and covers part of row 8.
  EXPECT_TRUE(free.lit(15, 8));  // a corner of the turned square pokes out above the box
  EXPECT_FALSE(clipped.lit(15, 8));
  // The turned square keeps its area (edges anti-aliased).
  EXPECT_NEAR(free.redArea(), 100.0, 2.0);
}

}  // namespace
