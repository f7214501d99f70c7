#pragma once
// Drawing helpers for the editor artwork, on the raster library's bitmaps.
//
// Shapes are given as signed distance functions in pixels (negative inside),
// with the raster library's convention that pixel (x, y) is the unit square
// centred on (x, y); a pixel's coverage is 0.5 - distance, clamped to 0..1,
// which gives every edge a one-pixel anti-aliased rim. Each covered pixel is
// combined with the library's copy rule weighted by its coverage, so the
// helpers work on opaque bitmaps; transparent artwork is drawn twice, over
// black and over white, and its alpha recovered from the difference (Unmatte).

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "framework/raster/RAS_Bitmap.h"
#include "framework/raster/RAS_Draw.h"
#include "framework/raster/RAS_Font.h"

namespace art
{

constexpr double kPi = 3.14159265358979323846;

inline double Deg(double degrees)
{
  return degrees * kPi / 180.0;
}

// Colour channels 0-255, kept in double precision until a pixel is written.
struct Color
{
  double r, g, b;
};

inline Color Hex(unsigned rgb)
{
  return {(double)(rgb >> 16 & 0xFF), (double)(rgb >> 8 & 0xFF), (double)(rgb & 0xFF)};
}
inline Color Mix(Color a, Color b, double t)
{
  t = std::min(std::max(t, 0.0), 1.0);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
inline Color Scale(Color c, double k)
{
  return {std::min(c.r * k, 255.0), std::min(c.g * k, 255.0), std::min(c.b * k, 255.0)};
}
RAS_Pixel ToPixel(Color c);

// Region of pixels to visit, inclusive.
struct Box
{
  int x0, y0, x1, y1;
};
inline Box Around(double cx, double cy, double r)
{
  return {(int)std::floor(cx - r - 1), (int)std::floor(cy - r - 1), (int)std::ceil(cx + r + 1),
          (int)std::ceil(cy + r + 1)};
}

// Signed distances.
inline double SdCircle(double x, double y, double cx, double cy, double r)
{
  return std::hypot(x - cx, y - cy) - r;
}
// The box from (x0, y0) to (x1, y1) in continuous coordinates, corners rounded by rad.
double SdRoundRect(double x, double y, double x0, double y0, double x1, double y1, double rad);
// A line from (ax, ay) to (bx, by), halfWidth on each side, with round ends.
double SdSegment(double x, double y, double ax, double ay, double bx, double by, double halfWidth);
// A band of the given half width along the circle of radius r, from angle a0
// clockwise to a1 (radians, 0 pointing up), with round ends.
double SdArc(double x, double y, double cx, double cy, double r, double halfWidth, double a0, double a1);
// The point at angle a (0 up, clockwise) on the circle of radius r.
inline double ArcX(double cx, double r, double a)
{
  return cx + r * std::sin(a);
}
inline double ArcY(double cy, double r, double a)
{
  return cy - r * std::cos(a);
}

// Weighted combination of one pixel (weight 0-1) with the library's copy rule.
void Blend(RAS_IBitmap* bmp, int x, int y, Color c, double weight);

// Fills the shape with paint(x, y) -> Color at the given opacity.
template <class Sdf, class Paint>
void Fill(RAS_IBitmap* bmp, Box b, Sdf sdf, Paint paint, double opacity = 1.0)
{
  b.x0 = std::max(b.x0, 0);
  b.y0 = std::max(b.y0, 0);
  b.x1 = std::min(b.x1, bmp->getWidth() - 1);
  b.y1 = std::min(b.y1, bmp->getHeight() - 1);
  for (int y = b.y0; y <= b.y1; ++y)
    for (int x = b.x0; x <= b.x1; ++x)
    {
      const double cov = std::min(std::max(0.5 - sdf((double)x, (double)y), 0.0), 1.0);
      if (cov > 0.0) Blend(bmp, x, y, paint((double)x, (double)y), cov * opacity);
    }
}

template <class Sdf>
void FillSolid(RAS_IBitmap* bmp, Box b, Sdf sdf, Color c, double opacity = 1.0)
{
  Fill(
      bmp, b, sdf, [c](double, double) { return c; }, opacity);
}

// A soft halo: full opacity inside the shape, fading out over `radius` pixels.
template <class Sdf>
void Glow(RAS_IBitmap* bmp, Box b, Sdf sdf, Color c, double opacity, double radius)
{
  b.x0 = std::max(b.x0, 0);
  b.y0 = std::max(b.y0, 0);
  b.x1 = std::min(b.x1, bmp->getWidth() - 1);
  b.y1 = std::min(b.y1, bmp->getHeight() - 1);
  for (int y = b.y0; y <= b.y1; ++y)
    for (int x = b.x0; x <= b.x1; ++x)
    {
      const double d = sdf((double)x, (double)y);
      const double t = d <= 0.0 ? 1.0 : std::max(0.0, 1.0 - d / radius);
      if (t > 0.0) Blend(bmp, x, y, c, opacity * t * t);
    }
}

// Paints.
struct Vertical
{
  double y0, y1;
  Color c0, c1;
  Color operator()(double, double y) const { return Mix(c0, c1, (y - y0) / (y1 - y0)); }
};
struct Radial
{
  double cx, cy, r;
  Color c0, c1;
  Color operator()(double x, double y) const { return Mix(c0, c1, std::hypot(x - cx, y - cy) / r); }
};

// Text in the DejaVu faces, resolved through the pinned font configuration.
enum class Face
{
  Sans,
  SansBold,
  CondensedBold,
};

enum class Align
{
  Left,
  Center,
  Right,
};

class Fonts
{
public:
  // False (with a message on stderr) when a face does not come from the
  // expected DejaVu file: the artwork must not depend on the machine's fonts.
  bool Check();

  // Width of the text in pixels with `tracking` extra pixels after each character but the last.
  int Measure(Face face, int height, const std::string& text, double tracking = 0.0);
  // Draws text whose cell starts at top; x is its left edge, centre or right
  // edge by align. Returns the width.
  int Draw(RAS_IBitmap* bmp, Face face, int height, const std::string& text, double x, int top, Align align, Color c,
           double tracking = 0.0);
  int LineHeight(Face face, int height);

private:
  RAS_Font* get(Face face, int height);
  std::map<std::pair<int, int>, std::unique_ptr<RAS_Font>> mFonts;
};

// The transparent picture whose composition over black gave onBlack and over
// white gave onWhite (both opaque, same size).
std::unique_ptr<RAS_MemBitmap> Unmatte(RAS_IBitmap* onBlack, RAS_IBitmap* onWhite);

// An opaque bitmap of the given size filled with c.
std::unique_ptr<RAS_MemBitmap> Opaque(int w, int h, Color c);

}  // namespace art
