#pragma once
// Text for the backend's own widgets (menus, the typed-value field), drawn
// into their bitmaps with the editor's font cache.

#include "framework/graphics/IGraphicsTypes.h"
#include "framework/raster/RAS_Bitmap.h"

namespace x11text
{

// Width and height of the text in pixels; false when no font can be had.
bool Measure(IText* pText, const char* str, int* pW, int* pH);
// The text in the text's colour, aligned in r as the text says and centred
// vertically, clipped to r.
bool Draw(RAS_IBitmap* pBitmap, IText* pText, const char* str, const IRECT& r);

}  // namespace x11text
