#include <algorithm>
#include <cmath>

#include "framework/raster/RAS_Draw.h"
#include "framework/raster/RAS_Painter.h"

using ras_detail::Painter;

namespace
{

// Liang-Barsky: limits the segment to the box [lo, hi] in both axes. False
// when nothing of it is inside.
bool clipSegment(double& x1, double& y1, double& x2, double& y2, double lo, double hiX, double hiY)
{
  const double dx = x2 - x1, dy = y2 - y1;
  double t0 = 0.0, t1 = 1.0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - lo, hiX - x1, y1 - lo, hiY - y1};
  for (int i = 0; i < 4; ++i)
  {
    if (p[i] == 0.0)
    {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0.0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  const double ox = x1, oy = y1;
  x1 = ox + t0 * dx;
  y1 = oy + t0 * dy;
  x2 = ox + t1 * dx;
  y2 = oy + t1 * dy;
  return true;
}

}  // namespace

void RAS_Line(RAS_IBitmap* bmp, double x1, double y1, double x2, double y2, RAS_Pixel color, float alpha, int mode,
              bool antiAlias)
{
  Painter p(bmp, color, alpha, mode);
  if (!p.ok() || !std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;

  // Walk along the major axis one pixel per step; the minor coordinate follows
  // the exact line. Clipping first (with a pixel of margin for the
  // anti-aliased neighbour) keeps the walk no longer than the bitmap.
  const bool steep = std::fabs(y2 - y1) > std::fabs(x2 - x1);
  if (steep)
  {
    std::swap(x1, y1);
    std::swap(x2, y2);
  }
  if (x1 > x2)
  {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const double major = steep ? p.height() : p.width();
  const double minor = steep ? p.width() : p.height();
  const double slope = x2 > x1 ? (y2 - y1) / (x2 - x1) : 0.0;
  double cx1 = x1, cy1 = y1, cx2 = x2, cy2 = y2;
  if (!clipSegment(cx1, cy1, cx2, cy2, -1.0, major, minor)) return;

  // The first and last steps are the rounded end points of the whole line,
  // so clipping never moves which pixels a visible part covers. Everything is
  // limited in double precision before it becomes an integer.
  const double firstD = std::min(std::max(std::floor(x1 + 0.5), std::floor(cx1)), major + 1.0);
  const double lastD = std::max(std::min(std::floor(x2 + 0.5), std::ceil(cx2)), -2.0);
  if (!std::isfinite(slope) || !(firstD <= lastD)) return;
  const long long first = (long long)firstD, last = (long long)lastD;
  for (long long i = first; i <= last; ++i)
  {
    const double m = std::min(std::max(y1 + ((double)i - x1) * slope, -2.0), minor + 1.0);
    if (std::isnan(m)) continue;
    if (antiAlias)
    {
      const double f = std::floor(m);
      const int c = Painter::coverage(m - f);
      const long long mi = (long long)f;
      if (steep)
      {
        p.plot(mi, i, 256 - c);
        p.plot(mi + 1, i, c);
      }
      else
      {
        p.plot(i, mi, 256 - c);
        p.plot(i, mi + 1, c);
      }
    }
    else
    {
      const long long mi = (long long)std::floor(m + 0.5);
      if (steep)
        p.plot(mi, i);
      else
        p.plot(i, mi);
    }
  }
}
