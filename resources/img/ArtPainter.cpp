/*
 * Implements the non-template painting primitives: colour conversion, signed distances for rounded
 * boxes, segments and arcs, coverage-weighted blending, a font cache with measuring and drawing,
 * and the two bitmap constructors. Every font method goes through get, which creates each face and
 * height once and owns it in mFonts, so Measure and Draw use the same font object. Unmatte
 * combines an over-black render and an over-white render into one bitmap with alpha.
 */
#include "resources/img/ArtPainter.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace art
{

RAS_Pixel ToPixel(Color c)
{
  // Channels are clamped to 0..255 before rounding, so Scale or Mix results out of range cannot
  // wrap. Alpha is always 255.
  auto ch = [](double v) { return (int)std::lround(std::min(std::max(v, 0.0), 255.0)); };
  return RAS_MakePixel(255, ch(c.r), ch(c.g), ch(c.b));
}

double SdRoundRect(double x, double y, double x0, double y0, double x1, double y1, double rad)
{
  const double cx = (x0 + x1) * 0.5, cy = (y0 + y1) * 0.5;
  // q measures how far the point lies past a box shrunk by rad. With a box of 0..10, rad 2 and the
  // point (12, 5), qx = 4 and qy = -3, so the result is hypot(4, 0) - 2 = 2.
  const double qx = std::fabs(x - cx) - (x1 - x0) * 0.5 + rad;
  const double qy = std::fabs(y - cy) - (y1 - y0) * 0.5 + rad;
  return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - rad;
}

double SdSegment(double x, double y, double ax, double ay, double bx, double by, double halfWidth)
{
  const double px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
  const double len2 = dx * dx + dy * dy;
  // t is the projection onto the segment, clamped to its ends, which makes the caps round. A
  // zero-length segment becomes a dot at a.
  const double t = len2 > 0.0 ? std::min(std::max((px * dx + py * dy) / len2, 0.0), 1.0) : 0.0;
  return std::hypot(px - dx * t, py - dy * t) - halfWidth;
}

double SdArc(double x, double y, double cx, double cy, double r, double halfWidth, double a0, double a1)
{
  // atan2(dx, -dy) puts 0 straight up and grows clockwise, because y points down. A point right of
  // the centre gives +90 degrees. The result is in -pi..pi, so a0..a1 must not wrap past straight
  // down.
  const double a = std::atan2(x - cx, cy - y);
  if (a >= a0 && a <= a1) return std::fabs(std::hypot(x - cx, y - cy) - r) - halfWidth;
  // Outside the angle range, the distance to the nearer end point gives the round caps.
  const double d0 = std::hypot(x - ArcX(cx, r, a0), y - ArcY(cy, r, a0));
  const double d1 = std::hypot(x - ArcX(cx, r, a1), y - ArcY(cy, r, a1));
  return std::min(d0, d1) - halfWidth;
}

void Blend(RAS_IBitmap* bmp, int x, int y, Color c, double weight)
{
  // Zero coverage is skipped, and weights above 1 are clamped.
  if (weight <= 0.0) return;
  RAS_PutPixel(bmp, x, y, ToPixel(c), (float)std::min(weight, 1.0), RAS_BLIT_COPY);
}

namespace
{

struct FaceInfo
{
  const char* family;
  int weight;
  const char* file;  // the file the pinned configuration must resolve it to
};

FaceInfo Info(Face face)
{
  // CondensedBold and any other value fall through to the condensed bold face.
  switch (face)
  {
    case Face::Sans:
      return {"DejaVu Sans", 400, "DejaVuSans.ttf"};
    case Face::SansBold:
      return {"DejaVu Sans", 700, "DejaVuSans-Bold.ttf"};
    case Face::CondensedBold:
      break;
  }
  return {"DejaVu Sans Condensed", 700, "DejaVuSansCondensed-Bold.ttf"};
}

// The UTF-8 characters of text, one string each.
std::vector<std::string> Characters(const std::string& text)
{
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size();)
  {
    size_t n = 1;
    while (i + n < text.size() && ((unsigned char)text[i + n] & 0xC0) == 0x80) ++n;
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

}  // namespace

RAS_Font* Fonts::get(Face face, int height)
{
  const std::pair<int, int> key((int)face, height);
  auto it = mFonts.find(key);
  // Each face and height is created once. A null result from Create is stored too and returned on
  // later calls.
  if (it != mFonts.end()) return it->second.get();
  const FaceInfo info = Info(face);
  RAS_Font* f = RAS_Font::Create(info.family, height, info.weight, false, RAS_FONT_QUALITY_ANTIALIASED);
  mFonts[key].reset(f);
  return f;
}

bool Fonts::Check()
{
  for (Face face : {Face::Sans, Face::SansBold, Face::CondensedBold})
  {
    const FaceInfo info = Info(face);
    // Size 12 is only a probe. The check compares the base name of the resolved file, and a
    // missing font gives "", which fails.
    RAS_Font* f = get(face, 12);
    const char* file = f ? f->GetFileName() : "";
    const char* slash = std::strrchr(file, '/');
    const char* base = slash ? slash + 1 : file;
    if (std::strcmp(base, info.file) != 0)
    {
      std::fprintf(stderr, "artwork: %s %d resolves to '%s', not %s (fonts-dejavu-core missing?)\n", info.family,
                   info.weight, file, info.file);
      return false;
    }
  }
  return true;
}

int Fonts::LineHeight(Face face, int height)
{
  RAS_Font* f = get(face, height);
  return f ? f->GetLineHeight() : 0;
}

int Fonts::Measure(Face face, int height, const std::string& text, double tracking)
{
  RAS_Font* f = get(face, height);
  if (!f || text.empty()) return 0;
  // Without tracking, one measuring call covers the whole string.
  if (tracking == 0.0)
  {
    RECT r = {0, 0, 0, 0};
    f->DrawText(nullptr, text.c_str(), (int)text.size(), &r, RAS_DT_CALCRECT);
    return r.right;
  }
  double w = 0.0;
  const std::vector<std::string> chars = Characters(text);
  for (const std::string& ch : chars)
  {
    RECT r = {0, 0, 0, 0};
    f->DrawText(nullptr, ch.c_str(), (int)ch.size(), &r, RAS_DT_CALCRECT);
    w += r.right + tracking;
  }
  // The tracking after the last character is removed. Widths 5 and 6 with tracking 1 give 5 + 1 +
  // 6 + 1 - 1 = 12.
  return (int)std::lround(w - tracking);
}

int Fonts::Draw(RAS_IBitmap* bmp, Face face, int height, const std::string& text, double x, int top, Align align,
                Color c, double tracking)
{
  RAS_Font* f = get(face, height);
  if (!f || text.empty()) return 0;
  const int w = Measure(face, height, text, tracking);
  // The left edge is derived from the same measured width, so centred and right-aligned text lines
  // up with Measure.
  double left = align == Align::Left ? x : align == Align::Center ? x - w * 0.5 : x - w;
  f->SetTextColor(ToPixel(c));
  const int lh = f->GetLineHeight();
  if (tracking == 0.0)
  {
    const int l = (int)std::lround(left);
    // The rectangle is 2 px wider than measured and drawn unclipped.
    RECT r = {l, top, l + w + 2, top + lh};
    f->DrawText(bmp, text.c_str(), (int)text.size(), &r, RAS_DT_LEFT | RAS_DT_TOP | RAS_DT_NOCLIP);
    return w;
  }
  // left accumulates in double and is rounded per character, so fractional tracking does not
  // drift.
  for (const std::string& ch : Characters(text))
  {
    RECT m = {0, 0, 0, 0};
    f->DrawText(nullptr, ch.c_str(), (int)ch.size(), &m, RAS_DT_CALCRECT);
    const int l = (int)std::lround(left);
    RECT r = {l, top, l + m.right + 2, top + lh};
    f->DrawText(bmp, ch.c_str(), (int)ch.size(), &r, RAS_DT_LEFT | RAS_DT_TOP | RAS_DT_NOCLIP);
    left += m.right + tracking;
  }
  return w;
}

std::unique_ptr<RAS_MemBitmap> Unmatte(RAS_IBitmap* onBlack, RAS_IBitmap* onWhite)
{
  const int w = onBlack->getWidth(), h = onBlack->getHeight();
  std::unique_ptr<RAS_MemBitmap> out(new RAS_MemBitmap(w, h, 4));
  for (int y = 0; y < h; ++y)
  {
    const RAS_Pixel* b = RAS_RowPtr(onBlack, y);
    const RAS_Pixel* wh = RAS_RowPtr(onWhite, y);
    RAS_Pixel* d = RAS_RowPtr(out.get(), y);
    for (int x = 0; x < w; ++x)
    {
      // Over black a pixel shows colour x alpha; over white it shows that plus
      // 255 x (1 - alpha): the difference gives the alpha, the first the colour.
      const int br = RAS_PixelR(b[x]), bg = RAS_PixelG(b[x]), bb = RAS_PixelB(b[x]);
      // The three channel differences are averaged to estimate the amount of white that showed
      // through.
      const int diff = (RAS_PixelR(wh[x]) - br) + (RAS_PixelG(wh[x]) - bg) + (RAS_PixelB(wh[x]) - bb);
      // Grey 200 at alpha 128 shows 100 over black and 227 over white. The difference is 127, so a
      // = 128.
      const int a = std::min(std::max(255 - (int)std::lround(diff / 3.0), 0), 255);
      if (a == 0)
      {
        // A fully transparent pixel has no colour to recover and is stored as all zero.
        d[x] = 0;
        continue;
      }
      // Dividing out alpha recovers the colour: 100 * 255 / 128 gives 199. The min guards against
      // rounding above 255.
      auto un = [a](int v) { return std::min(255, (int)std::lround(v * 255.0 / a)); };
      d[x] = RAS_MakePixel(a, un(br), un(bg), un(bb));
    }
  }
  return out;
}

std::unique_ptr<RAS_MemBitmap> Opaque(int w, int h, Color c)
{
  std::unique_ptr<RAS_MemBitmap> bmp(new RAS_MemBitmap(w, h, 4));
  // Fully opaque with weight 1, so every pixel starts as exactly c.
  RAS_FillRect(bmp.get(), 0, 0, w, h, ToPixel(c), 1.0f, RAS_BLIT_COPY);
  return bmp;
}

}  // namespace art
