#pragma once
// Internal: writes one colour into a bitmap pixel by pixel or span by span,
// with the combine rule chosen once, clipping every write to the bitmap.

#include <cmath>

#include "framework/raster/RAS_Bitmap.h"
#include "framework/raster/RAS_Combine.h"

namespace ras_detail
{

class Painter
{
public:
  Painter(RAS_IBitmap* bmp, RAS_Pixel color, float alpha, int mode) : mBmp(bmp), mColor(color)
  {
    if (!bmp || !bmp->getBits()) return;
    mW = bmp->getWidth();
    mH = bmp->getHeight();
    mOk = mW > 0 && mH > 0 && SelectCombiner(alpha, mode, &mC);
  }

  bool ok() const { return mOk; }
  int width() const { return mW; }
  int height() const { return mH; }

  void plot(long long x, long long y)
  {
    if (x < 0 || y < 0 || x >= mW || y >= mH) return;
    mC.row(RAS_RowPtr(mBmp, (int)y) + x, &mColor, 1, mC);
  }

  // cov is the pixel's coverage, 0-256.
  void plot(long long x, long long y, int cov)
  {
    if (cov <= 0 || x < 0 || y < 0 || x >= mW || y >= mH) return;
    const uint16_t w = (uint16_t)(cov > 256 ? 256 : cov);
    mC.coverage(RAS_RowPtr(mBmp, (int)y) + x, &mColor, &w, 1, mC);
  }

  // Pixels x0 .. x1 - 1 of row y.
  void span(long long x0, long long x1, long long y)
  {
    if (y < 0 || y >= mH) return;
    if (x0 < 0) x0 = 0;
    if (x1 > mW) x1 = mW;
    RAS_Pixel* d = RAS_RowPtr(mBmp, (int)y);
    RAS_Pixel src[64];
    for (int i = 0; i < 64; ++i) src[i] = mColor;
    while (x0 < x1)
    {
      const int n = (int)(x1 - x0 < 64 ? x1 - x0 : 64);
      mC.row(d + x0, src, n, mC);
      x0 += n;
    }
  }

  // Coverage from a continuous value in pixels (1 = the whole pixel).
  static int coverage(double c) { return c <= 0.0 ? 0 : (c >= 1.0 ? 256 : (int)(c * 256.0 + 0.5)); }

  // The integer range [lo, hi] limited to [0, n - 1] in double precision
  // first, so huge coordinates never overflow the conversion.
  static bool clipRange(double lo, double hi, int n, long long* outLo, long long* outHi)
  {
    if (!(lo <= hi) || hi < 0.0 || lo > (double)n - 1.0) return false;  // also NaN
    *outLo = lo < 0.0 ? 0 : (long long)std::ceil(lo);
    *outHi = hi > (double)n - 1.0 ? n - 1 : (long long)std::floor(hi);
    return *outLo <= *outHi;
  }

private:
  RAS_IBitmap* mBmp;
  RAS_Pixel mColor;
  Combiner mC;
  int mW = 0, mH = 0;
  bool mOk = false;
};

}  // namespace ras_detail
