/*
 * Encodes a bitmap as 8-bit PNG through libpng, either to a FILE or appended to a byte vector.
 * RAS_EncodePNG and RAS_SavePNG set up the destination and call encode. libpng errors long-jump
 * back into encode through onError, which frees the row table and the libpng structures.
 */
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "framework/raster/RAS_PNG.h"

namespace
{

void onError(png_structp png, png_const_charp)
{
  png_longjmp(png, 1);
}
void onWarning(png_structp, png_const_charp) {}

void writeToVector(png_structp png, png_bytep data, png_size_t len)
{
  std::vector<unsigned char>* out = (std::vector<unsigned char>*)png_get_io_ptr(png);
  bool ok = true;
  try
  {
    // A failed allocation throws here. It is caught and turned into a libpng error, so no
    // exception unwinds through libpng's C code.
    out->insert(out->end(), data, data + len);
  }
  catch (...)
  {
    ok = false;
  }
  // Outside the handler: the long jump must not cross a live exception.
  if (!ok) png_error(png, "out of memory");
}

void flushNothing(png_structp) {}

// Rows are handed to libpng straight from the bitmap: A, R, G, B become
// R, G, B, A by swapping the alpha, or R, G, B by dropping the leading filler.
bool encode(RAS_IBitmap* bmp, FILE* file, std::vector<unsigned char>* out, bool withAlpha)
{
  const int w = bmp->getWidth(), h = bmp->getHeight();
  // Fails before any libpng setup.
  if (w < 1 || h < 1 || !bmp->getBits()) return false;

  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info)
  {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  png_bytep* volatile rows = nullptr;
  if (setjmp(png_jmpbuf(png)))
  {
    std::free(rows);
    png_destroy_write_struct(&png, &info);
    return false;
  }

  if (file)
    png_init_io(png, file);
  else
    png_set_write_fn(png, out, writeToVector, flushNothing);
  png_set_IHDR(png, info, (png_uint_32)w, (png_uint_32)h, 8, withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Transforms set after png_write_info apply to the rows written next. FILLER_BEFORE drops the
  // leading byte of each pixel.
  if (withAlpha)
    png_set_swap_alpha(png);
  else
    png_set_filler(png, 0, PNG_FILLER_BEFORE);

  rows = (png_bytep*)std::malloc(sizeof(png_bytep) * (size_t)h);
  if (!rows) png_error(png, "out of memory");
  // libpng reads the bitmap's own rows, so no copy of the image is made.
  for (int y = 0; y < h; ++y) rows[y] = (png_bytep)RAS_RowPtr(bmp, y);
  png_write_image(png, rows);
  png_write_end(png, nullptr);

  std::free(rows);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool RAS_EncodePNG(RAS_IBitmap* bmp, std::vector<unsigned char>* out, bool withAlpha)
{
  if (!bmp || !out) return false;
  // Cleared first, so the vector holds only this image's bytes. After a failure it may still hold
  // the part written before the error.
  out->clear();
  return encode(bmp, nullptr, out, withAlpha);
}

bool RAS_SavePNG(const char* filename, RAS_IBitmap* bmp, bool withAlpha)
{
  if (!filename || !bmp) return false;
  FILE* f = std::fopen(filename, "wb");
  if (!f) return false;
  bool ok = encode(bmp, f, nullptr, withAlpha);
  // A failed close can lose buffered data, so it also counts as failure, and the file is removed.
  if (std::fclose(f) != 0) ok = false;
  if (!ok) std::remove(filename);
  return ok;
}
