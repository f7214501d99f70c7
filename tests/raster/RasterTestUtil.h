#pragma once
// Small helpers shared by the raster tests.

#include <vector>

#include "framework/raster/RAS_Bitmap.h"

namespace rastertest
{

inline RAS_Pixel argb(int a, int r, int g, int b)
{
  return RAS_MakePixel(a, r, g, b);
}

inline RAS_Pixel& at(RAS_IBitmap& bmp, int x, int y)
{
  return RAS_RowPtr(&bmp, y)[x];
}

inline void fill(RAS_IBitmap& bmp, RAS_Pixel p)
{
  for (int y = 0; y < bmp.getHeight(); ++y)
    for (int x = 0; x < bmp.getWidth(); ++x) at(bmp, x, y) = p;
}

// A pixel that tells its own position: (255, x, y, 7).
inline RAS_Pixel tag(int x, int y)
{
  return argb(255, x, y, 7);
}

inline void fillTagged(RAS_IBitmap& bmp)
{
  for (int y = 0; y < bmp.getHeight(); ++y)
    for (int x = 0; x < bmp.getWidth(); ++x) at(bmp, x, y) = tag(x, y);
}

inline int countNot(RAS_IBitmap& bmp, RAS_Pixel p)
{
  int n = 0;
  for (int y = 0; y < bmp.getHeight(); ++y)
    for (int x = 0; x < bmp.getWidth(); ++x) n += at(bmp, x, y) != p;
  return n;
}

// A bitmap inside a larger buffer whose margins hold a sentinel: any write
// outside the picture shows in intact() without needing a sanitizer.
class GuardedBitmap : public RAS_IBitmap
{
public:
  static constexpr int kPad = 64;
  static constexpr RAS_Pixel kSentinel = 0xDEADBEEFu;
  GuardedBitmap(int w, int h) : mW(w), mH(h), mSpan(w + 2 * kPad), mBuf((size_t)(mSpan * (h + 2 * kPad)), kSentinel)
  {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) getBits()[y * mSpan + x] = 0;
  }
  RAS_Pixel* getBits() override { return mBuf.data() + kPad * mSpan + kPad; }
  int getWidth() override { return mW; }
  int getHeight() override { return mH; }
  int getRowSpan() override { return mSpan; }
  bool resize(int, int) override { return false; }
  bool intact()
  {
    for (int y = -kPad; y < mH + kPad; ++y)
      for (int x = -kPad; x < mSpan - kPad; ++x)
      {
        const bool inside = x >= 0 && x < mW && y >= 0 && y < mH;
        if (!inside && getBits()[y * mSpan + x] != kSentinel) return false;
      }
    return true;
  }

private:
  int mW, mH, mSpan;
  std::vector<RAS_Pixel> mBuf;
};

}  // namespace rastertest
