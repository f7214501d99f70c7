#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "framework/raster/RAS_Combine.h"
#include "framework/raster/RAS_Draw.h"
#include "framework/raster/RAS_Painter.h"

using ras_detail::Combiner;
using ras_detail::Painter;

namespace
{

// Interpolates up to four taps with weights summing to at most 65536 (less
// where taps fall outside the source). Colours are weighted by their alpha
// as well, so transparent pixels (whose colour is often black) do not darken
// the edges of what they surround.
inline RAS_Pixel mix(const RAS_Pixel* taps, const uint32_t* w, int n)
{
  // Most taps come from solid regions: with four equal alphas and full
  // weights the alpha weighting cancels and shifts do.
  if (n == 4 && w[0] + w[1] + w[2] + w[3] == 65536 && ((taps[0] ^ taps[1]) & 0xFF) == 0 &&
      ((taps[0] ^ taps[2]) & 0xFF) == 0 && ((taps[0] ^ taps[3]) & 0xFF) == 0)
  {
    const uint32_t w0 = w[0], w1 = w[1], w2 = w[2], w3 = w[3];
    const RAS_Pixel t0 = taps[0], t1 = taps[1], t2 = taps[2], t3 = taps[3];
    RAS_Pixel out = t0 & 0xFF;
    for (int k = 8; k < 32; k += 8)
    {
      const uint32_t c =
          (w0 * (t0 >> k & 0xFF) + w1 * (t1 >> k & 0xFF) + w2 * (t2 >> k & 0xFF) + w3 * (t3 >> k & 0xFF) + 32768) >> 16;
      out |= c << k;
    }
    return out;
  }
  // 32 bits suffice: at most 65536 x 255 x 255 plus rounding.
  uint32_t wa = 0, wsum = 0, c[4] = {0, 0, 0, 0}, plain[4] = {0, 0, 0, 0};
  for (int i = 0; i < n; ++i)
  {
    if (!w[i]) continue;
    const uint8_t* b = (const uint8_t*)&taps[i];
    const uint32_t ta = w[i] * b[0];
    wa += ta;
    wsum += w[i];
    for (int k = 1; k < 4; ++k)
    {
      c[k] += ta * b[k];
      plain[k] += w[i] * b[k];
    }
  }
  if (!wsum) return 0;
  uint8_t out[4];
  out[0] = (uint8_t)((wa + wsum / 2) / wsum);
  for (int k = 1; k < 4; ++k) out[k] = (uint8_t)(wa ? (c[k] + wa / 2) / wa : (plain[k] + wsum / 2) / wsum);
  RAS_Pixel p;
  std::memcpy(&p, out, 4);
  return p;
}

// Weights of the four taps (top left, top right, bottom left, bottom right)
// for fractions fx, fy of 0-65536; they always sum to exactly 65536.
inline void bilinearWeights(uint32_t fx, uint32_t fy, uint32_t* w)
{
  w[0] = (uint32_t)(((uint64_t)(65536 - fx) * (65536 - fy)) >> 16);
  w[1] = (uint32_t)(((uint64_t)fx * (65536 - fy)) >> 16);
  w[2] = (uint32_t)(((uint64_t)(65536 - fx) * fy) >> 16);
  w[3] = 65536 - w[0] - w[1] - w[2];
}

// Source index and 16-bit fraction along one axis of a bilinear lookup.
struct Tap
{
  int i0, i1;
  uint32_t f;  // weight of i1, 0-65536
};

}  // namespace

void RAS_BlitScaled(RAS_IBitmap* dest, RAS_IBitmap* src, int dstx, int dsty, int dstw, int dsth, int srcx, int srcy,
                    int srcw, int srch, float alpha, int mode)
{
  if (!dest || !src || !dest->getBits() || !src->getBits() || dstw <= 0 || dsth <= 0 || srcw <= 0 || srch <= 0) return;
  Combiner c;
  if (!ras_detail::SelectCombiner(alpha, mode & ~RAS_BLIT_FILTER_BILINEAR, &c)) return;
  const bool bilinear = (mode & RAS_BLIT_FILTER_BILINEAR) != 0;

  // Samples stay inside the part of the source rectangle that exists.
  const long long sx0 = std::max(srcx, 0), sy0 = std::max(srcy, 0);
  const long long sx1 = std::min<long long>((long long)srcx + srcw, src->getWidth());
  const long long sy1 = std::min<long long>((long long)srcy + srch, src->getHeight());
  if (sx0 >= sx1 || sy0 >= sy1) return;
  const long long i0 = std::max<long long>(0, -(long long)dstx);
  const long long i1 = std::min<long long>(dstw, (long long)dest->getWidth() - dstx);
  const long long j0 = std::max<long long>(0, -(long long)dsty);
  const long long j1 = std::min<long long>(dsth, (long long)dest->getHeight() - dsty);
  if (i0 >= i1 || j0 >= j1) return;

  const double kx = (double)srcw / dstw, ky = (double)srch / dsth;
  auto tapFor = [bilinear](double u, long long lo, long long hi)
  {
    // u is the continuous source coordinate of a destination pixel's centre.
    Tap t;
    if (!bilinear)
    {
      const double n = std::floor(u);
      t.i0 = t.i1 = (int)std::min<double>(std::max<double>(n, (double)lo), (double)(hi - 1));
      t.f = 0;
      return t;
    }
    const double v = u - 0.5, n = std::floor(v);
    const double a = std::min<double>(std::max<double>(n, (double)lo), (double)(hi - 1));
    const double b = std::min<double>(std::max<double>(n + 1.0, (double)lo), (double)(hi - 1));
    t.i0 = (int)a;
    t.i1 = (int)b;
    t.f = (uint32_t)((v - n) * 65536.0 + 0.5);
    if (t.f > 65536) t.f = 65536;
    return t;
  };

  const int n = (int)(i1 - i0);
  std::vector<Tap> cols((size_t)n);
  for (int k = 0; k < n; ++k) cols[(size_t)k] = tapFor(srcx + ((double)(i0 + k) + 0.5) * kx, sx0, sx1);
  std::vector<RAS_Pixel> row((size_t)n);

  for (long long j = j0; j < j1; ++j)
  {
    const Tap ty = tapFor(srcy + ((double)j + 0.5) * ky, sy0, sy1);
    const RAS_Pixel* r0 = RAS_RowPtr(src, ty.i0);
    const RAS_Pixel* r1 = RAS_RowPtr(src, ty.i1);
    if (!bilinear)
    {
      for (int k = 0; k < n; ++k) row[(size_t)k] = r0[cols[(size_t)k].i0];
    }
    else
    {
      for (int k = 0; k < n; ++k)
      {
        const Tap& tx = cols[(size_t)k];
        const RAS_Pixel taps[4] = {r0[tx.i0], r0[tx.i1], r1[tx.i0], r1[tx.i1]};
        // Weights in 16 bits each; their product is scaled back to 0-65536.
        uint32_t w[4];
        bilinearWeights(tx.f, ty.f, w);
        row[(size_t)k] = mix(taps, w, 4);
      }
    }
    c.row(RAS_RowPtr(dest, (int)(dsty + j)) + dstx + i0, row.data(), n, c);
  }
}

void RAS_RotateBlit(RAS_IBitmap* dest, RAS_IBitmap* src, int dstx, int dsty, int dstw, int dsth, double angle,
                    bool clipToSource, float alpha, int mode, double centerX, double centerY)
{
  if (!dest || !src || !dest->getBits() || !src->getBits() || !std::isfinite(angle) || !std::isfinite(centerX) ||
      !std::isfinite(centerY))
    return;
  Combiner c;
  if (!ras_detail::SelectCombiner(alpha, mode & ~RAS_BLIT_FILTER_BILINEAR, &c)) return;
  const bool bilinear = (mode & RAS_BLIT_FILTER_BILINEAR) != 0;
  const int sw = src->getWidth(), sh = src->getHeight();
  if (sw <= 0 || sh <= 0 || dstw <= 0 || dsth <= 0) return;

  const double cs = std::cos(angle), sn = std::sin(angle);
  const double pdx = dstx + dstw * 0.5 + centerX, pdy = dsty + dsth * 0.5 + centerY;
  const double psx = sw * 0.5 + centerX, psy = sh * 0.5 + centerY;

  // The region to visit: the box, or the rotated source's bounding box.
  double x0, y0, x1, y1;
  if (clipToSource)
  {
    x0 = dstx;
    y0 = dsty;
    x1 = (double)dstx + dstw - 1.0;
    y1 = (double)dsty + dsth - 1.0;
  }
  else
  {
    x0 = y0 = 1e300;
    x1 = y1 = -1e300;
    const double corners[4][2] = {{0, 0}, {(double)sw, 0}, {0, (double)sh}, {(double)sw, (double)sh}};
    for (const auto& k : corners)
    {
      const double ux = k[0] - psx, uy = k[1] - psy;
      const double X = pdx + cs * ux - sn * uy, Y = pdy + sn * ux + cs * uy;
      x0 = std::min(x0, X);
      x1 = std::max(x1, X);
      y0 = std::min(y0, Y);
      y1 = std::max(y1, Y);
    }
    x0 = std::floor(x0) - 1.0;
    y0 = std::floor(y0) - 1.0;
  }
  long long cx0, cx1, cy0, cy1;
  if (!Painter::clipRange(x0, x1, dest->getWidth(), &cx0, &cx1)) return;
  if (!Painter::clipRange(y0, y1, dest->getHeight(), &cy0, &cy1)) return;

  const int n = (int)(cx1 - cx0 + 1);
  std::vector<RAS_Pixel> row((size_t)n);
  std::vector<uint16_t> cov((size_t)n);
  for (long long y = cy0; y <= cy1; ++y)
  {
    // Source position of this row's first pixel centre; each step right adds (cos, -sin).
    const double dx = (double)cx0 + 0.5 - pdx, dy = (double)y + 0.5 - pdy;
    double u = psx + cs * dx + sn * dy;
    double v = psy - sn * dx + cs * dy;
    bool any = false;
    for (int k = 0; k < n; ++k, u += cs, v -= sn)
    {
      cov[(size_t)k] = 0;
      if (!bilinear)
      {
        if (u < 0.0 || v < 0.0 || u >= sw || v >= sh) continue;
        row[(size_t)k] = RAS_RowPtr(src, (int)v)[(int)u];
        cov[(size_t)k] = 256;
        any = true;
        continue;
      }
      const double bu = u - 0.5, bv = v - 0.5;
      if (bu <= -1.0 || bv <= -1.0 || bu >= sw || bv >= sh) continue;
      const double fu = std::floor(bu), fv = std::floor(bv);
      const int iu = (int)fu, iv = (int)fv;
      const uint32_t fx = (uint32_t)((bu - fu) * 65536.0), fy = (uint32_t)((bv - fv) * 65536.0);
      uint32_t w[4];
      bilinearWeights(fx, fy, w);
      RAS_Pixel taps[4] = {0, 0, 0, 0};
      const bool inU0 = iu >= 0, inU1 = iu + 1 < sw, inV0 = iv >= 0, inV1 = iv + 1 < sh;
      if (inV0)
      {
        const RAS_Pixel* r = RAS_RowPtr(src, iv);
        if (inU0) taps[0] = r[iu];
        if (inU1) taps[1] = r[iu + 1];
      }
      if (inV1)
      {
        const RAS_Pixel* r = RAS_RowPtr(src, iv + 1);
        if (inU0) taps[2] = r[iu];
        if (inU1) taps[3] = r[iu + 1];
      }
      if (!(inV0 && inU0)) w[0] = 0;
      if (!(inV0 && inU1)) w[1] = 0;
      if (!(inV1 && inU0)) w[2] = 0;
      if (!(inV1 && inU1)) w[3] = 0;
      const uint32_t inside = w[0] + w[1] + w[2] + w[3];
      if (!inside) continue;
      row[(size_t)k] = mix(taps, w, 4);
      cov[(size_t)k] = (uint16_t)((inside + 128) >> 8);
      any = true;
    }
    if (any) c.coverage(RAS_RowPtr(dest, (int)y) + cx0, row.data(), cov.data(), n, c);
  }
}
