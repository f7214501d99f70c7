/*
 * Blits clip the source rectangle against both bitmaps in 64-bit arithmetic, choose one combine
 * rule per call and pass each clipped row to it. The second overload turns position and size into
 * a saturated RECT for the first, and RAS_Copy resizes the destination before a full-weight copy.
 */
#include "framework/raster/RAS_Blit.h"

#include <algorithm>

#include "framework/raster/RAS_Combine.h"

void RAS_Blit(RAS_IBitmap* dest, RAS_IBitmap* src, int dstx, int dsty, const RECT* srcrect, float alpha, int mode)
{
  if (!dest || !src || alpha == 0.0f) return;

  const long long srcW = src->getWidth(), srcH = src->getHeight();
  const long long destW = dest->getWidth(), destH = dest->getHeight();
  // 64-bit arithmetic: coordinates near the int limits must clip, not wrap.
  long long sl = 0, st = 0, sr = srcW, sb = srcH;
  long long dx = dstx, dy = dsty;
  if (srcrect)
  {
    sl = srcrect->left;
    st = srcrect->top;
    sr = std::min<long long>(srcrect->right, srcW);
    sb = std::min<long long>(srcrect->bottom, srcH);
  }
  // A negative source edge shifts the destination by as much: left -5 with dstx 10 reads column 0
  // into column 15.
  if (sl < 0)
  {
    dx -= sl;
    sl = 0;
  }
  if (st < 0)
  {
    dy -= st;
    st = 0;
  }
  // A negative destination edge skips as many source pixels: dstx -3 starts 3 columns further into
  // the source, at dx 0.
  if (dx < 0)
  {
    sl -= dx;
    dx = 0;
  }
  if (dy < 0)
  {
    st -= dy;
    dy = 0;
  }
  const long long w = std::min(sr - sl, destW - dx);
  const long long h = std::min(sb - st, destH - dy);
  if (w <= 0 || h <= 0 || dx >= destW || dy >= destH) return;

  ras_detail::Combiner c;
  if (!ras_detail::SelectCombiner(alpha, mode, &c)) return;

  for (long long y = 0; y < h; ++y)
  {
    // RAS_RowPtr addresses flipped bitmaps from the bottom.
    RAS_Pixel* d = RAS_RowPtr(dest, (int)(dy + y)) + dx;
    const RAS_Pixel* s = RAS_RowPtr(src, (int)(st + y)) + sl;
    c.row(d, s, (int)w, c);
  }
}

void RAS_Blit(RAS_IBitmap* dest, RAS_IBitmap* src, int dstx, int dsty, int srcx, int srcy, int srcw, int srch,
              float alpha, int mode)
{
  // The far edges saturate rather than wrap when srcx + srcw overflows.
  const long long r = std::min<long long>((long long)srcx + srcw, 0x7FFFFFFF);
  const long long b = std::min<long long>((long long)srcy + srch, 0x7FFFFFFF);
  // The lower clamp keeps the narrowing cast in range when the sum falls below INT_MIN.
  const RECT rect = {srcx, srcy, (int)std::max<long long>(r, -0x7FFFFFFFLL - 1),
                     (int)std::max<long long>(b, -0x7FFFFFFFLL - 1)};
  RAS_Blit(dest, src, dstx, dsty, &rect, alpha, mode);
}

void RAS_Copy(RAS_IBitmap* dest, RAS_IBitmap* src)
{
  if (!dest || !src) return;
  // If the resize fails, dest is 0 x 0 and the blit clips to nothing.
  dest->resize(src->getWidth(), src->getHeight());
  RAS_Blit(dest, src, 0, 0, nullptr, 1.0f, RAS_BLIT_COPY);
}
