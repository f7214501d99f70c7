#pragma once
// Small helpers shared by the raster tests.

#include "framework/raster/RAS_Bitmap.h"

namespace rastertest {

inline RAS_Pixel argb(int a, int r, int g, int b) { return RAS_MakePixel(a, r, g, b); }

inline RAS_Pixel& at(RAS_IBitmap& bmp, int x, int y) { return RAS_RowPtr(&bmp, y)[x]; }

inline void fill(RAS_IBitmap& bmp, RAS_Pixel p)
{
  for (int y = 0; y < bmp.getHeight(); ++y)
    for (int x = 0; x < bmp.getWidth(); ++x) at(bmp, x, y) = p;
}

// A pixel that tells its own position: (255, x, y, 7).
inline RAS_Pixel tag(int x, int y) { return argb(255, x, y, 7); }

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

}  // namespace rastertest
