// Draws the editor's artwork: the background and the ten control filmstrips,
// written as the PNG files the editor loads (frames stacked vertically).
//
//   quorvel-artwork <output dir> [--preview <dir>]
//
// With --preview it also writes preview.png (every control on the background
// at its place, in two states), preview-2x.png and sheet.png (every frame of
// every strip, doubled) for looking at. Text comes from the DejaVu fonts
// through a private font configuration, so the output is the same on every
// machine with the same libraries: run it twice and the files are identical.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/raster/RAS_Blit.h"
#include "framework/raster/RAS_PNG.h"
#include "resources/img/ArtBackground.h"
#include "resources/img/ArtControls.h"
#include "resources/img/ArtLayout.h"
#include "resources/img/ArtPainter.h"

using namespace art;

namespace
{

struct Rect
{
  int l, t, r, b;  // right and bottom exclusive
  bool overlaps(const Rect& o) const { return l < o.r && o.l < r && t < o.b && o.t < b; }
};

Rect ControlRect(int x, int y, BitmapId id)
{
  return {x, y, x + kBitmaps[id].w, y + kBitmaps[id].h};
}

// Every control inside the editor and none on top of another.
bool CheckPlacement()
{
  std::vector<std::pair<std::string, Rect>> rects;
  for (int i = 0; i < kNumSteps; ++i)
    rects.push_back({"step light " + std::to_string(i + 1), ControlRect(LedX(i), kLedY, kLed)});
  for (int p = 0; p < kNumParams; ++p)
    rects.push_back(
        {"parameter " + std::to_string(p), ControlRect(kControls[p].x, kControls[p].y, kControls[p].bitmap)});
  bool ok = true;
  for (size_t i = 0; i < rects.size(); ++i)
  {
    const Rect& a = rects[i].second;
    if (a.l < 0 || a.t < 0 || a.r > kEditorW || a.b > kEditorH)
    {
      std::fprintf(stderr, "artwork: %s leaves the editor\n", rects[i].first.c_str());
      ok = false;
    }
    for (size_t j = i + 1; j < rects.size(); ++j)
      if (a.overlaps(rects[j].second))
      {
        std::fprintf(stderr, "artwork: %s overlaps %s\n", rects[i].first.c_str(), rects[j].first.c_str());
        ok = false;
      }
  }
  return ok;
}

std::unique_ptr<RAS_MemBitmap> DrawStrip(BitmapId id, Fonts& fonts)
{
  const BitmapSpec& s = kBitmaps[id];
  std::unique_ptr<RAS_MemBitmap> strip(new RAS_MemBitmap(s.w, s.h * s.frames, 4));
  for (int f = 0; f < s.frames; ++f)
  {
    std::unique_ptr<RAS_MemBitmap> black = Opaque(s.w, s.h, Hex(0x000000));
    std::unique_ptr<RAS_MemBitmap> white = Opaque(s.w, s.h, Hex(0xFFFFFF));
    DrawControlFrame(id, f, black.get(), fonts);
    DrawControlFrame(id, f, white.get(), fonts);
    std::unique_ptr<RAS_MemBitmap> frame = Unmatte(black.get(), white.get());
    RAS_Blit(strip.get(), frame.get(), 0, f * s.h, nullptr, 1.0f, RAS_BLIT_COPY);
  }
  return strip;
}

// The editor's frame rule: value v of an N-frame strip shows frame
// trunc((N - 1) v + 0.5).
int FrameOf(BitmapId id, double v)
{
  const int n = kBitmaps[id].frames;
  const int f = (int)((n - 1) * v + 0.5);
  return f < 0 ? 0 : (f >= n ? n - 1 : f);
}

void Place(RAS_IBitmap* dst, RAS_IBitmap* strip, BitmapId id, int x, int y, int frame)
{
  const BitmapSpec& s = kBitmaps[id];
  RAS_Blit(dst, strip, x, y, 0, frame * s.h, s.w, s.h, 1.0f, RAS_BLIT_USE_SOURCE_ALPHA);
}

// The editor at the parameters' initial values, and once more busy: values
// across their ranges, a pattern, MIDI mode, the button held, a step lit.
const double kInitial[kNumParams] = {0.0,     0.32, 0.315, 0.405,   0.0, 0.32, 0.315, 0.405, 1.0, 0.0, 0.0,
                                     2 / 7.0, 0.0,  0.0,   2 / 7.0, 0.0, 0.0,  0.0,   1.0,   1.0, 1.0, 1.0,
                                     0.0,     0.0,  0.0,   1.0,     0.0, 0.0,  0.0,   0.0,   0.0, 0.0, 0.0,
                                     0.0,     0.0,  0.0,   0.0,     1.0, 1.0,  0.5,   1.0,   1.0};
const double kBusy[kNumParams] = {0.2, 0.55, 0.75, 0.4, 0.1, 0.45, 0.6, 0.9, 0.62, 0.35, 0.5, 4 / 7.0, 1.0, 0.8,
                                  1.0, 0.0,  1.0,  0.5, 0.0, 0.5,  1.0, 0.0, 1.0,  0.0,  1.0, 1.0,     0.0, 1.0,
                                  1.0, 0.0,  1.0,  0.0, 1.0, 1.0,  0.0, 1.0, 1.0,  0.45, 0.5, 1.0,     0.3, 0.7};

std::unique_ptr<RAS_MemBitmap> Compose(RAS_IBitmap* const* strips, const double* values, int litStep)
{
  std::unique_ptr<RAS_MemBitmap> out(new RAS_MemBitmap(kEditorW, kEditorH, 4));
  RAS_Blit(out.get(), strips[kBackground], 0, 0, nullptr, 1.0f, RAS_BLIT_COPY);
  for (int i = 0; i < kNumSteps; ++i) Place(out.get(), strips[kLed], kLed, LedX(i), kLedY, i == litStep ? 1 : 0);
  for (int p = 0; p < kNumParams; ++p)
  {
    const Placement& c = kControls[p];
    Place(out.get(), strips[c.bitmap], c.bitmap, c.x, c.y, FrameOf(c.bitmap, values[p]));
  }
  return out;
}

std::unique_ptr<RAS_MemBitmap> Doubled(RAS_IBitmap* src)
{
  std::unique_ptr<RAS_MemBitmap> out(new RAS_MemBitmap(src->getWidth() * 2, src->getHeight() * 2, 4));
  RAS_BlitScaled(out.get(), src, 0, 0, out->getWidth(), out->getHeight(), 0, 0, src->getWidth(), src->getHeight(), 1.0f,
                 RAS_BLIT_COPY);
  return out;
}

// Every frame of every strip on a panel-coloured sheet, at twice the size.
std::unique_ptr<RAS_MemBitmap> Sheet(RAS_IBitmap* const* strips)
{
  const int width = 1200, gap = 6;
  int h = gap;
  std::vector<int> rowTop(kNumBitmaps, 0);
  for (int id = kKnob; id < kNumBitmaps; ++id)
  {
    const BitmapSpec& s = kBitmaps[id];
    const int perRow = (width - gap) / (2 * s.w + gap);
    const int rows = (s.frames + perRow - 1) / perRow;
    rowTop[id] = h;
    h += rows * (2 * s.h + gap) + gap;
  }
  std::unique_ptr<RAS_MemBitmap> sheet = Opaque(width, h, Hex(0x262A31));
  for (int id = kKnob; id < kNumBitmaps; ++id)
  {
    const BitmapSpec& s = kBitmaps[id];
    const int perRow = (width - gap) / (2 * s.w + gap);
    for (int f = 0; f < s.frames; ++f)
    {
      RAS_MemBitmap frame(s.w, s.h, 4);
      RAS_Blit(&frame, strips[id], 0, 0, 0, f * s.h, s.w, s.h, 1.0f, RAS_BLIT_COPY);
      std::unique_ptr<RAS_MemBitmap> big = Doubled(&frame);
      const int x = gap + (f % perRow) * (2 * s.w + gap), y = rowTop[id] + (f / perRow) * (2 * s.h + gap);
      RAS_Blit(sheet.get(), big.get(), x, y, nullptr, 1.0f, RAS_BLIT_USE_SOURCE_ALPHA);
    }
  }
  return sheet;
}

// Writes the file only when its bytes change, so that redrawing unchanged
// artwork leaves the files (and everything built from them) untouched.
bool Save(const std::string& path, RAS_IBitmap* bmp, bool withAlpha)
{
  std::vector<unsigned char> bytes;
  if (!RAS_EncodePNG(bmp, &bytes, withAlpha))
  {
    std::fprintf(stderr, "artwork: cannot encode %s\n", path.c_str());
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (in && std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) == bytes)
    return true;
  in.close();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
  out.close();
  if (out) return true;
  std::fprintf(stderr, "artwork: cannot write %s\n", path.c_str());
  std::remove(path.c_str());
  return false;
}

int Usage()
{
  std::fprintf(stderr, "usage: quorvel-artwork <output dir> [--preview <dir>]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv)
{
  std::string outDir, previewDir;
  for (int i = 1; i < argc; ++i)
  {
    if (std::strcmp(argv[i], "--preview") == 0 && i + 1 < argc)
      previewDir = argv[++i];
    else if (outDir.empty() && argv[i][0] != '-')
      outDir = argv[i];
    else
      return Usage();
  }
  if (outDir.empty()) return Usage();

  // Only the DejaVu fonts, whatever else the machine has.
  setenv("FONTCONFIG_FILE", QV_ARTWORK_FONTS_CONF, 1);
  Fonts fonts;
  if (!fonts.Check() || !CheckPlacement()) return 1;

  std::unique_ptr<RAS_MemBitmap> owned[kNumBitmaps];
  owned[kBackground].reset(new RAS_MemBitmap(kEditorW, kEditorH, 4));
  DrawBackground(owned[kBackground].get(), fonts);
  for (int id = kKnob; id < kNumBitmaps; ++id) owned[id] = DrawStrip((BitmapId)id, fonts);

  // Read back what was written, so the previews show the files themselves.
  std::unique_ptr<RAS_IBitmap> loaded[kNumBitmaps];
  RAS_IBitmap* strips[kNumBitmaps];
  for (int id = 0; id < kNumBitmaps; ++id)
  {
    const std::string path = outDir + "/" + kBitmaps[id].file;
    if (!Save(path, owned[id].get(), id != kBackground)) return 1;
    loaded[id].reset(RAS_LoadPNG(path.c_str(), nullptr));
    if (!loaded[id])
    {
      std::fprintf(stderr, "artwork: cannot read back %s\n", path.c_str());
      return 1;
    }
    strips[id] = loaded[id].get();
  }
  if (previewDir.empty()) return 0;

  std::unique_ptr<RAS_MemBitmap> initial = Compose(strips, kInitial, -1);
  std::unique_ptr<RAS_MemBitmap> busy = Compose(strips, kBusy, 4);
  RAS_MemBitmap both(kEditorW, kEditorH * 2 + 8, 4);
  RAS_FillRect(&both, 0, 0, both.getWidth(), both.getHeight(), RAS_MakePixel(255, 0, 0, 0), 1.0f, RAS_BLIT_COPY);
  RAS_Blit(&both, initial.get(), 0, 0, nullptr, 1.0f, RAS_BLIT_COPY);
  RAS_Blit(&both, busy.get(), 0, kEditorH + 8, nullptr, 1.0f, RAS_BLIT_COPY);
  std::unique_ptr<RAS_MemBitmap> initial2x = Doubled(initial.get());
  std::unique_ptr<RAS_MemBitmap> busy2x = Doubled(busy.get());
  std::unique_ptr<RAS_MemBitmap> sheet = Sheet(strips);
  if (!Save(previewDir + "/preview.png", &both, false) ||
      !Save(previewDir + "/preview-2x.png", initial2x.get(), false) ||
      !Save(previewDir + "/preview-busy-2x.png", busy2x.get(), false) ||
      !Save(previewDir + "/sheet.png", sheet.get(), false))
    return 1;
  std::printf("artwork: %d bitmaps in %s, previews in %s\n", (int)kNumBitmaps, outDir.c_str(), previewDir.c_str());
  return 0;
}
