#pragma once
// Basic types of the raster library: the pixel word, the rectangle and the
// blit mode word shared by every drawing operation.

#include <cstdint>

// One pixel: bytes A, R, G, B in memory (A | R << 8 | G << 16 | B << 24 read as
// a little-endian word). Colours are not premultiplied by alpha.
typedef uint32_t RAS_Pixel;

inline RAS_Pixel RAS_MakePixel(int a, int r, int g, int b)
{
  return (RAS_Pixel)(a & 0xFF) | (RAS_Pixel)(r & 0xFF) << 8 | (RAS_Pixel)(g & 0xFF) << 16 | (RAS_Pixel)(b & 0xFF) << 24;
}
inline int RAS_PixelA(RAS_Pixel p)
{
  return (int)(p & 0xFF);
}
inline int RAS_PixelR(RAS_Pixel p)
{
  return (int)(p >> 8 & 0xFF);
}
inline int RAS_PixelG(RAS_Pixel p)
{
  return (int)(p >> 16 & 0xFF);
}
inline int RAS_PixelB(RAS_Pixel p)
{
  return (int)(p >> 24 & 0xFF);
}

// The rectangle the blits take (right and bottom exclusive). A platform layer
// that already declares RECT defines RAS_HAVE_RECT before including this.
#ifndef RAS_HAVE_RECT
#define RAS_HAVE_RECT
struct RECT
{
  int left, top, right, bottom;
};
#endif

// Blit mode word. Bits 0-7 choose how source and destination combine; bit 16
// makes the source's alpha channel a weight. A low byte whose bits 4-7 are all
// set is a channel copy (see RAS_BLIT_CHANNEL_COPY).
enum
{
  RAS_BLIT_COPY = 0,
  RAS_BLIT_ADD = 1,
  RAS_BLIT_COLORDODGE = 2,
  RAS_BLIT_MULTIPLY = 3,
  RAS_BLIT_OVERLAY = 4,
  RAS_BLIT_HSVADJ = 5,
  RAS_BLIT_MODE_MASK = 0xFF,
  // Only the scaled and rotated blits read this bit; RAS_Blit treats a mode
  // carrying it like any unknown combination (the plain-copy fast paths aside).
  RAS_BLIT_FILTER_BILINEAR = 0x100,
  RAS_BLIT_USE_SOURCE_ALPHA = 0x10000,
};

// Channel indices are byte offsets inside a pixel: 0 alpha, 1 red, 2 green, 3 blue.
enum
{
  RAS_CHANNEL_A = 0,
  RAS_CHANNEL_R = 1,
  RAS_CHANNEL_G = 2,
  RAS_CHANNEL_B = 3
};

// Mode word copying byte srcChannel of every source pixel into byte
// dstChannel of the destination pixel, leaving the other three bytes alone.
inline int RAS_BLIT_CHANNEL_COPY(int srcChannel, int dstChannel)
{
  return 0xF0 | (srcChannel & 3) | (dstChannel & 3) << 2;
}
