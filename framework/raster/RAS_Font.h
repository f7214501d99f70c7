#pragma once
// Fonts made from the system's fonts (fontconfig finds the file, FreeType
// draws the glyphs), drawing and measuring text into a rectangle.

#include <memory>

#include "framework/raster/RAS_Bitmap.h"

// DrawText flags.
enum
{
  RAS_DT_LEFT = 0,
  RAS_DT_CENTER = 1,
  RAS_DT_RIGHT = 2,
  RAS_DT_HALIGN_MASK = 3,
  RAS_DT_TOP = 0,
  RAS_DT_VCENTER = 4,
  RAS_DT_BOTTOM = 8,
  RAS_DT_NOCLIP = 0x100,      // glyphs may reach outside the rectangle (never outside the bitmap)
  RAS_DT_CALCRECT = 0x400,    // measure only: the rectangle's right and bottom become the text's extent
  RAS_DT_USEFGALPHA = 0x800,  // the text colour's alpha weighs the glyphs
};

// Font quality, as the editor's text styles name it.
enum
{
  RAS_FONT_QUALITY_DEFAULT = 0,
  RAS_FONT_QUALITY_NONANTIALIASED = 1,
  RAS_FONT_QUALITY_ANTIALIASED = 2,
};

class RAS_Font
{
public:
  // A font whose line height (ascent + descent) is `height` pixels as nearly as
  // the face allows. weight: 400 normal, 700 bold; orientationTenths is the
  // text's rotation in tenths of a degree. A face name the system lacks
  // resolves to its closest substitute ("Monaco" to the monospace face); null
  // only when no font can be loaded at all.
  static RAS_Font* Create(const char* face, int height, int weight, bool italic, int quality,
                          int orientationTenths = 0);
  ~RAS_Font();
  RAS_Font(const RAS_Font&) = delete;
  RAS_Font& operator=(const RAS_Font&) = delete;

  void SetTextColor(RAS_Pixel color);
  RAS_Pixel GetTextColor() const;
  int GetLineHeight() const;
  // The file the face was loaded from (for diagnostics).
  const char* GetFileName() const;

  // Draws len bytes of UTF-8 text (up to the terminating zero when len < 0)
  // into r: lines split at '\n', aligned by flags, clipped to r unless
  // RAS_DT_NOCLIP. With RAS_DT_CALCRECT nothing is drawn and r's right and
  // bottom are set to left + text width and top + text height. Returns the
  // text's height in pixels (0 for empty text or invalid arguments).
  int DrawText(RAS_IBitmap* bmp, const char* str, int len, RECT* r, int flags);

  struct Impl;

private:
  explicit RAS_Font(Impl* impl);
  std::unique_ptr<Impl> mImpl;
};
