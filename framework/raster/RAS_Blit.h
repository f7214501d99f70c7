#pragma once
// Block transfers between bitmaps with the combine modes of the mode word
// (RAS_Types.h), and the whole-bitmap copy.

#include "framework/raster/RAS_Bitmap.h"

// Combines the source rectangle (the whole source when srcrect is null) into
// dest with its top-left corner at (dstx, dsty), clipped to both bitmaps.
// alpha is the overall weight (0-1); nothing happens when it is 0.
void RAS_Blit(RAS_IBitmap* dest, RAS_IBitmap* src, int dstx, int dsty, const RECT* srcrect, float alpha, int mode);
void RAS_Blit(RAS_IBitmap* dest, RAS_IBitmap* src, int dstx, int dsty, int srcx, int srcy, int srcw, int srch,
              float alpha, int mode);

// Resizes dest to the size of src and copies every pixel.
void RAS_Copy(RAS_IBitmap* dest, RAS_IBitmap* src);
