/*
 * Text is drawn with FreeType. Create resolves a face through the shared font system and sizes it
 * so the requested height is the ascent-plus-descent cell; a non-zero orientation also sets a
 * rotation transform. Each Impl caches rendered glyphs by code point as 8-bit coverage. Under the
 * Impl's mutex, DrawText splits the text at newlines and measures each line with the same advances
 * and kerning it later draws with. It then places the lines by the alignment flags and blends each
 * glyph's coverage with the text colour through the coverage loop of one combine rule.
 */
#include "framework/raster/RAS_Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "framework/raster/RAS_Combine.h"
#include "framework/raster/RAS_FontSystem.h"

using ras_detail::FontSystem;

namespace
{

// Beyond this a "font" is a drawing, not text: it would only burn memory in
// the glyph cache.
const int kMaxHeight = 1024;

struct Glyph
{
  FT_UInt index = 0;
  int left = 0, top = 0, width = 0, rows = 0;
  FT_Vector advance = {0, 0};     // 26.6, y up
  std::vector<uint8_t> coverage;  // rows x width, 0-255
};

// Next code point of UTF-8 text; a byte that does not start a valid sequence
// stands for itself (Latin-1), so no input is ever lost or misread as a shorter text.
uint32_t nextCodePoint(const unsigned char* s, int len, int* pos)
{
  const unsigned char b = s[*pos];
  // The lead byte gives the number of continuation bytes: 0xC2-0xDF one, 0xE0-0xEF two, 0xF0-0xF4
  // three; any other byte stands alone.
  const int n = b >= 0xC2 && b < 0xE0 ? 1 : b >= 0xE0 && b < 0xF0 ? 2 : b >= 0xF0 && b < 0xF5 ? 3 : 0;
  // A sequence cut off by the end of the text also falls back to its lead byte. Only that byte is
  // consumed, so the rest is read again.
  if (n == 0 || *pos + n >= len)
  {
    ++*pos;
    return b;
  }
  // Keeps the lead byte's payload bits: for C3 A9 the mask 0x1F leaves 3, and (3 << 6) | 0x29
  // gives 0xE9.
  uint32_t cp = b & (0x3F >> n);
  for (int i = 1; i <= n; ++i)
  {
    const unsigned char c = s[*pos + i];
    // A byte that is not a continuation ends the attempt, and the next read starts at it.
    if ((c & 0xC0) != 0x80)
    {
      ++*pos;
      return b;
    }
    cp = cp << 6 | (c & 0x3F);
  }
  *pos += n + 1;
  return cp;
}

}  // namespace

struct RAS_Font::Impl
{
  std::shared_ptr<FontSystem> system;
  ras_detail::FontFile file;
  FT_Face face = nullptr;
  int quality = 0;
  int orientation = 0;  // tenths of a degree, counter-clockwise
  int lineHeight = 0;
  int ascent = 0;
  RAS_Pixel color = RAS_MakePixel(255, 0, 0, 0);
  std::mutex mutex;  // the face and the glyph cache
  std::unordered_map<uint32_t, Glyph> glyphs;

  ~Impl()
  {
    if (face) system->CloseFace(face);
  }

  // Loads and renders a glyph on first use, then serves it from the cache. A failed load or render
  // is cached as a zero-size glyph and not retried. References stay valid after later insertions
  // because unordered_map never moves its elements.
  const Glyph& glyph(uint32_t cp)
  {
    auto it = glyphs.find(cp);
    if (it != glyphs.end()) return it->second;
    Glyph g;
    g.index = FT_Get_Char_Index(face, cp);
    const bool mono = quality == RAS_FONT_QUALITY_NONANTIALIASED;
    if (FT_Load_Glyph(face, g.index, mono ? FT_LOAD_TARGET_MONO : FT_LOAD_DEFAULT) == 0)
    {
      FT_GlyphSlot slot = face->glyph;
      // Synthetic slant and bold are applied to the loaded glyph before rendering, as the resolved
      // file's flags ask.
      if (file.slant) FT_GlyphSlot_Oblique(slot);
      if (file.embolden) FT_GlyphSlot_Embolden(slot);
      g.advance = slot->advance;
      if (FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) == 0)
      {
        const FT_Bitmap& bm = slot->bitmap;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = (int)bm.width;
        g.rows = (int)bm.rows;
        g.coverage.assign((size_t)g.width * g.rows, 0);
        for (int y = 0; y < g.rows; ++y)
        {
          const unsigned char* src = bm.buffer + (ptrdiff_t)y * bm.pitch;
          uint8_t* dst = &g.coverage[(size_t)y * g.width];
          for (int x = 0; x < g.width; ++x)
            dst[x] = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((src[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0) : src[x];
        }
      }
    }
    return glyphs.emplace(cp, std::move(g)).first->second;
  }

  // Width in pixels of one line (26.6 pen positions rounded once at the end).
  int lineWidth(const unsigned char* s, int len)
  {
    FT_Pos pen = 0;
    FT_UInt prev = 0;
    for (int pos = 0; pos < len;)
    {
      const Glyph& g = glyph(nextCodePoint(s, len, &pos));
      pen += kerning(prev, g.index) + g.advance.x;
      prev = g.index;
    }
    // Rounds the 26.6 pen once at the end: 650 + 32 >> 6 gives 10 pixels.
    return (int)((pen + 32) >> 6);
  }

  FT_Pos kerning(FT_UInt prev, FT_UInt next)
  {
    // No kerning for rotated text, for glyph index 0 or for faces without kerning data. The result
    // is in 26.6, like the advances.
    if (!prev || !next || orientation || !FT_HAS_KERNING(face)) return 0;
    FT_Vector k;
    return FT_Get_Kerning(face, prev, next, FT_KERNING_DEFAULT, &k) == 0 ? k.x : 0;
  }
};

RAS_Font::RAS_Font(Impl* impl) : mImpl(impl) {}
RAS_Font::~RAS_Font() = default;

RAS_Font* RAS_Font::Create(const char* face, int height, int weight, bool italic, int quality, int orientationTenths)
{
  std::shared_ptr<FontSystem> sys = FontSystem::Get();
  if (!sys) return nullptr;
  ras_detail::FontFile file;
  // Weights of 600 and above ask for a bold file.
  if (!sys->Resolve(face, weight >= 600, italic, &file)) return nullptr;
  FT_Face ftFace = sys->OpenFace(file);
  if (!ftFace) return nullptr;

  std::unique_ptr<Impl> impl(new (std::nothrow) Impl);
  if (!impl)
  {
    sys->CloseFace(ftFace);
    return nullptr;
  }
  impl->system = sys;
  impl->file = file;
  impl->face = ftFace;
  impl->quality = quality;
  // Whole turns drop out, so 3650 becomes 50, and 0 leaves the face unrotated.
  impl->orientation = orientationTenths % 3600;

  const int h = std::min(std::max(height, 1), kMaxHeight);
  if (FT_IS_SCALABLE(ftFace) && ftFace->ascender > ftFace->descender)
  {
    // The requested height is the cell (ascent + descent), as the editor's
    // text sizes mean it, not the em square.
    const double cell = (double)ftFace->ascender - ftFace->descender;
    // Ascender 1900, descender -500 and 2048 units per em with h 24 give a cell of 2400, an em of
    // 20.48 pixels, ascent 19 and line height 24.
    const double em = h * (double)ftFace->units_per_EM / cell;
    // On failure the unique_ptr destroys the Impl, whose destructor closes the face.
    if (FT_Set_Char_Size(ftFace, 0, (FT_F26Dot6)std::lround(em * 64.0), 72, 72) != 0) return nullptr;
    impl->ascent = (int)std::lround(ftFace->ascender * em / ftFace->units_per_EM);
    impl->lineHeight = (int)std::lround(cell * em / ftFace->units_per_EM);
  }
  else
  {
    if (FT_Set_Pixel_Sizes(ftFace, 0, (FT_UInt)h) != 0) return nullptr;
    // Bitmap faces: the 26.6 metrics are rounded up to whole pixels.
    impl->ascent = (int)((ftFace->size->metrics.ascender + 63) >> 6);
    impl->lineHeight = (int)((ftFace->size->metrics.height + 63) >> 6);
  }
  if (impl->lineHeight < 1) impl->lineHeight = 1;
  if (impl->orientation)
  {
    // Tenths of a degree to radians; the matrix is 16.16 fixed point.
    const double a = impl->orientation * 3.14159265358979323846 / 1800.0;
    FT_Matrix m;
    m.xx = (FT_Fixed)std::lround(std::cos(a) * 65536.0);
    m.xy = (FT_Fixed)std::lround(-std::sin(a) * 65536.0);
    m.yx = (FT_Fixed)std::lround(std::sin(a) * 65536.0);
    m.yy = m.xx;
    FT_Set_Transform(ftFace, &m, nullptr);
  }
  return new (std::nothrow) RAS_Font(impl.release());
}

void RAS_Font::SetTextColor(RAS_Pixel color)
{
  mImpl->color = color;
}
RAS_Pixel RAS_Font::GetTextColor() const
{
  return mImpl->color;
}
int RAS_Font::GetLineHeight() const
{
  return mImpl->lineHeight;
}
const char* RAS_Font::GetFileName() const
{
  return mImpl->file.path.c_str();
}

int RAS_Font::DrawText(RAS_IBitmap* bmp, const char* str, int len, RECT* r, int flags)
{
  if (!str || !r) return 0;
  // A negative length means a zero-terminated string.
  if (len < 0) len = (int)std::strlen(str);
  if (len == 0) return 0;
  Impl& f = *mImpl;
  // Measuring and drawing both fill the glyph cache and use the face, so the lock spans both.
  std::lock_guard<std::mutex> lock(f.mutex);
  const unsigned char* s = (const unsigned char*)str;

  // Lines and their widths.
  struct Line
  {
    int start, len, width;
  };
  std::vector<Line> lines;
  int maxWidth = 0;
  // Each newline ends a line, so text ending in one has an empty last line that still counts
  // toward the height.
  for (int start = 0;;)
  {
    const void* nl = std::memchr(s + start, '\n', (size_t)(len - start));
    const int end = nl ? (int)((const unsigned char*)nl - s) : len;
    const int w = f.lineWidth(s + start, end - start);
    lines.push_back({start, end - start, w});
    maxWidth = std::max(maxWidth, w);
    if (!nl) break;
    start = end + 1;
  }
  const long long textHeight = (long long)lines.size() * f.lineHeight;
  // Lines times line height, capped at INT_MAX, is the return value on every later path.
  const int result = (int)std::min<long long>(textHeight, 0x7FFFFFFF);

  if (flags & RAS_DT_CALCRECT)
  {
    // The box keeps its top-left corner and grows to the widest line and the full text height.
    r->right = (int)std::min<long long>((long long)r->left + maxWidth, 0x7FFFFFFF);
    r->bottom = (int)std::min<long long>((long long)r->top + textHeight, 0x7FFFFFFF);
    return result;
  }
  if (!bmp || !bmp->getBits()) return result;

  // Glyphs blend as a copy of the text colour weighted by their coverage.
  ras_detail::Combiner comb;
  const int mode = (flags & RAS_DT_USEFGALPHA) ? RAS_BLIT_USE_SOURCE_ALPHA : RAS_BLIT_COPY;
  if (!ras_detail::SelectCombiner(1.0f, mode, &comb)) return result;
  long long clipL = 0, clipT = 0, clipR = bmp->getWidth(), clipB = bmp->getHeight();
  // Unless NOCLIP is set, drawing is also clipped to r.
  if (!(flags & RAS_DT_NOCLIP))
  {
    clipL = std::max<long long>(clipL, r->left);
    clipT = std::max<long long>(clipT, r->top);
    clipR = std::min<long long>(clipR, r->right);
    clipB = std::min<long long>(clipB, r->bottom);
  }
  if (clipL >= clipR || clipT >= clipB) return result;

  long long top = r->top;
  // Top 0, bottom 100 and two lines of 20 start at 30.
  if (flags & RAS_DT_VCENTER)
    top = ((long long)r->top + r->bottom - textHeight) / 2;
  else if (flags & RAS_DT_BOTTOM)
    top = (long long)r->bottom - textHeight;

  // Every source pixel is the text colour, so 64 copies serve each chunk of up to 64 pixels.
  RAS_Pixel colors[64];
  uint16_t weights[64];
  for (RAS_Pixel& c : colors) c = f.color;

  for (size_t li = 0; li < lines.size(); ++li)
  {
    const Line& line = lines[li];
    long long x0 = r->left;
    const int align = flags & RAS_DT_HALIGN_MASK;
    // Each line aligns by its own width: left 0, right 100 and width 40 start a centred line at
    // 30.
    if (align == RAS_DT_CENTER)
      x0 = ((long long)r->left + r->right - line.width) / 2;
    else if (align == RAS_DT_RIGHT)
      x0 = (long long)r->right - line.width;
    // Baselines step down by the line height from top plus the ascent.
    const long long baseline = top + (long long)li * f.lineHeight + f.ascent;

    // Pen in 26.6 along the (possibly rotated) baseline; y grows downwards here.
    FT_Pos penX = 0, penY = 0;
    FT_UInt prev = 0;
    for (int pos = 0; pos < line.len;)
    {
      const Glyph& g = f.glyph(nextCodePoint(s + line.start, line.len, &pos));
      penX += f.kerning(prev, g.index);
      prev = g.index;
      const long long gx = x0 + ((penX + 32) >> 6) + g.left;
      // FreeType's y points up, so the pen's y falls as it advances and the glyph's top offset
      // lifts the bitmap above the baseline.
      const long long gy = baseline + ((penY + 32) >> 6) - g.top;
      penX += g.advance.x;
      penY -= g.advance.y;
      // A glyph outside the clip rectangle leaves an empty range and draws nothing.
      const long long cx0 = std::max(gx, clipL), cx1 = std::min(gx + g.width, clipR);
      const long long cy0 = std::max(gy, clipT), cy1 = std::min(gy + g.rows, clipB);
      for (long long y = cy0; y < cy1; ++y)
      {
        const uint8_t* cov = &g.coverage[(size_t)((y - gy) * g.width)];
        RAS_Pixel* d = RAS_RowPtr(bmp, (int)y);
        for (long long x = cx0; x < cx1;)
        {
          const int n = (int)std::min<long long>(64, cx1 - x);
          for (int i = 0; i < n; ++i)
          {
            const int c = cov[x - gx + i];
            // Full coverage must reach weight 256 to take the full-weight rule: 255 gives 256, 128
            // gives 129 and 127 stays 127.
            weights[i] = (uint16_t)(c + (c >> 7));  // 0-255 to 0-256
          }
          comb.coverage(d + x, colors, weights, n, comb);
          x += n;
        }
      }
    }
  }
  return result;
}
