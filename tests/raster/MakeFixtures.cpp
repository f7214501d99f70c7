// Writes the PNG fixtures of FixturePattern.h with libpng's low-level writer,
// sample by sample, so every colour type and depth is stored as itself:
//   raster_make_fixtures <output dir>
// The files are checked in (tests/raster/data and the fuzz seed corpus).

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/raster/FixturePattern.h"

using namespace fixtures;

namespace
{

// Appends one sample to a PNG row. 16-bit samples go high byte first and 8-bit ones as one byte;
// smaller depths are packed from the most significant bit, with bitPos counting the bits used so
// far. Example at depth 2: bitPos 0 starts a new zero byte and shifts the value left by 6, bitPos
// 2 by 4. A row of 7 samples at depth 1, 2 or 4 ends with zero padding bits in its last byte.
void putSample(std::vector<unsigned char>& row, int& bitPos, int value, int depth)
{
  if (depth == 16)
  {
    row.push_back((unsigned char)(value >> 8));
    row.push_back((unsigned char)value);
    return;
  }
  if (depth == 8)
  {
    row.push_back((unsigned char)value);
    return;
  }
  if (bitPos % 8 == 0) row.push_back(0);
  row.back() |= (unsigned char)(value << (8 - depth - bitPos % 8));
  bitPos += depth;
}

// Returns false if the file cannot be opened, libpng reports an error or closing fails; libpng
// errors jump back to the setjmp, which frees the structs and closes the file.
bool write(const Fixture& f, const std::string& path)
{
  FILE* fp = std::fopen(path.c_str(), "wb");
  if (!fp) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png)))
  {
    png_destroy_write_struct(&png, &info);
    std::fclose(fp);
    return false;
  }
  png_init_io(png, fp);
  const int colorType = f.type == kGrey        ? PNG_COLOR_TYPE_GRAY
                        : f.type == kGreyAlpha ? PNG_COLOR_TYPE_GRAY_ALPHA
                        : f.type == kRGB       ? PNG_COLOR_TYPE_RGB
                        : f.type == kRGBA      ? PNG_COLOR_TYPE_RGB_ALPHA
                                               : PNG_COLOR_TYPE_PALETTE;
  png_set_IHDR(png, info, kWidth, kHeight, f.depth, colorType, f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The palette has paletteSize entries from paletteColor; with trns set, only the first
  // paletteTransCount entries get an alpha, which leaves the rest opaque.
  if (f.type == kPalette)
  {
    std::vector<png_color> pal((size_t)paletteSize(f.depth));
    for (int i = 0; i < (int)pal.size(); ++i)
    {
      int r, g, b;
      paletteColor(i, &r, &g, &b);
      pal[(size_t)i] = {(png_byte)r, (png_byte)g, (png_byte)b};
    }
    png_set_PLTE(png, info, pal.data(), (int)pal.size());
    if (f.trns)
    {
      std::vector<png_byte> t((size_t)paletteTransCount(f.depth));
      for (int i = 0; i < (int)t.size(); ++i) t[(size_t)i] = (png_byte)paletteAlpha(i);
      png_set_tRNS(png, info, t.data(), (int)t.size(), nullptr);
    }
  }
  else if (f.trns)
  {
    png_color_16 c = {};
    // At depth 16 a value v is stored as v * 257, e.g. 10 becomes 2570 (0x0A0A); other depths
    // store it as is.
    const int scale = f.depth == 16 ? 257 : 1;
    if (f.type == kGrey)
    {
      c.gray = (png_uint_16)(transGrey(f.depth) * scale);
    }
    else
    {
      int r, g, b;
      transRGB(&r, &g, &b);
      c.red = (png_uint_16)(r * scale);
      c.green = (png_uint_16)(g * scale);
      c.blue = (png_uint_16)(b * scale);
    }
    png_set_tRNS(png, info, nullptr, 0, &c);
  }
  png_write_info(png, info);

  // rows owns the bytes and ptrs points into them; each row is complete before its data() is
  // taken, since a later push_back could move its storage.
  std::vector<std::vector<unsigned char>> rows(kHeight);
  std::vector<png_bytep> ptrs(kHeight);
  for (int y = 0; y < kHeight; ++y)
  {
    std::vector<unsigned char>& row = rows[(size_t)y];
    int bitPos = 0;
    for (int x = 0; x < kWidth; ++x)
    {
      const int lo = lowByte(x, y);
      // At depth 16 each 8-bit value becomes the high byte and lowByte the low byte, which a
      // decoder stripping to 8 bits must drop; at 8 bits the value is written unchanged.
      auto sample = [&](int v8) { putSample(row, bitPos, f.depth == 16 ? (v8 << 8 | lo) : v8, f.depth); };
      switch (f.type)
      {
        case kGrey:
          // Only grey and palette fixtures go below 8 bits, so grey is computed at the fixture's
          // depth, or at 8 for the high byte of 16-bit samples.
          putSample(row, bitPos, f.depth == 16 ? (grey(x, y, 8) << 8 | lo) : grey(x, y, f.depth), f.depth);
          break;
        case kGreyAlpha:
          sample(grey(x, y, 8));
          sample(alpha(x, y));
          break;
        case kRGB:
        case kRGBA:
          sample(red(x, y));
          sample(green(x, y));
          sample(blue(x, y));
          if (f.type == kRGBA) sample(alpha(x, y));
          break;
        case kPalette:
          // The palette index is packed at the fixture's depth, like low-depth grey.
          putSample(row, bitPos, paletteIndex(x, y, f.depth), f.depth);
          break;
      }
    }
    ptrs[(size_t)y] = row.data();
  }
  // png_write_image writes the Adam7 passes itself, so interlaced fixtures are given the same
  // whole rows as plain ones.
  png_write_image(png, ptrs.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(fp) == 0;
}

}  // namespace

// Exit code 2 for a wrong argument count, 1 at the first fixture that fails (those after it are
// not written), 0 once all are written.
int main(int argc, char** argv)
{
  if (argc != 2)
  {
    std::fprintf(stderr, "usage: %s <output dir>\n", argv[0]);
    return 2;
  }
  for (const Fixture& f : all())
  {
    const std::string path = std::string(argv[1]) + "/" + f.name + ".png";
    if (!write(f, path))
    {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
