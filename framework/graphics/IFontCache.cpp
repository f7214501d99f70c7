/*
 * Makes and finds shared raster fonts. CacheFont tries the pointer already kept in the IText, then
 * the cache list, and only then makes a new font. A new font is made outside the lock, remade if
 * its line height misses the requested size, and then appended under the lock. Entries are keyed
 * by size, orientation, style and a face name cut to the cache's length.
 */
#include "framework/graphics/IFontCache.h"

#include <cstring>

#include "framework/graphics/IGraphicsTypes.h"

namespace
{

int QualityForRaster(int quality)
{
  // Anti-aliased and ClearType share the anti-aliased raster quality; any unknown value falls to
  // non-anti-aliased.
  switch (quality)
  {
    case IText::kQualityDefault:
      return RAS_FONT_QUALITY_DEFAULT;
    case IText::kQualityAntiAliased:
    case IText::kQualityClearType:
      return RAS_FONT_QUALITY_ANTIALIASED;
    default:
      return RAS_FONT_QUALITY_NONANTIALIASED;
  }
}

RAS_Font* MakeFont(const IText& txt, int height)
{
  // Bold asks for weight 700 and everything else for 400. Orientation is passed multiplied by ten.
  return RAS_Font::Create(txt.mFont, height, txt.mStyle == IText::kStyleBold ? 700 : 400,
                          txt.mStyle == IText::kStyleItalic, QualityForRaster(txt.mQuality), txt.mOrientation * 10);
}

}  // namespace

FontStorage& FontStorage::Get()
{
  static FontStorage storage;
  return storage;
}

RAS_Font* FontStorage::Find(int size, int orientation, int style, const char* face)
{
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  // Face names are compared only over the stored length, so a face name longer than the limit
  // still finds its truncated entry.
  for (const Entry& e : mEntries)
    if (e.mSize == size && e.mOrientation == orientation && e.mStyle == style &&
        std::strncmp(e.mFace, face, kMaxFontCacheFaceLen - 1) == 0 && e.mFont)
      return e.mFont.get();
  return nullptr;
}

RAS_Font* FontStorage::CacheFont(IText* pTxt)
{
  if (!pTxt) return nullptr;
  if (pTxt->mCached) return pTxt->mCached;
  if (RAS_Font* found = Find(pTxt->mSize, pTxt->mOrientation, pTxt->mStyle, pTxt->mFont))
  {
    pTxt->mCached = found;
    return found;
  }

  // The size is the line height asked for. A face whose line height comes out
  // otherwise is made once more, scaled by the ratio; that second font stands.
  const int requested = pTxt->mSize < 2 ? 2 : pTxt->mSize;
  std::unique_ptr<RAS_Font> font(MakeFont(*pTxt, requested));
  if (!font) return nullptr;
  const int lineHeight = font->GetLineHeight();
  if (lineHeight > 0 && lineHeight != requested)
  {
    // Example: 12 is asked and the face comes out 14 high, so the second font is made at trunc(144
    // / 14 + 0.5) = 10. Sizes below 2 use 2 and numerator 4.
    const double num = pTxt->mSize < 2 ? 4.0 : (double)requested * requested;
    std::unique_ptr<RAS_Font> second(MakeFont(*pTxt, TruncToInt(num / lineHeight + 0.5)));
    if (second) font = std::move(second);
  }

  Entry e;
  e.mSize = pTxt->mSize;
  e.mOrientation = pTxt->mOrientation;
  e.mStyle = pTxt->mStyle;
  std::strncpy(e.mFace, pTxt->mFont, kMaxFontCacheFaceLen - 1);
  e.mFace[kMaxFontCacheFaceLen - 1] = '\0';
  e.mFont = std::move(font);
  RAS_Font* result = e.mFont.get();
  {
    // Two threads that both miss may each append an entry for the same key; Find always returns
    // the first one.
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mEntries.push_back(std::move(e));
  }
  pTxt->mCached = result;
  return result;
}

int FontStorage::Count()
{
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  return static_cast<int>(mEntries.size());
}
