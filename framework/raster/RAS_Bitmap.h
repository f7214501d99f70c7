#pragma once
// Bitmaps in the editor's pixel format: the abstract interface, a heap bitmap
// and the "system" bitmap the window backends present.

#include "framework/raster/RAS_Types.h"

// The drawing context of a system bitmap. On Linux there is no native
// context: it is a plain memory surface the backends copy to the screen.
struct RAS_SysDC
{
  RAS_Pixel* bits;
  int width;  // allocated size, in pixels
  int height;
  int rowSpan;  // pixels from one row to the next
};

class RAS_IBitmap
{
public:
  virtual ~RAS_IBitmap() {}
  virtual RAS_Pixel* getBits() = 0;
  virtual int getWidth() = 0;
  virtual int getHeight() = 0;
  virtual int getRowSpan() = 0;
  virtual bool isFlipped() { return false; }
  // False when the bitmap already had this size; true otherwise, even when the
  // memory could not be had (the bitmap is then 0 x 0).
  virtual bool resize(int w, int h) = 0;
  virtual RAS_SysDC* getDC() { return nullptr; }
  virtual int Extended(int id, void* data)
  {
    (void)id;
    (void)data;
    return 0;
  }
};

// A bitmap in heap memory. Rows start on multiples of the line alignment (in
// pixels); shrinking or regrowing within the 25 % headroom of the last growth
// neither allocates nor moves the pixels.
class RAS_MemBitmap : public RAS_IBitmap
{
public:
  explicit RAS_MemBitmap(int w = 0, int h = 0, unsigned int linealign = 4);
  ~RAS_MemBitmap() override;
  RAS_MemBitmap(const RAS_MemBitmap&) = delete;
  RAS_MemBitmap& operator=(const RAS_MemBitmap&) = delete;

  RAS_Pixel* getBits() override { return mBits; }
  int getWidth() override { return mWidth; }
  int getHeight() override { return mHeight; }
  int getRowSpan() override;
  bool resize(int w, int h) override;

  // Bytes held for the pixels (without the slack after them).
  int getAllocatedBytes() const { return mAllocated; }

private:
  RAS_Pixel* mBits = nullptr;
  int mWidth = 0;
  int mHeight = 0;
  int mAllocated = 0;
  int mLineAlignMask = 0;
};

// A bitmap whose pixels live in a system drawing context. Its row span is
// the width rounded up to a multiple of 4 when the context was made; a
// resize that fits inside the context keeps it (and its pixels).
class RAS_SysBitmap : public RAS_IBitmap
{
public:
  explicit RAS_SysBitmap(int w = 0, int h = 0);
  ~RAS_SysBitmap() override;
  RAS_SysBitmap(const RAS_SysBitmap&) = delete;
  RAS_SysBitmap& operator=(const RAS_SysBitmap&) = delete;

  RAS_Pixel* getBits() override { return mBits; }
  int getWidth() override { return mWidth; }
  int getHeight() override { return mHeight; }
  int getRowSpan() override { return mAllocSpan; }
  bool resize(int w, int h) override;
  RAS_SysDC* getDC() override { return mDC; }

private:
  void releaseDC();

  int mWidth = 0;
  int mHeight = 0;
  RAS_SysDC* mDC = nullptr;
  RAS_Pixel* mBits = nullptr;
  int mAllocSpan = 0;
  int mAllocHeight = 0;
};

// Start of row y (counted from the top of the picture) of a bitmap with pixels.
inline RAS_Pixel* RAS_RowPtr(RAS_IBitmap* bmp, int y)
{
  const int row = bmp->isFlipped() ? bmp->getHeight() - 1 - y : y;
  return bmp->getBits() + (long long)row * bmp->getRowSpan();
}
