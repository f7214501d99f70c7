// Draws the bitmaps of the editor tests with the raster library and writes
// them as PNG files (checked in under tests/graphics/data):
//   graphics_make_fixtures <output dir>
// Run it with the tests' pinned fontconfig (FONTCONFIG_FILE=<build>/tests/fonts.conf), since the glyph
// strip is drawn from the DejaVu monospace face.

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "framework/raster/RAS_Bitmap.h"
#include "framework/raster/RAS_Draw.h"
#include "framework/raster/RAS_Font.h"
#include "framework/raster/RAS_PNG.h"

namespace
{

const double kPi = 3.14159265358979323846;

RAS_Pixel px(int a, int r, int g, int b)
{
  return RAS_MakePixel(a, r, g, b);
}

void clear(RAS_MemBitmap& b, RAS_Pixel p)
{
  RAS_FillRect(&b, 0, 0, b.getWidth(), b.getHeight(), p, 1.0f, RAS_BLIT_COPY);
}

bool save(const std::string& dir, const char* name, RAS_MemBitmap& b)
{
  const std::string path = dir + "/" + name;
  if (!RAS_SavePNG(path.c_str(), &b, true))
  {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

// 30 frames of 48 x 48: a dial on a transparent ground, its pointer turning
// from -135 to +135 degrees and its ring going from blue to orange, so every
// frame differs from its neighbours.
void knob(RAS_MemBitmap& b, int n, int size)
{
  b.resize(size, size * n);
  clear(b, px(0, 0, 0, 0));
  for (int f = 0; f < n; ++f)
  {
    const double v = n > 1 ? (double)f / (n - 1) : 0.0;
    const double cx = size / 2.0 - 0.5, cy = f * size + size / 2.0 - 0.5, r = size / 2.0 - 3;
    RAS_FillCircle(&b, cx, cy, r, px(255, 60, 60, 70), 1.0f, RAS_BLIT_COPY, true);
    const RAS_Pixel ring = px(255, (int)(40 + 215 * v), (int)(120 + 7 * v), (int)(230 - 230 * v));
    RAS_Circle(&b, cx, cy, r, ring, 1.0f, RAS_BLIT_COPY, true);
    RAS_Circle(&b, cx, cy, r - 1, ring, 1.0f, RAS_BLIT_COPY, true);
    const double a = (-135.0 + 270.0 * v) * kPi / 180.0;
    RAS_Line(&b, cx + std::sin(a) * r * 0.25, cy - std::cos(a) * r * 0.25, cx + std::sin(a) * (r - 3),
             cy - std::cos(a) * (r - 3), px(255, 255, 255, 255), 1.0f, RAS_BLIT_COPY, true);
  }
}

// n frames of w x h, each a rounded plate of its own colour with a row of
// f + 1 dots on it.
void plates(RAS_MemBitmap& b, int n, int w, int h, const RAS_Pixel* colours)
{
  b.resize(w, h * n);
  clear(b, px(0, 0, 0, 0));
  for (int f = 0; f < n; ++f)
  {
    RAS_FillRect(&b, 2, f * h + 2, w - 4, h - 4, colours[f], 1.0f, RAS_BLIT_COPY);
    RAS_RoundRect(&b, 1, f * h + 1, w - 2, h - 2, 3, px(255, 20, 20, 20), 1.0f, RAS_BLIT_COPY, false);
    for (int d = 0; d <= f; ++d)
      RAS_FillCircle(&b, 6 + d * 6, f * h + h / 2, 1.5, px(255, 255, 255, 255), 1.0f, RAS_BLIT_COPY, false);
  }
}

// Printable ASCII from the space on, one 8 x 12 frame per character.
bool glyphs(RAS_MemBitmap& b)
{
  const int w = 8, h = 12, n = 96;
  b.resize(w, h * n);
  clear(b, px(0, 0, 0, 0));
  std::unique_ptr<RAS_Font> font(RAS_Font::Create("DejaVu Sans Mono", 12, 400, false, RAS_FONT_QUALITY_ANTIALIASED));
  if (!font) return false;
  font->SetTextColor(px(255, 250, 230, 120));
  for (int i = 0; i < n; ++i)
  {
    const char s[2] = {(char)(32 + i), '\0'};
    RECT r = {0, i * h, w, (i + 1) * h};
    font->DrawText(&b, s, 1, &r, RAS_DT_CENTER | RAS_DT_USEFGALPHA);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc != 2)
  {
    std::fprintf(stderr, "usage: %s <output dir>\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  bool ok = true;
  RAS_MemBitmap b;

  // The background: a vertical gradient with a grid.
  b.resize(320, 240);
  for (int y = 0; y < 240; ++y)
    RAS_FillRect(&b, 0, y, 320, 1, px(255, 30 + y / 8, 34 + y / 6, 48 + y / 4), 1.0f, RAS_BLIT_COPY);
  for (int x = 0; x < 320; x += 20) RAS_Line(&b, x, 0, x, 239, px(255, 70, 74, 90), 1.0f, RAS_BLIT_COPY, false);
  for (int y = 0; y < 240; y += 20) RAS_Line(&b, 0, y, 319, y, px(255, 70, 74, 90), 1.0f, RAS_BLIT_COPY, false);
  ok &= save(dir, "background.png", b);

  knob(b, 30, 48);
  ok &= save(dir, "knob30.png", b);

  const RAS_Pixel two[2] = {px(255, 90, 90, 90), px(255, 40, 200, 80)};
  plates(b, 2, 32, 16, two);
  ok &= save(dir, "switch2.png", b);

  const RAS_Pixel three[3] = {px(255, 200, 50, 50), px(255, 220, 200, 40), px(255, 40, 200, 80)};
  plates(b, 3, 40, 20, three);
  ok &= save(dir, "switch3.png", b);

  const RAS_Pixel four[4] = {px(255, 200, 50, 50), px(255, 220, 200, 40), px(255, 40, 200, 80), px(255, 60, 90, 220)};
  plates(b, 4, 24, 48, four);
  ok &= save(dir, "frames4.png", b);

  const RAS_Pixel button[2] = {px(255, 120, 40, 40), px(255, 255, 90, 60)};
  plates(b, 2, 40, 24, button);
  ok &= save(dir, "button2.png", b);

  // A light: a dark and a lit green disc on a transparent ground.
  b.resize(12, 24);
  clear(b, px(0, 0, 0, 0));
  RAS_FillCircle(&b, 5.5, 5.5, 4.5, px(255, 20, 70, 20), 1.0f, RAS_BLIT_COPY, true);
  RAS_FillCircle(&b, 5.5, 17.5, 4.5, px(255, 90, 255, 90), 1.0f, RAS_BLIT_COPY, true);
  ok &= save(dir, "led2.png", b);

  // Radio button: an empty and a filled ring.
  b.resize(14, 28);
  clear(b, px(0, 0, 0, 0));
  RAS_Circle(&b, 6.5, 6.5, 5.5, px(255, 230, 230, 230), 1.0f, RAS_BLIT_COPY, true);
  RAS_Circle(&b, 6.5, 20.5, 5.5, px(255, 230, 230, 230), 1.0f, RAS_BLIT_COPY, true);
  RAS_FillCircle(&b, 6.5, 20.5, 3.0, px(255, 255, 200, 60), 1.0f, RAS_BLIT_COPY, true);
  ok &= save(dir, "radio2.png", b);

  // Fader handle, 20 x 10.
  b.resize(20, 10);
  clear(b, px(255, 200, 200, 210));
  RAS_FillRect(&b, 0, 4, 20, 2, px(255, 30, 30, 30), 1.0f, RAS_BLIT_COPY);
  ok &= save(dir, "fader_handle.png", b);

  // An arrow pointing up on a transparent 40 x 40 square (rotated by the knob).
  b.resize(40, 40);
  clear(b, px(0, 0, 0, 0));
  RAS_FillCircle(&b, 19.5, 19.5, 16, px(255, 50, 90, 140), 1.0f, RAS_BLIT_COPY, true);
  RAS_FillTriangle(&b, 20, 4, 12, 18, 28, 18, px(255, 255, 255, 255), 1.0f, RAS_BLIT_COPY);
  RAS_FillRect(&b, 17, 18, 6, 12, px(255, 255, 255, 255), 1.0f, RAS_BLIT_COPY);
  ok &= save(dir, "rotater.png", b);

  // Rotating mask knob: a striped base, a wedge mask (black: it only lends
  // the base its alpha when added), a pointer on top.
  b.resize(40, 40);
  for (int y = 0; y < 40; ++y)
    RAS_FillRect(&b, 0, y, 40, 1, (y / 4) % 2 ? px(255, 240, 120, 30) : px(255, 250, 200, 80), 1.0f, RAS_BLIT_COPY);
  ok &= save(dir, "mask_base.png", b);
  clear(b, px(0, 0, 0, 0));
  RAS_FillTriangle(&b, 20, 20, 6, 0, 34, 0, px(255, 0, 0, 0), 1.0f, RAS_BLIT_COPY);
  ok &= save(dir, "mask_mask.png", b);
  clear(b, px(0, 0, 0, 0));
  RAS_FillRect(&b, 19, 2, 2, 18, px(255, 20, 20, 20), 1.0f, RAS_BLIT_COPY);
  ok &= save(dir, "mask_top.png", b);

  // The file selector's "busy" picture.
  b.resize(24, 24);
  clear(b, px(255, 70, 70, 160));
  RAS_FillTriangle(&b, 4, 18, 12, 6, 20, 18, px(255, 255, 255, 255), 1.0f, RAS_BLIT_COPY);
  ok &= save(dir, "selector.png", b);

  ok &= glyphs(b) && save(dir, "glyphs.png", b);
  return ok ? 0 : 1;
}
