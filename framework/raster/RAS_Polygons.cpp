/*
 * Fills convex polygons row by row through the raster Painter, which holds the target bitmap,
 * colour, alpha and mode. For each row in the polygon's vertical range, the row's sample line is
 * intersected with every non-horizontal edge. The row is then filled from the leftmost crossing to
 * the rightmost. Triangles take the same path.
 */
#include <algorithm>
#include <cmath>

#include "framework/raster/RAS_Draw.h"
#include "framework/raster/RAS_Painter.h"

using ras_detail::Painter;

void RAS_FillConvexPolygon(RAS_IBitmap* bmp, const int* x, const int* y, int npoints, RAS_Pixel color, float alpha,
                           int mode)
{
  Painter p(bmp, color, alpha, mode);
  if (!p.ok() || !x || !y || npoints < 3) return;
  double ymin = y[0], ymax = y[0];
  for (int i = 1; i < npoints; ++i)
  {
    ymin = std::min(ymin, (double)y[i]);
    ymax = std::max(ymax, (double)y[i]);
  }
  // Rows whose sample line y = row crosses the polygon, top edge included.
  long long r0, r1;
  // The ymax - 1.0 bound ends the range one row above the lowest vertex: for vertices at y 0 and
  // 10, rows 0 to 9 are filled.
  if (!Painter::clipRange(ymin, ymax - 1.0, p.height(), &r0, &r1)) return;
  for (long long row = r0; row <= r1; ++row)
  {
    const double sy = (double)row;
    double xl = 0.0, xr = 0.0;
    bool any = false;
    for (int i = 0; i < npoints; ++i)
    {
      const int j = i + 1 == npoints ? 0 : i + 1;
      double ax = x[i], ay = y[i], bx = x[j], by = y[j];
      // A horizontal edge would divide by zero below, and its end rows are already met by the
      // neighbouring edges.
      if (ay == by) continue;
      if (ay > by)
      {
        std::swap(ax, bx);
        std::swap(ay, by);
      }
      // The half-open test [ay, by) counts a vertex shared by two edges once.
      if (sy < ay || sy >= by) continue;
      const double xi = ax + (sy - ay) * (bx - ax) / (by - ay);
      if (!any)
      {
        xl = xr = xi;
        any = true;
      }
      else
      {
        xl = std::min(xl, xi);
        xr = std::max(xr, xi);
      }
    }
    // Pixels with xl <= x < xr: left edge in, right edge out.
    if (any) p.span((long long)std::ceil(xl), (long long)std::ceil(xr), row);
  }
}

void RAS_FillTriangle(RAS_IBitmap* bmp, int x1, int y1, int x2, int y2, int x3, int y3, RAS_Pixel color, float alpha,
                      int mode)
{
  const int xs[3] = {x1, x2, x3};
  const int ys[3] = {y1, y2, y3};
  RAS_FillConvexPolygon(bmp, xs, ys, 3, color, alpha, mode);
}
