/*
 * Measures and draws the backend's own text with the shared font cache. Both functions fetch the
 * cached raster font for the style and hold the cache's draw mutex while that font works, because
 * the same font may be drawing for another editor at the same moment.
 */
#include "framework/graphics/platform/X11Text.h"

#include <mutex>

#include "framework/graphics/IFontCache.h"
#include "framework/raster/RAS_Font.h"

namespace x11text
{

bool Measure(IText* pText, const char* str, int* pW, int* pH)
{
  if (!pText || !str) return false;
  FontStorage& fonts = FontStorage::Get();
  RAS_Font* font = fonts.CacheFont(pText);
  if (!font) return false;
  RECT r = {0, 0, 0, 0};
  {
    // The cached font is shared with every editor drawing at this moment.
    std::lock_guard<std::mutex> lock(fonts.DrawMutex());
    // With no bitmap and the calc-rect flag, the font only fills r with the text's extent.
    font->DrawText(nullptr, str, -1, &r, RAS_DT_CALCRECT);
  }
  if (pW) *pW = r.right - r.left;
  if (pH) *pH = r.bottom - r.top;
  return true;
}

bool Draw(RAS_IBitmap* pBitmap, IText* pText, const char* str, const IRECT& r)
{
  if (!pBitmap || !pText || !str) return false;
  FontStorage& fonts = FontStorage::Get();
  RAS_Font* font = fonts.CacheFont(pText);
  if (!font) return false;
  int flags = RAS_DT_VCENTER;
  if (pText->mAlign == IText::kAlignNear)
    flags |= RAS_DT_LEFT;
  else if (pText->mAlign == IText::kAlignFar)
    flags |= RAS_DT_RIGHT;
  else
    flags |= RAS_DT_CENTER;
  RECT rr = {r.L, r.T, r.R, r.B};
  // Held through both calls, so the colour set here is still the one the font draws with.
  std::lock_guard<std::mutex> lock(fonts.DrawMutex());
  font->SetTextColor(pText->mColor.ToPixel());
  font->DrawText(pBitmap, str, -1, &rr, flags);
  return true;
}

}  // namespace x11text
