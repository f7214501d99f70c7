/*
 * Paints the editor's fixed background into a bitmap, layer on layer. A vertical gradient panel
 * goes down first, then the section plates (shadow, edge, gradient face, lit top edge), then the
 * upright brand strip, the plate divider, engraved titles with rules, the step numbers and beat
 * lines, the control labels and the selector legends. Shapes are given as signed-distance
 * functions (SdRoundRect, SdSegment, SdCircle) wrapped in lambdas and passed with a bounding box
 * to Fill, FillSolid or Glow. Positions come from the plate constants here and from kControls and
 * kBitmaps. Order matters, since each layer covers the ones drawn before it.
 */
#include "resources/img/ArtBackground.h"

#include <string>

#include "resources/img/ArtLayout.h"
#include "resources/img/ArtStyle.h"

namespace art
{

using namespace style;

namespace
{

// A section plate covering pixels x .. x + w - 1, y .. y + h - 1.
struct Plate
{
  int x, y, w, h;
  // Edges sit on half pixels, so pixel centres x .. x + w - 1 fall inside: kFilter's edges are
  // 39.5 and 357.5 for pixels 40 .. 357.
  double l() const { return x - 0.5; }
  double t() const { return y - 0.5; }
  double r() const { return x + w - 0.5; }
  double b() const { return y + h - 0.5; }
};

// Rows run 6..135, 139..247 and 251..359 with the sequencer at 363..466; the two columns are
// 40..357 and 362..657, each gap 3 or 4 pixels.
const Plate kBrand = {6, 6, 28, 354};
const Plate kFilter = {40, 6, 318, 130};
const Plate kTrigger = {362, 6, 296, 130};
const Plate kAmpEnv = {40, 139, 318, 109};
const Plate kAmpLfo = {362, 139, 296, 109};
const Plate kFilterEnv = {40, 251, 318, 109};
const Plate kFilterLfo = {362, 251, 296, 109};
const Plate kSequencer = {6, 363, 652, 104};

// Where the trigger plate is split between the trigger and the mix.
const int kMixDivider = 547;

const int kTitleHeight = 12;
const int kLabelHeight = 11;

void DrawPlate(RAS_IBitmap* bmp, const Plate& p, Color top, Color bottom)
{
  // The box grows the plate by 5 pixels on each side, leaving room for the shadow.
  const Box box = {p.x - 5, p.y - 5, p.x + p.w + 5, p.y + p.h + 5};
  const double l = p.l(), t = p.t(), r = p.r(), b = p.b();
  // The shadow is the plate's own shape moved 1.5 pixels down.
  Glow(
      bmp, box, [=](double x, double y) { return SdRoundRect(x, y, l, t + 1.5, r, b + 1.5, 6.0); }, kShadow, 0.45, 4.0);
  FillSolid(
      bmp, box, [=](double x, double y) { return SdRoundRect(x, y, l, t, r, b, 6.0); }, kPlateEdge);
  // Inset by 1 with a corner radius 1 smaller than the edge's 6, so the visible edge is an even 1
  // pixel all round.
  Fill(
      bmp, box, [=](double x, double y) { return SdRoundRect(x, y, l + 1, t + 1, r - 1, b - 1, 5.0); },
      Vertical{t, b, top, bottom});
  // A lit top edge.
  FillSolid(
      bmp, box, [=](double x, double y) { return SdSegment(x, y, l + 6, t + 1.5, r - 6, t + 1.5, 0.5); },
      kPlateHighlight);
}

// Text with a dark shadow a pixel below, as if engraved into the plate.
int Engraved(RAS_IBitmap* bmp, Fonts& fonts, Face face, int height, const std::string& text, double x, int top,
             Align align, Color c, double tracking)
{
  fonts.Draw(bmp, face, height, text, x, top + 1, align, kEngrave, tracking);
  // Drawn after the shadow so it sits on top; its return value is the width Title uses to place
  // the rule.
  return fonts.Draw(bmp, face, height, text, x, top, align, c, tracking);
}

void HorizontalRule(RAS_IBitmap* bmp, double x0, double x1, double y)
{
  // Rules shorter than 4 pixels are left out, e.g. when a title runs almost to xEnd.
  if (x1 - x0 < 4) return;
  FillSolid(
      bmp, {(int)x0 - 1, (int)y - 2, (int)x1 + 1, (int)y + 2},
      [=](double x, double yy) { return SdSegment(x, yy, x0, y, x1, y, 0.5); }, kRule);
  // A fainter line one pixel below, at 0.6, gives the rule its engraved look.
  FillSolid(
      bmp, {(int)x0 - 1, (int)y - 1, (int)x1 + 1, (int)y + 3},
      [=](double x, double yy) { return SdSegment(x, yy, x0, y + 1, x1, y + 1, 0.5); }, kEngrave, 0.6);
}

// A section title at the plate's top left, with a rule running on to xEnd.
void Title(RAS_IBitmap* bmp, Fonts& fonts, const char* text, int x, int y, double xEnd)
{
  // A small upright bar 3 by 6 pixels just left of the title text.
  auto mark = [=](double px, double py) { return SdRoundRect(px, py, x - 0.5, y + 3.5, x + 2.5, y + 9.5, 0.8); };
  FillSolid(bmp, {x - 1, y + 2, x + 4, y + 11}, mark, kTitle);
  const int w = Engraved(bmp, fonts, Face::SansBold, kTitleHeight, text, x + 9, y, Align::Left, kTitle, 1.6);
  // The rule begins 8 pixels after the text: at x = 50 with text 40 wide it runs from 107 to xEnd.
  HorizontalRule(bmp, x + 9 + w + 8, xEnd, y + 6.5);
}

// The label of control p, centred on it above or below.
void ControlLabel(RAS_IBitmap* bmp, Fonts& fonts, const Placement& p)
{
  if (!p.label) return;
  const BitmapSpec& s = kBitmaps[p.bitmap];
  const double cx = p.x + s.w * 0.5 - 0.5;
  // Above: the label's bottom is one pixel over the control; below: its top is the control's
  // bottom row.
  const int top = p.at == LabelAt::Above ? p.y - 1 - kLabelHeight : p.y + s.h;
  Engraved(bmp, fonts, Face::CondensedBold, kLabelHeight, p.label, cx + 0.5, top, Align::Center, kLabel, 0.5);
}

// A polyline icon (points relative to (x, y)), 1.4 pixels wide.
void Icon(RAS_IBitmap* bmp, double x, double y, const double* px, const double* py, int n, Color c)
{
  // n points give n - 1 segments; fewer than 2 points draw nothing.
  for (int i = 0; i + 1 < n; ++i)
  {
    const double ax = x + px[i], ay = y + py[i], bx = x + px[i + 1], by = y + py[i + 1];
    FillSolid(
        bmp,
        {(int)std::min(ax, bx) - 2, (int)std::min(ay, by) - 2, (int)std::max(ax, bx) + 2, (int)std::max(ay, by) + 2},
        [=](double qx, double qy) { return SdSegment(qx, qy, ax, ay, bx, by, 0.7); }, c);
  }
}

// Legends beside a three-position selector at (sx, sy): one per position,
// the lowest value at the bottom, each an icon and a name.
struct Legend
{
  const char* name;
  int n;
  // 17 points at most, as many as the SINE legend uses.
  double px[17], py[17];
};

void SelectorLegends(RAS_IBitmap* bmp, Fonts& fonts, int sx, int sy, const Legend* legends, double iconWidth)
{
  const BitmapSpec& s = kBitmaps[kSelector];
  for (int k = 0; k < 3; ++k)
  {
    // Positions sit at sy + 60, + 36 and + 12, so legend 0, the lowest value, is at the bottom.
    const double cy = sy + 60.0 - 24.0 * k;
    const double ix = sx + s.w + 3;
    Icon(bmp, ix, cy, legends[k].px, legends[k].py, legends[k].n, kLabelDim);
    // The label's top is 5.5 above the icon's row, so the 11-pixel text is centred on it.
    Engraved(bmp, fonts, Face::CondensedBold, kLabelHeight, legends[k].name, ix + iconWidth + 5, (int)(cy - 5.5),
             Align::Left, kLabel, 0.6);
  }
}

// Low-pass, high-pass, band-pass response shapes.
const Legend kFilterLegends[3] = {
    {"LP", 4, {0, 5, 8, 11}, {-2, -2, -1, 4}},
    {"HP", 4, {0, 3, 6, 11}, {4, -1, -2, -2}},
    {"BP", 5, {0, 3, 5.5, 8, 11}, {4, -1, -2.5, -1, 4}},
};

Legend SineLegend()
{
  Legend l = {"SINE", 17, {}, {}};
  // 17 points over one full period 16 pixels wide; the sign flip makes the first half rise on
  // screen, where y grows downward.
  for (int i = 0; i <= 16; ++i)
  {
    l.px[i] = i;
    l.py[i] = -3.5 * std::sin(2.0 * kPi * i / 16.0);
  }
  return l;
}

// The LFO shapes: falling ramp, square, sine.
const Legend kWaveLegends[3] = {
    {"RAMP", 5, {0, 0, 8, 8, 16}, {3.5, -3.5, 3.5, -3.5, 3.5}},
    {"SQUARE", 6, {0, 0, 8, 8, 16, 16}, {3.5, -3.5, -3.5, 3.5, 3.5, -3.5}},
    SineLegend(),
};

// Text turned a quarter left (reading upwards), its baseline side towards x + cellHeight.
void UpwardText(RAS_IBitmap* bmp, Fonts& fonts, Face face, int height, const std::string& text, int x, int yBottom,
                Color c, double tracking)
{
  // Four spare columns keep the last glyph from being cut.
  const int w = fonts.Measure(face, height, text, tracking) + 4;
  const int h = fonts.LineHeight(face, height);
  std::unique_ptr<RAS_MemBitmap> cov = Opaque(w, h, Hex(0x000000));
  // White text on opaque black, so a pixel's red channel is the text's coverage there.
  fonts.Draw(cov.get(), face, height, text, 0, 0, Align::Left, Hex(0xFFFFFF), tracking);
  for (int v = 0; v < h; ++v)
    for (int u = 0; u < w; ++u)
    {
      const int a = RAS_PixelR(RAS_RowPtr(cov.get(), v)[u]);
      // Column u maps to a row counted up from yBottom and row v to a column right of x, turning
      // the text a quarter turn left.
      if (a > 0) Blend(bmp, x + v, yBottom - u, c, a / 255.0);
    }
}

void NamePlate(RAS_IBitmap* bmp, Fonts& fonts)
{
  const Plate& p = kBrand;
  DrawPlate(bmp, p, Hex(0x1A1D22), Hex(0x121418));
  const int nameW = fonts.Measure(Face::SansBold, 20, "QUORVEL", 5.0);
  // Centres the text's line height across the plate's width.
  const int x = p.x + (p.w - fonts.LineHeight(Face::SansBold, 20)) / 2 + 1;
  const int bottom = p.y + p.h - 14;
  UpwardText(bmp, fonts, Face::SansBold, 20, "QUORVEL", x, bottom, Hex(0xE3E7EC), 5.0);
  // The dot sits on the plate's centre line, 14 pixels above where the upright name ends.
  const double mx = p.x + p.w * 0.5 - 0.5, my = bottom - nameW - 14;
  FillSolid(
      bmp, Around(mx, my, 4), [=](double px, double py) { return SdCircle(px, py, mx, my, 3.0); }, kTitle);
  const int vx = p.x + (p.w - fonts.LineHeight(Face::CondensedBold, 11)) / 2 + 1;
  // The second line ends 12 pixels above the dot.
  UpwardText(bmp, fonts, Face::CondensedBold, 11, "HAVRIK  STEP GATE", vx, (int)my - 12, kLabelDim, 2.0);
}

void Sequencer(RAS_IBitmap* bmp, Fonts& fonts)
{
  const Plate& p = kSequencer;
  Title(bmp, fonts, "STEP SEQUENCER", p.x + 10, p.y + 4, 548);
  // The step numbers take their positions from kControls[20], the steps 32 pixels apart.
  const Placement& first = kControls[20];
  const BitmapSpec& sw = kBitmaps[kStepSwitch];
  for (int i = 0; i < kNumSteps; ++i)
  {
    const double cx = first.x + 32 * i + sw.w * 0.5;
    // Steps 1, 5, 9 and 13 are brighter, marking each beat.
    const bool downbeat = i % 4 == 0;
    fonts.Draw(bmp, Face::CondensedBold, kLabelHeight, std::to_string(i + 1), cx, kLedY - 13, Align::Center,
               downbeat ? kLabel : kLabelDim);
  }
  // Engraved lines between the beats.
  for (int g = 1; g < 4; ++g)
  {
    // Three lines, 2.5 pixels before steps 5, 9 and 13.
    const double x = first.x + 32 * 4 * g - 2.5;
    FillSolid(
        bmp, {(int)x - 2, kLedY - 14, (int)x + 3, 455},
        [=](double px, double py) { return SdSegment(px, py, x, kLedY - 12, x, 452, 0.5); }, kEngrave, 0.9);
    FillSolid(
        bmp, {(int)x - 2, kLedY - 14, (int)x + 3, 455},
        [=](double px, double py) { return SdSegment(px, py, x + 1, kLedY - 12, x + 1, 452, 0.5); }, kRule, 0.8);
  }
}

}  // namespace

void DrawBackground(RAS_IBitmap* bmp, Fonts& fonts)
{
  // A solid fill first, then a gradient whose distance is always -100, so every pixel of the box
  // counts as inside it.
  RAS_FillRect(bmp, 0, 0, kEditorW, kEditorH, ToPixel(kPanelBottom), 1.0f, RAS_BLIT_COPY);
  Fill(
      bmp, {0, 0, kEditorW - 1, kEditorH - 1}, [](double, double) { return -100.0; },
      Vertical{0.0, (double)kEditorH, kPanelTop, kPanelBottom});

  // The brand plate is left out here; NamePlate draws it with its own darker colours.
  for (const Plate* p : {&kFilter, &kTrigger, &kAmpEnv, &kAmpLfo, &kFilterEnv, &kFilterLfo, &kSequencer})
    DrawPlate(bmp, *p, kPlateTop, kPlateBottom);
  NamePlate(bmp, fonts);

  // The trigger and the mix share a plate.
  FillSolid(
      bmp, {kMixDivider - 2, kTrigger.y + 6, kMixDivider + 3, kTrigger.y + kTrigger.h - 6},
      [](double x, double y) { return SdSegment(x, y, kMixDivider, 16, kMixDivider, 126, 0.5); }, kEngrave);
  FillSolid(
      bmp, {kMixDivider - 2, kTrigger.y + 6, kMixDivider + 3, kTrigger.y + kTrigger.h - 6},
      [](double x, double y) { return SdSegment(x, y, kMixDivider + 1, 16, kMixDivider + 1, 126, 0.5); }, kRule);

  Title(bmp, fonts, "FILTER", kFilter.x + 10, kFilter.y + 4, 270);
  Title(bmp, fonts, "TRIGGER", kTrigger.x + 10, kTrigger.y + 4, kMixDivider - 10);
  Title(bmp, fonts, "MIX", kMixDivider + 10, kTrigger.y + 4, kTrigger.x + kTrigger.w - 10);
  Title(bmp, fonts, "AMP ENVELOPE", kAmpEnv.x + 10, kAmpEnv.y + 4, kAmpEnv.x + kAmpEnv.w - 10);
  Title(bmp, fonts, "FILTER ENVELOPE", kFilterEnv.x + 10, kFilterEnv.y + 4, kFilterEnv.x + kFilterEnv.w - 10);
  Title(bmp, fonts, "AMP LFO", kAmpLfo.x + 10, kAmpLfo.y + 4, 490);
  Title(bmp, fonts, "FILTER LFO", kFilterLfo.x + 10, kFilterLfo.y + 4, 490);
  Sequencer(bmp, fonts);

  // Labels go after the plates and titles so nothing covers them.
  for (const Placement& p : kControls) ControlLabel(bmp, fonts, p);
  // Icon widths match the legends' extents: the filter shapes span 11 pixels, the wave shapes 16.
  SelectorLegends(bmp, fonts, kControls[17].x, kControls[17].y, kFilterLegends, 11);
  SelectorLegends(bmp, fonts, kControls[18].x, kControls[18].y, kWaveLegends, 16);
  SelectorLegends(bmp, fonts, kControls[19].x, kControls[19].y, kWaveLegends, 16);
}

}  // namespace art
