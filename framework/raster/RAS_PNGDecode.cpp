/*
 * Decodes PNG data from a FILE or a memory buffer into a bitmap through libpng, always giving four
 * bytes per pixel in A, R, G, B order. RAS_LoadPNG and RAS_LoadPNGFromMemory only set up the
 * source, and decode does the work. libpng errors long-jump back into decode through onError for
 * cleanup.
 */
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/raster/RAS_PNG.h"

namespace
{

struct MemoryReader
{
  const unsigned char* data;
  size_t size;
  size_t pos;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t len)
{
  MemoryReader* r = (MemoryReader*)png_get_io_ptr(png);
  // Written as size - pos so it cannot wrap, since pos never exceeds size. png_error does not
  // return, so a short buffer never reaches the copy.
  if (len > r->size - r->pos) png_error(png, "truncated");
  std::memcpy(out, r->data + r->pos, len);
  r->pos += len;
}

// libpng reports through these; the library never prints.
void onError(png_structp png, png_const_charp)
{
  png_longjmp(png, 1);
}
void onWarning(png_structp, png_const_charp) {}

// Decodes from a FILE (file != null) or from memory. Everything that must be
// released after a libpng error lives in volatile locals: the long jump skips
// destructors, so no C++ object with one may be alive between setjmp and the end.
RAS_IBitmap* decode(FILE* file, MemoryReader* mem, RAS_IBitmap* bmp)
{
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
  if (!png) return nullptr;
  png_infop info = png_create_info_struct(png);
  if (!info)
  {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return nullptr;
  }

  RAS_IBitmap* volatile created = nullptr;
  png_bytep* volatile rows = nullptr;
  // Every png_error lands here, including those raised below. Only a bitmap made here is deleted,
  // never the caller's.
  if (setjmp(png_jmpbuf(png)))
  {
    std::free(rows);
    delete created;
    png_destroy_read_struct(&png, &info, nullptr);
    return nullptr;
  }

  if (file)
    png_init_io(png, file);
  else
    png_set_read_fn(png, mem, readFromMemory);
  png_set_user_limits(png, RAS_PNG_MAX_DIMENSION, RAS_PNG_MAX_DIMENSION);
  png_read_info(png, info);

  png_uint_32 width = 0, height = 0;
  int depth = 0, colorType = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
  // Widened before multiplying so that two 16384-pixel sides cannot overflow. 8192 x 4096 is
  // exactly 1 << 25 and passes, while 8192 x 4097 fails.
  if ((unsigned long long)width * height > RAS_PNG_MAX_PIXELS) png_error(png, "too large");

  bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS))
  {
    png_set_tRNS_to_alpha(png);
    hasAlpha = true;
  }
  if (depth == 16) png_set_strip_16(png);
  if (depth < 8) png_set_packing(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  // Moves the alpha byte ahead of R, G, B, or puts an opaque 0xFF filler in front for images
  // without alpha.
  if (hasAlpha)
    png_set_swap_alpha(png);
  else
    png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
  png_set_interlace_handling(png);
  // Needed so that the row size below reflects the transforms.
  png_read_update_info(png, info);
  // Every transform above ends in four bytes per pixel; refuse anything else
  // rather than write past the rows.
  if (png_get_rowbytes(png, info) != (png_size_t)width * 4) png_error(png, "unexpected layout");

  RAS_IBitmap* target = bmp;
  if (target)
  {
    target->resize((int)width, (int)height);
  }
  else
  {
    created = new (std::nothrow) RAS_MemBitmap((int)width, (int)height, 4);
    if (!created) png_error(png, "out of memory");
    target = created;
  }
  if (target->getWidth() != (int)width || target->getHeight() != (int)height || !target->getBits())
    png_error(png, "no memory for the image");

  rows = (png_bytep*)std::malloc(sizeof(png_bytep) * height);
  if (!rows) png_error(png, "out of memory");
  // The rows point straight into the bitmap, so libpng decodes in place with no copy.
  for (png_uint_32 i = 0; i < height; ++i) rows[i] = (png_bytep)RAS_RowPtr(target, (int)i);
  png_read_image(png, rows);

  std::free(rows);
  png_destroy_read_struct(&png, &info, nullptr);
  return target;
}

}  // namespace

RAS_IBitmap* RAS_LoadPNG(const char* filename, RAS_IBitmap* bmp)
{
  if (!filename) return nullptr;
  FILE* f = std::fopen(filename, "rb");
  if (!f) return nullptr;
  RAS_IBitmap* result = decode(f, nullptr, bmp);
  // Closed whatever decode returns, including after an error.
  std::fclose(f);
  return result;
}

RAS_IBitmap* RAS_LoadPNGFromMemory(const void* data, size_t size, RAS_IBitmap* bmp)
{
  // A zero size is accepted. The first read then fails as truncated and gives null.
  if (!data) return nullptr;
  MemoryReader reader = {(const unsigned char*)data, size, 0};
  return decode(nullptr, &reader, bmp);
}
