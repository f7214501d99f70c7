/*
 * Heap and system bitmaps keep their pixels in malloc'd blocks with a slack tail, and each resize
 * reuses the block when the new size fits. When memory or the int byte count runs out, the bitmap
 * drops to 0 x 0. The heap bitmap aligns rows with a power-of-two mask. The system bitmap rounds
 * its span to 4 pixels and owns its block through a RAS_SysDC, which releaseDC frees.
 */
#include "framework/raster/RAS_Bitmap.h"

#include <climits>
#include <cstdlib>
#include <new>

namespace
{

// Slack after every pixel buffer, so row loops may read a little past the end.
const long long kSlackBytes = 63;

// Rounds width up to a multiple of mask + 1: width 10 with mask 3 gives 12, and mask 0 leaves it
// unchanged.
long long alignedSpan(long long width, int mask)
{
  return (width + mask) & ~(long long)mask;
}

}  // namespace

RAS_MemBitmap::RAS_MemBitmap(int w, int h, unsigned int linealign)
{
  if (linealign >= 2)
  {
    // Keeps only the lowest set bit, so 12 gives 4 and 16 gives 16. With linealign 0 or 1 the mask
    // stays 0 and rows are packed.
    unsigned int lowest = linealign & (~linealign + 1u);
    // Rows are aligned to at most 16 pixels; anything wider would only waste memory.
    if (lowest > 16) lowest = 16;
    mLineAlignMask = (int)lowest - 1;
  }
  if (w >= 1 && h >= 1) resize(w, h);
}

RAS_MemBitmap::~RAS_MemBitmap()
{
  std::free(mBits);
}

int RAS_MemBitmap::getRowSpan()
{
  return (int)alignedSpan(mWidth, mLineAlignMask);
}

bool RAS_MemBitmap::resize(int w, int h)
{
  if (w == mWidth && h == mHeight) return false;
  mWidth = w;
  mHeight = h;
  if (w < 1 || h < 1)
  {
    std::free(mBits);
    mBits = nullptr;
    mWidth = mHeight = mAllocated = 0;
    return true;
  }

  // The byte count is held in an int: sizes beyond that count as failed allocations.
  const long long span = alignedSpan(w, mLineAlignMask);
  // Checked by division so the product cannot overflow: span * h * 4 plus the slack must stay
  // within INT_MAX.
  const bool fits = span <= ((long long)INT_MAX - kSlackBytes) / 4 / h;
  const long long need = fits ? span * h * 4 : 0;
  if (mBits && fits && mAllocated >= need) return true;

  if (mBits)
  {
    // Reserves 25 % headroom: a need of 4000 bytes takes 5000, so a later request up to 5000 takes
    // the early return above.
    const long long grown = need + need / 4;
    void* p = nullptr;
    if (fits && grown <= (long long)INT_MAX - kSlackBytes) p = std::realloc(mBits, (size_t)(grown + kSlackBytes));
    if (p)
    {
      mBits = (RAS_Pixel*)p;
      mAllocated = (int)grown;
      return true;
    }
    std::free(mBits);
    mBits = nullptr;
    mAllocated = 0;
  }

  void* p = fits ? std::malloc((size_t)(need + kSlackBytes)) : nullptr;
  if (p)
  {
    mBits = (RAS_Pixel*)p;
    mAllocated = (int)need;
  }
  else
  {
    mWidth = mHeight = 0;
  }
  return true;
}

RAS_SysBitmap::RAS_SysBitmap(int w, int h)
{
  if (w >= 1 && h >= 1) resize(w, h);
}

RAS_SysBitmap::~RAS_SysBitmap()
{
  releaseDC();
}

void RAS_SysBitmap::releaseDC()
{
  if (mDC)
  {
    std::free(mDC->bits);
    delete mDC;
  }
  mDC = nullptr;
  mBits = nullptr;
}

bool RAS_SysBitmap::resize(int w, int h)
{
  // A negative size means no pixels, like zero.
  if (w < 0) w = 0;
  if (h < 0) h = 0;
  if (w == mWidth && h == mHeight) return false;
  // A size inside the context's span and height changes only the visible size, keeping the row
  // span and the pixels.
  if (mDC && w <= mAllocSpan && h <= mAllocHeight)
  {
    mWidth = w;
    mHeight = h;
    return true;
  }

  releaseDC();
  mWidth = mHeight = 0;
  // Rounds the width up to a multiple of 4 (10 becomes 12); a span beyond INT_MAX becomes 0 and
  // takes the empty branch.
  const long long span = ((long long)w + 3) & ~3LL;
  mAllocSpan = span > INT_MAX ? 0 : (int)span;
  mAllocHeight = h;
  if (h < 1 || mAllocSpan < 1)
  {
    mAllocSpan = mAllocHeight = 0;
    return false;
  }

  void* p = span <= (long long)INT_MAX / 4 / h ? std::calloc((size_t)(span * h * 4 + kSlackBytes), 1) : nullptr;
  if (!p)
  {
    mAllocSpan = mAllocHeight = 0;
    return true;
  }
  mDC = new (std::nothrow) RAS_SysDC{(RAS_Pixel*)p, mAllocSpan, mAllocHeight, mAllocSpan};
  if (!mDC)
  {
    std::free(p);
    mAllocSpan = mAllocHeight = 0;
    return true;
  }
  mBits = mDC->bits;
  mWidth = w;
  mHeight = h;
  return true;
}
