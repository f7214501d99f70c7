/*
 * Reads single pixels, writes pixels and filled rectangles through Painter's combine modes, and
 * sets one byte of every pixel in a rectangle directly.
 */
#include <algorithm>

#include "framework/raster/RAS_Draw.h"
#include "framework/raster/RAS_Painter.h"

using ras_detail::Painter;

RAS_Pixel RAS_GetPixel(RAS_IBitmap* bmp, int x, int y)
{
  // Outside the bitmap, or without pixel memory, the result is 0, which looks the same as a stored
  // zero pixel.
  if (!bmp || !bmp->getBits() || x < 0 || y < 0 || x >= bmp->getWidth() || y >= bmp->getHeight()) return 0;
  return RAS_RowPtr(bmp, y)[x];
}

void RAS_PutPixel(RAS_IBitmap* bmp, int x, int y, RAS_Pixel color, float alpha, int mode)
{
  Painter p(bmp, color, alpha, mode);
  if (p.ok()) p.plot(x, y);
}

void RAS_FillRect(RAS_IBitmap* bmp, int x, int y, int w, int h, RAS_Pixel color, float alpha, int mode)
{
  Painter p(bmp, color, alpha, mode);
  if (!p.ok() || w <= 0 || h <= 0) return;
  // Rows are clipped here in 64-bit arithmetic, so y + h cannot overflow. span clips the columns.
  const long long y0 = std::max<long long>(y, 0), y1 = std::min<long long>((long long)y + h, p.height());
  for (long long row = y0; row < y1; ++row) p.span(x, (long long)x + w, row);
}

void RAS_ClearChannel(RAS_IBitmap* bmp, int x, int y, int w, int h, int channel, int value)
{
  if (!bmp || !bmp->getBits() || w <= 0 || h <= 0) return;
  const long long x0 = std::max<long long>(x, 0), x1 = std::min<long long>((long long)x + w, bmp->getWidth());
  const long long y0 = std::max<long long>(y, 0), y1 = std::min<long long>((long long)y + h, bmp->getHeight());
  // This is the byte offset inside each four-byte pixel in memory, so channel 5 writes byte 1.
  // value keeps only its low 8 bits, so 300 writes 44. No combine mode applies.
  const int byte = channel & 3;
  for (long long row = y0; row < y1; ++row)
  {
    uint8_t* d = (uint8_t*)(RAS_RowPtr(bmp, (int)row) + x0);
    for (long long i = 0; i < x1 - x0; ++i) d[i * 4 + byte] = (uint8_t)value;
  }
}
