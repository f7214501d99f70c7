#include <algorithm>
#include <cmath>

#include "framework/raster/RAS_Draw.h"
#include "framework/raster/RAS_Painter.h"

using ras_detail::Painter;

namespace
{

const double kTwoPi = 6.283185307179586;

// A ring one pixel wide around the circle of radius r: plain, the pixels
// whose distance from the centre lies in [r - 0.5, r + 0.5); anti-aliased,
// every pixel within one pixel of the circle, weighted by its closeness.
// keep(dx, dy) selects the part of the ring that is drawn. Rows and columns
// outside the bitmap are never visited, so huge radii cost no more than the
// bitmap's size.
template <class Keep>
void ring(Painter& p, double cx, double cy, double r, bool aa, Keep keep)
{
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r) || r < 0.0) return;
  const double outer = aa ? r + 1.0 : r + 0.5;
  const double inner = aa ? r - 1.0 : r - 0.5;
  long long y0, y1;
  if (!Painter::clipRange(cy - outer, cy + outer, p.height(), &y0, &y1)) return;
  for (long long y = y0; y <= y1; ++y)
  {
    const double dy = (double)y - cy;
    const double ox = std::sqrt(std::max(outer * outer - dy * dy, 0.0));
    const double ix = inner > std::fabs(dy) ? std::sqrt(inner * inner - dy * dy) : 0.0;
    // Two candidate intervals per row, a pixel wider than the exact ones; the
    // distance test below decides.
    const double lo[2] = {cx - ox - 1.0, cx + ix - 1.0};
    const double hi[2] = {cx - ix + 1.0, cx + ox + 1.0};
    long long prevEnd = -1;
    for (int side = 0; side < 2; ++side)
    {
      long long x0, x1;
      if (!Painter::clipRange(lo[side], hi[side], p.width(), &x0, &x1)) continue;
      x0 = std::max(x0, prevEnd + 1);  // the two intervals may overlap near the poles
      for (long long x = x0; x <= x1; ++x)
      {
        const double dx = (double)x - cx;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (!keep(dx, dy)) continue;
        if (aa)
          p.plot(x, y, Painter::coverage(1.0 - std::fabs(d - r)));
        else if (d >= inner && d < outer)
          p.plot(x, y);
      }
      prevEnd = std::max(prevEnd, x1);
    }
  }
}

struct All
{
  bool operator()(double, double) const { return true; }
};

// Clockwise from `from` over `sweep` radians, 0 pointing up.
struct Sector
{
  double from, sweep;
  bool operator()(double dx, double dy) const
  {
    double t = std::fmod(std::atan2(dx, -dy) - from, kTwoPi);
    if (t < 0.0) t += kTwoPi;
    return t <= sweep;
  }
};

// One corner of a rounded rectangle: sx, sy pick the quadrant (-1 or +1); a
// zero-width quadrant edge is shared with the neighbouring corner, so only
// one of the two (the one with strict = false) takes it.
struct Quadrant
{
  int sx, sy;
  bool strictX, strictY;
  bool operator()(double dx, double dy) const
  {
    const bool okX = strictX ? dx * sx > 0.0 : dx * sx >= 0.0;
    const bool okY = strictY ? dy * sy > 0.0 : dy * sy >= 0.0;
    return okX && okY;
  }
};

}  // namespace

void RAS_Circle(RAS_IBitmap* bmp, double cx, double cy, double r, RAS_Pixel color, float alpha, int mode,
                bool antiAlias)
{
  Painter p(bmp, color, alpha, mode);
  if (p.ok()) ring(p, cx, cy, r, antiAlias, All());
}

void RAS_Arc(RAS_IBitmap* bmp, double cx, double cy, double r, double minAngle, double maxAngle, RAS_Pixel color,
             float alpha, int mode, bool antiAlias)
{
  Painter p(bmp, color, alpha, mode);
  if (!p.ok() || !std::isfinite(minAngle) || !std::isfinite(maxAngle)) return;
  if (maxAngle < minAngle) std::swap(minAngle, maxAngle);
  if (maxAngle - minAngle >= kTwoPi)
    ring(p, cx, cy, r, antiAlias, All());
  else
    ring(p, cx, cy, r, antiAlias, Sector{minAngle, maxAngle - minAngle});
}

void RAS_FillCircle(RAS_IBitmap* bmp, double cx, double cy, double r, RAS_Pixel color, float alpha, int mode,
                    bool antiAlias)
{
  Painter p(bmp, color, alpha, mode);
  if (!p.ok() || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r) || r < 0.0) return;
  // Plain: every pixel within r + 0.5. Anti-aliased: full cover up to r,
  // fading to nothing at r + 1, so both reach equally far on average (and a
  // pixel at distance r, such as a rounded corner's edge, is solid in both).
  const double outer = antiAlias ? r + 1.0 : r + 0.5;
  const double inner = antiAlias ? r : outer;
  long long y0, y1;
  if (!Painter::clipRange(cy - outer, cy + outer, p.height(), &y0, &y1)) return;
  for (long long y = y0; y <= y1; ++y)
  {
    const double dy = (double)y - cy;
    const double ox = std::sqrt(std::max(outer * outer - dy * dy, 0.0));
    long long f0 = 0, f1 = -1;
    if (inner > std::fabs(dy))
    {
      const double ix = std::sqrt(inner * inner - dy * dy);
      if (Painter::clipRange(cx - ix, cx + ix, p.width(), &f0, &f1)) p.span(f0, f1 + 1, y);
    }
    if (!antiAlias) continue;
    long long x0, x1;
    if (!Painter::clipRange(cx - ox - 1.0, cx + ox + 1.0, p.width(), &x0, &x1)) continue;
    for (long long x = x0; x <= x1; ++x)
    {
      if (x >= f0 && x <= f1)
      {
        x = f1;
        continue;
      }
      const double dx = (double)x - cx;
      p.plot(x, y, Painter::coverage(outer - std::sqrt(dx * dx + dy * dy)));
    }
  }
}

void RAS_RoundRect(RAS_IBitmap* bmp, int x, int y, int w, int h, int radius, RAS_Pixel color, float alpha, int mode,
                   bool antiAlias)
{
  Painter p(bmp, color, alpha, mode);
  if (!p.ok() || w <= 0 || h <= 0) return;
  const long long L = x, T = y, R = (long long)x + w - 1, B = (long long)y + h - 1;
  // Opposite corners must not cross: the radius is at most half the shorter side.
  const long long r = std::max(0LL, std::min<long long>(radius, (std::min(w, h) - 1) / 2));

  // Straight edges between the corners (corner pixels belong to the corners
  // when there are any, to the horizontal edges otherwise).
  p.span(L + r + (r ? 1 : 0), R - r + (r ? 0 : 1), T);
  if (B != T) p.span(L + r + (r ? 1 : 0), R - r + (r ? 0 : 1), B);
  const long long vy0 = T + std::max(r, 0LL) + 1, vy1 = B - std::max(r, 0LL) - 1;
  long long ry0, ry1;
  if (Painter::clipRange((double)vy0, (double)vy1, p.height(), &ry0, &ry1))
    for (long long row = ry0; row <= ry1; ++row)
    {
      p.plot(L, row);
      if (R != L) p.plot(R, row);
    }
  if (r == 0) return;

  const double cl = (double)(L + r), cr = (double)(R - r), ct = (double)(T + r), cb = (double)(B - r);
  const bool sharedX = cl == cr, sharedY = ct == cb;
  ring(p, cl, ct, (double)r, antiAlias, Quadrant{-1, -1, false, false});
  ring(p, cr, ct, (double)r, antiAlias, Quadrant{1, -1, sharedX, false});
  ring(p, cl, cb, (double)r, antiAlias, Quadrant{-1, 1, false, sharedY});
  ring(p, cr, cb, (double)r, antiAlias, Quadrant{1, 1, sharedX, sharedY});
}
