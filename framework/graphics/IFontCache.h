#pragma once
// The process-wide font cache: one raster font per distinct (size,
// orientation, style, face) in the process, shared by every editor and owned
// by the cache until the module unloads. Its recursive mutex is held while the
// list is searched or extended, never while a font is made.

#include <memory>
#include <mutex>
#include <vector>

#include "framework/raster/RAS_Font.h"

struct IText;

constexpr int kMaxFontCacheFaceLen = 36;  // face names kept by the cache, terminator included

class FontStorage
{
public:
  static FontStorage& Get();

  // The font for the text style: the IText's own when it holds one, else the
  // cached one, else a new one (stored in the cache and in the IText). Null when
  // no font can be made.
  RAS_Font* CacheFont(IText* pTxt);
  int Count();

  // A cached font is shared: its text colour is set before every draw, so
  // "set colour, draw" runs under this lock to keep two editors drawing at once
  // from mixing their colours.
  std::mutex& DrawMutex() { return mDrawMutex; }

private:
  FontStorage() = default;
  struct Entry
  {
    int mSize, mOrientation, mStyle;
    char mFace[kMaxFontCacheFaceLen];
    std::unique_ptr<RAS_Font> mFont;
  };
  RAS_Font* Find(int size, int orientation, int style, const char* face);

  std::recursive_mutex mMutex;
  std::mutex mDrawMutex;
  std::vector<Entry> mEntries;
};
