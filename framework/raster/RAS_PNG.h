#pragma once
// PNG decoding into bitmaps (from files, memory and the plug-in's compiled-in
// resources) and PNG encoding of bitmaps.

#include <cstddef>
#include <vector>

#include "framework/raster/RAS_Bitmap.h"
#include "framework/raster/RAS_Resources.h"

// Largest image the decoders accept: far beyond any editor artwork, small
// enough that a forged header cannot make us reserve gigabytes.
enum
{
  RAS_PNG_MAX_DIMENSION = 16384,
  RAS_PNG_MAX_PIXELS = 1 << 25
};

// Decodes into bmp (resized to the image) or, when bmp is null, into a new
// RAS_MemBitmap with line alignment 4 that the caller owns. Every image comes
// out as opaque-or-alpha A, R, G, B pixels whatever its colour type and depth.
// Null on any failure; a bitmap passed in may then have been resized.
RAS_IBitmap* RAS_LoadPNG(const char* filename, RAS_IBitmap* bmp);
RAS_IBitmap* RAS_LoadPNGFromMemory(const void* data, size_t size, RAS_IBitmap* bmp);

// Looks name up among the resources compiled into this module (see
// RAS_Resources.h) and decodes it. Names longer than 400 characters give null.
RAS_IBitmap* RAS_LoadPNGFromNamedResource(const char* name, RAS_IBitmap* bmp);
// The same in an explicit table.
RAS_IBitmap* RAS_LoadPNGFromNamedResource(const RAS_ResourceTable* table, const char* name, RAS_IBitmap* bmp);

// Encodes the bitmap as 8-bit RGBA (or RGB when withAlpha is false). False when
// the bitmap is empty or the data cannot be written; a partly written file is removed.
bool RAS_SavePNG(const char* filename, RAS_IBitmap* bmp, bool withAlpha = true);
bool RAS_EncodePNG(RAS_IBitmap* bmp, std::vector<unsigned char>* out, bool withAlpha = true);

// The library's list of image loaders, with the PNG loader registered first.
// A loader's load function decodes filename into bmp (a new bitmap when null);
// with checkName set it declines (null) names it does not recognise.
struct RAS_ImageLoader
{
  const char* typeText;  // e.g. "PNG files (*.PNG)"
  RAS_IBitmap* (*load)(const char* filename, int checkName, RAS_IBitmap* bmp);
};
int RAS_GetImageLoaderCount();
const RAS_ImageLoader* RAS_GetImageLoader(int index);
// Adds a loader (the pointer must stay valid); false when it is already listed.
bool RAS_RegisterImageLoader(const RAS_ImageLoader* loader);
// Tries every loader whose name check accepts filename, in list order.
RAS_IBitmap* RAS_LoadImage(const char* filename, RAS_IBitmap* bmp);
