#pragma once
// The picture every PNG fixture holds, in each colour type, bit depth,
// interlacing and transparency PNG allows. The fixture writer stores samples
// from these formulas; the tests expect the A, R, G, B pixels they decode to.

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures
{

const int kWidth = 7;  // odd, so packed rows end mid-byte
const int kHeight = 5;

enum Type
{
  kGrey,
  kGreyAlpha,
  kRGB,
  kRGBA,
  kPalette
};

struct Fixture
{
  const char* name;
  Type type;
  int depth;
  bool interlaced;
  bool trns;
};

inline std::vector<Fixture> all()
{
  return {
      {"grey1", kGrey, 1, false, false},
      {"grey2", kGrey, 2, false, false},
      {"grey4", kGrey, 4, false, false},
      {"grey8", kGrey, 8, false, false},
      {"grey16", kGrey, 16, false, false},
      {"grey8_trns", kGrey, 8, false, true},
      {"grey1_trns", kGrey, 1, false, true},
      {"greyalpha8", kGreyAlpha, 8, false, false},
      {"greyalpha16", kGreyAlpha, 16, false, false},
      {"rgb8", kRGB, 8, false, false},
      {"rgb16", kRGB, 16, false, false},
      {"rgb8_trns", kRGB, 8, false, true},
      {"rgba8", kRGBA, 8, false, false},
      {"rgba16", kRGBA, 16, false, false},
      {"pal1", kPalette, 1, false, false},
      {"pal2", kPalette, 2, false, false},
      {"pal4", kPalette, 4, false, false},
      {"pal8", kPalette, 8, false, false},
      {"pal8_trns", kPalette, 8, false, true},
      {"pal2_trns", kPalette, 2, false, true},
      {"grey1_interlaced", kGrey, 1, true, false},
      {"rgba8_interlaced", kRGBA, 8, true, false},
      {"pal4_trns_interlaced", kPalette, 4, true, true},
      {"rgb16_interlaced", kRGB, 16, true, false},
  };
}

inline Fixture byName(const std::string& name)
{
  for (const Fixture& f : all())
    if (name == f.name) return f;
  return {"", kGrey, 0, false, false};
}

// Grey sample at the given depth (before any expansion).
inline int grey(int x, int y, int depth)
{
  const int v = x * 37 + y * 71 + 5;
  return depth >= 8 ? v & 255 : v % (1 << depth);
}
inline int red(int x, int y)
{
  return (x * 40 + y) & 255;
}
inline int green(int x, int y)
{
  return (y * 50 + x * 3) & 255;
}
inline int blue(int x, int y)
{
  return (x * y * 9 + 200) & 255;
}
// Covers 0 and 255 as well as values between.
inline int alpha(int x, int y)
{
  return (x * 36 + y * 64) > 255 ? 255 : x * 36 + y * 64;
}
// The low byte of 16-bit samples: stripping 16 to 8 bits must drop it.
inline int lowByte(int x, int y)
{
  return (x * 13 + y * 29) & 255;
}

// Palette: as many entries as the depth allows, at most 40.
inline int paletteSize(int depth)
{
  return depth >= 8 ? 40 : 1 << depth;
}
inline int paletteIndex(int x, int y, int depth)
{
  return (x + y * kWidth) % paletteSize(depth);
}
inline void paletteColor(int i, int* r, int* g, int* b)
{
  *r = (i * 6 + 10) & 255;
  *g = 255 - i * 5;
  *b = (i * 97) & 255;
}
// The transparency chunk covers only the first entries; the rest stay opaque.
inline int paletteTransCount(int depth)
{
  return depth >= 8 ? 10 : (depth == 1 ? 1 : 3);
}
inline int paletteAlpha(int i)
{
  return i * 28 & 255;
}

// Single transparent colour of the grey and RGB tRNS fixtures.
inline int transGrey(int depth)
{
  return grey(0, 0, depth);
}
inline void transRGB(int* r, int* g, int* b)
{
  *r = red(2, 1);
  *g = green(2, 1);
  *b = blue(2, 1);
}

inline int expand(int v, int depth)
{
  return depth >= 8 ? v : v * 255 / ((1 << depth) - 1);
}

// The decoded pixel, bytes A, R, G, B as one little-endian word.
inline uint32_t expected(const Fixture& f, int x, int y)
{
  int a = 255, r = 0, g = 0, b = 0;
  switch (f.type)
  {
    case kGrey:
    case kGreyAlpha:
    {
      const int v = grey(x, y, f.depth);
      r = g = b = expand(v, f.depth);
      if (f.type == kGreyAlpha) a = alpha(x, y);
      if (f.trns && v == transGrey(f.depth)) a = 0;
      break;
    }
    case kRGB:
    case kRGBA:
    {
      r = red(x, y);
      g = green(x, y);
      b = blue(x, y);
      if (f.type == kRGBA) a = alpha(x, y);
      int tr, tg, tb;
      transRGB(&tr, &tg, &tb);
      if (f.trns && r == tr && g == tg && b == tb) a = 0;
      break;
    }
    case kPalette:
    {
      const int i = paletteIndex(x, y, f.depth);
      paletteColor(i, &r, &g, &b);
      if (f.trns && i < paletteTransCount(f.depth)) a = paletteAlpha(i);
      break;
    }
  }
  return (uint32_t)a | (uint32_t)r << 8 | (uint32_t)g << 16 | (uint32_t)b << 24;
}

}  // namespace fixtures
