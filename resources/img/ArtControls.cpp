/*
 * Renders single frames of the control filmstrips from signed-distance shapes. DrawControlFrame
 * picks a painter by bitmap id, and each painter layers shadow, bezel, body, lit parts and text
 * back to front, so a later fill covers an earlier one. Angles come from FrameAngle, which spreads
 * frames 0..frames-1 evenly over one shared 270-degree sweep. FrameText supplies the strings the
 * rate and mixer knobs print, so the frame must stay within the name table of its id. The
 * two-state painters treat only frame 1 as on.
 */
#include "resources/img/ArtControls.h"

#include <cstdio>

#include "resources/img/ArtStyle.h"

namespace art
{

using namespace style;

namespace
{

// Knobs sweep 270 degrees, from 135 degrees left of straight up to 135 right.
const double kMinAngle = Deg(-135.0);
const double kMaxAngle = Deg(135.0);

// Linear map of frame onto kMinAngle..kMaxAngle. With 8 frames, frame 0 gives -135 degrees, frame
// 7 gives +135, and frame 2 gives -135 + 270 * 2 / 7, about -57.9. frames must be at least 2, or
// the division is by zero.
double FrameAngle(int frame, int frames)
{
  return kMinAngle + (kMaxAngle - kMinAngle) * frame / (frames - 1);
}

// The knob itself: shadow, a dark turned-metal body with a bevelled rim and a
// shallow dish, and a short pointer from `from` to `to` (radii) at angle a.
void KnobBody(RAS_IBitmap* bmp, double cx, double cy, double r, double a, double from, double to, double halfWidth)
{
  // Named because the radial fill below reuses the same circle.
  auto body = [=](double x, double y) { return SdCircle(x, y, cx, cy, r); };
  // Drop shadow: the circle is moved 1.5 px down and fades over 4 px, so the box reaches r + 4
  // below the centre.
  Glow(
      bmp, Around(cx, cy + 2, r + 4), [=](double x, double y) { return SdCircle(x, y, cx, cy + 1.5, r); }, kShadow, 0.6,
      4.0);
  // The edge disc is 0.8 px wider than the body drawn next, which leaves a dark rim around it.
  FillSolid(
      bmp, Around(cx, cy, r + 1), [=](double x, double y) { return SdCircle(x, y, cx, cy, r + 0.8); }, kEdge);
  // The highlight centre sits up and to the left, at (cx - 0.35r, cy - 0.55r), and fades to dark
  // over 1.7r.
  Fill(bmp, Around(cx, cy, r), body, Radial{cx - r * 0.35, cy - r * 0.55, r * 1.7, kBodyLight, kBodyDark});
  // Light catches the upper rim, the lower rim falls into shade.
  FillSolid(
      bmp, Around(cx, cy, r), [=](double x, double y) { return SdArc(x, y, cx, cy, r - 1.0, 0.45, Deg(-60), Deg(60)); },
      Hex(0x9AA1AC), 0.55);
  // At r = 20 the dish has a radius of 12.4.
  const double dish = r * 0.62;
  Fill(
      bmp, Around(cx, cy, dish), [=](double x, double y) { return SdCircle(x, y, cx, cy, dish); },
      Vertical{cy - dish, cy + dish, Hex(0x2B2F36), Hex(0x4A505A)});
  // Taking |distance| - 0.35 turns the dish circle into a ring about 0.7 px wide, which outlines
  // the dish.
  FillSolid(
      bmp, Around(cx, cy, dish + 1), [=](double x, double y) { return std::fabs(SdCircle(x, y, cx, cy, dish)) - 0.35; },
      Hex(0x1A1D22), 0.8);
  // Drawn last so the pointer lies over the dish. It runs along angle a from radius from to radius
  // to.
  FillSolid(
      bmp, Around(cx, cy, r),
      [=](double x, double y)
      { return SdSegment(x, y, ArcX(cx, from, a), ArcY(cy, from, a), ArcX(cx, to, a), ArcY(cy, to, a), halfWidth); },
      kPointer);
}

// A value ring: dark track over the whole sweep and a lit arc up to angle a.
void ValueRing(RAS_IBitmap* bmp, double cx, double cy, double r, double halfWidth, double a, Color lit)
{
  // The track is 0.6 px wider on each side and the lit arc 0.4 px narrower, so a dark border shows
  // around the lit part.
  FillSolid(
      bmp, Around(cx, cy, r + halfWidth + 1),
      [=](double x, double y) { return SdArc(x, y, cx, cy, r, halfWidth + 0.6, kMinAngle, kMaxAngle); }, kTrack);
  // SdArc with a0 == a1 would still draw a round dot at the end point. Returning here keeps the
  // lowest value showing the bare track.
  if (a <= kMinAngle) return;
  auto arc = [=](double x, double y) { return SdArc(x, y, cx, cy, r, halfWidth - 0.4, kMinAngle, a); };
  // The glow spreads 3 px, so its box is 3 px larger than the fill's.
  Glow(bmp, Around(cx, cy, r + halfWidth + 4), arc, lit, 0.35, 3.0);
  FillSolid(bmp, Around(cx, cy, r + halfWidth + 1), arc, lit);
}

void Knob(RAS_IBitmap* bmp, int frame, int frames)
{
  // 31.5 is the centre of a 64-pixel frame, because pixel centres lie on integers 0..63.
  const double c = 31.5, a = FrameAngle(frame, frames);
  // Frame 0 is forced to kMinAngle, so the ring stays dark even if FrameAngle rounds.
  ValueRing(bmp, c, c, 27.0, 2.0, frame > 0 ? a : kMinAngle, kAmber);
  KnobBody(bmp, c, c, 20.0, a, 7.0, 18.2, 1.3);
}

// The eight rates of an LFO as the note length of one cycle; with "Triple"
// they become triplets.
const char* const kRateNames[8] = {"1/2", "1/4", "1/8", "1/16", "1/32", "1/64", "1/128", "1/256"};

void RateKnob(RAS_IBitmap* bmp, int frame, Fonts& fonts)
{
  // One position per rate, so the pointer lands exactly on dot `frame`.
  const double c = 31.5, r = 27.0, a = FrameAngle(frame, 8);
  for (int k = 0; k < 8; ++k)
  {
    const double ak = FrameAngle(k, 8), dx = ArcX(c, r, ak), dy = ArcY(c, r, ak);
    auto dot = [=](double x, double y) { return SdCircle(x, y, dx, dy, 2.2); };
    // Every dot up to the current rate is lit, and the current one is drawn hotter.
    if (k <= frame)
    {
      Glow(bmp, Around(dx, dy, 6), dot, kAmber, 0.35, 3.0);
      FillSolid(bmp, Around(dx, dy, 3), dot, k == frame ? kAmberHot : kAmber);
    }
    else
    {
      FillSolid(bmp, Around(dx, dy, 3), dot, Hex(0x363B44));
    }
  }
  // The pointer starts at radius 14 rather than 7, which keeps the middle clear for the rate
  // label.
  KnobBody(bmp, c, c, 20.0, a, 14.0, 18.2, 1.3);
  // frame must be 0..7 to index kRateNames.
  fonts.Draw(bmp, Face::CondensedBold, 11, kRateNames[frame], c + 0.5, 26, Align::Center, kAmber);
}

void BigButton(RAS_IBitmap* bmp, int frame)
{
  const double c = 31.5;
  const bool on = frame == 1;
  // Shadow 1.5 px below, fading over 3 px.
  Glow(
      bmp, Around(c, c + 2, 32), [=](double x, double y) { return SdCircle(x, y, c, c + 1.5, 28.5); }, kShadow, 0.6,
      3.0);
  Fill(
      bmp, Around(c, c, 30), [=](double x, double y) { return SdCircle(x, y, c, c, 29.5); },
      Vertical{c - 30, c + 30, Hex(0x3A3F48), Hex(0x111316)});
  // |distance| - 0.4 gives a thin outline on the bezel edge.
  FillSolid(
      bmp, Around(c, c, 30), [=](double x, double y) { return std::fabs(SdCircle(x, y, c, c, 29.5)) - 0.4; }, kEdge);
  // The light ring between bezel and cap.
  auto ring = [=](double x, double y) { return std::fabs(SdCircle(x, y, c, c, 25.3)) - 1.5; };
  // Pressed, the ring glows and uses kAmberHot. Released, it is a dim amber band.
  if (on)
  {
    Glow(bmp, Around(c, c, 30), ring, kAmber, 0.5, 3.5);
    FillSolid(bmp, Around(c, c, 28), ring, kAmberHot);
  }
  else
  {
    FillSolid(bmp, Around(c, c, 28), ring, kAmberDim);
  }
  // The cap sits a pixel lower while pressed.
  const double cy = on ? c + 1.0 : c;
  FillSolid(
      bmp, Around(c, cy, 24), [=](double x, double y) { return SdCircle(x, y, c, cy, 22.8); }, kEdge);
  // The pressed cap uses a smaller, warmer and darker gradient.
  Fill(
      bmp, Around(c, cy, 23), [=](double x, double y) { return SdCircle(x, y, c, cy, 22.0); },
      on ? Radial{c - 6, cy - 9, 36, Hex(0x4E4A44), Hex(0x24252A)}
         : Radial{c - 7, cy - 10, 38, Hex(0x646B76), Hex(0x2A2E35)});
  // The rim highlight is drawn at half strength while pressed.
  FillSolid(
      bmp, Around(c, cy, 23), [=](double x, double y) { return SdArc(x, y, c, cy, 21.0, 0.5, Deg(-55), Deg(55)); },
      Hex(0xA0A7B2), on ? 0.25 : 0.5);
  // A gate pulse: what the button does.
  const double px[6] = {-11, -5, -5, 5, 5, 11}, py[6] = {5, 5, -5, -5, 5, 5};
  const Color icon = on ? kAmberHot : Hex(0xA9B0BA);
  // Five segments join the six points. With y pointing down this traces low, a rise, high, a fall,
  // then low again.
  for (int i = 0; i < 5; ++i)
  {
    auto seg = [=](double x, double y)
    { return SdSegment(x, y, c + px[i], cy + py[i], c + px[i + 1], cy + py[i + 1], 1.1); };
    // Each segment gets its own glow, so the halo follows the whole pulse.
    if (on) Glow(bmp, Around(c, cy, 16), seg, kAmber, 0.25, 2.5);
    FillSolid(bmp, Around(c, cy, 14), seg, icon);
  }
}

// A rounded key with shadow and edge, filled by paint.
template <class Paint>
void Key(RAS_IBitmap* bmp, double x0, double y0, double x1, double y1, double rad, Paint paint)
{
  // Casting to int truncates the corners. The box reaches 4 px below to hold the shadow, which
  // sits 1.5 px lower.
  Glow(
      bmp, {(int)x0 - 3, (int)y0 - 3, (int)x1 + 3, (int)y1 + 4},
      [=](double x, double y) { return SdRoundRect(x, y, x0, y0 + 1.5, x1, y1 + 1.5, rad); }, kShadow, 0.55, 2.5);
  FillSolid(
      bmp, {(int)x0 - 2, (int)y0 - 2, (int)x1 + 2, (int)y1 + 2},
      [=](double x, double y) { return SdRoundRect(x, y, x0, y0, x1, y1, rad); }, kEdge);
  // The face is inset 0.8 px, so the kEdge shape behind it shows as a rim.
  Fill(
      bmp, {(int)x0 - 1, (int)y0 - 1, (int)x1 + 1, (int)y1 + 1},
      [=](double x, double y) { return SdRoundRect(x, y, x0 + 0.8, y0 + 0.8, x1 - 0.8, y1 - 0.8, rad - 0.8); }, paint);
}

void Switch(RAS_IBitmap* bmp, int frame)
{
  const bool on = frame == 1;
  Key(bmp, 0.5, 0.0, 30.5, 17.0, 3.5, Vertical{0.0, 17.0, Hex(0x4C525C), Hex(0x2B2F36)});
  // A thin highlight line along the top of the key.
  FillSolid(
      bmp, {2, 1, 29, 3}, [](double x, double y) { return SdSegment(x, y, 4.0, 1.6, 27.0, 1.6, 0.35); }, Hex(0x7E8692),
      0.6);
  auto lamp = [](double x, double y) { return SdRoundRect(x, y, 8.5, 7.0, 22.5, 10.5, 1.7); };
  // Lit, the lamp window glows and fades from kAmberHot to kAmber. Unlit, it is a dark window with
  // a dim amber strip inside.
  if (on)
  {
    Glow(bmp, {0, 0, 31, 19}, lamp, kAmber, 0.55, 4.0);
    Fill(bmp, {6, 5, 25, 13}, lamp, Vertical{7.0, 10.5, kAmberHot, kAmber});
  }
  else
  {
    FillSolid(bmp, {6, 5, 25, 13}, lamp, Hex(0x17191D));
    FillSolid(
        bmp, {6, 5, 25, 13}, [=](double x, double y) { return SdRoundRect(x, y, 9.3, 7.8, 21.7, 9.7, 1.0); },
        kAmberDim);
  }
}

void StepSwitch(RAS_IBitmap* bmp, int frame)
{
  const bool on = frame == 1;
  if (on)
    Key(bmp, 1.0, 0.5, 26.0, 26.5, 3.0, Vertical{0.5, 26.5, Hex(0xFFC35E), Hex(0xE07F12)});
  else
    Key(bmp, 1.0, 0.5, 26.0, 26.5, 3.0, Vertical{0.5, 26.5, Hex(0x454A54), Hex(0x2A2E35)});
  // A sheen along the top edge; a lit key also glows from the middle.
  FillSolid(
      bmp, {2, 1, 26, 4}, [](double x, double y) { return SdSegment(x, y, 4.5, 2.2, 22.5, 2.2, 0.4); },
      on ? Hex(0xFFF0C8) : Hex(0x8A919C), on ? 0.8 : 0.55);
  // A wide, soft glow from a small centre disc lights the key from inside.
  if (on)
    Glow(
        bmp, {2, 2, 25, 25}, [](double x, double y) { return SdCircle(x, y, 13.5, 13.5, 3.0); }, Hex(0xFFE6B0), 0.45,
        9.0);
}

void Led(RAS_IBitmap* bmp, int frame)
{
  const bool on = frame == 1;
  // The centre of the 22 x 18 frame is (10.5, 8.5).
  const double cx = 10.5, cy = 8.5;
  auto lens = [=](double x, double y) { return SdCircle(x, y, cx, cy, 4.8); };
  // The glow goes first, so the bezel drawn next covers its inner part.
  if (on) Glow(bmp, Around(cx, cy, 9), lens, kGreen, 0.75, 3.6);
  FillSolid(
      bmp, Around(cx, cy, 7), [=](double x, double y) { return SdCircle(x, y, cx, cy, 6.0); }, kEdge);
  // With 0 pointing up and angles running clockwise, 100..260 degrees is the lower rim, which gets
  // a faint highlight.
  FillSolid(
      bmp, Around(cx, cy, 7), [=](double x, double y) { return SdArc(x, y, cx, cy, 5.9, 0.45, Deg(100), Deg(260)); },
      Hex(0x4A505A), 0.7);
  if (on)
    Fill(bmp, Around(cx, cy, 6), lens, Radial{cx - 0.8, cy - 1.0, 6.0, kGreenHot, kGreen});
  else
    Fill(bmp, Around(cx, cy, 6), lens, Radial{cx - 1.2, cy - 1.5, 6.5, Hex(0x2E5638), Hex(0x10241A)});
  // A specular spot above and to the left of the centre. It is brighter when on.
  FillSolid(
      bmp, Around(cx, cy, 3), [=](double x, double y) { return SdCircle(x, y, cx - 1.7, cy - 1.9, 1.2); },
      Hex(0xFFFFFF), on ? 0.7 : 0.3);
}

// Handle centres of the three positions, from the lowest value at the bottom.
double SelectorY(int position)
{
  // Position 0 is at y 60, 1 at 36 and 2 at 12.
  return 60.0 - 24.0 * position;
}

void Selector(RAS_IBitmap* bmp, int frame)
{
  const double sx = 11.5;
  // Outer slot first, then a narrower groove inside it.
  FillSolid(
      bmp, {7, 1, 16, 71}, [=](double x, double y) { return SdRoundRect(x, y, sx - 2.5, 2.5, sx + 2.5, 69.5, 2.5); },
      Hex(0x08090B));
  FillSolid(
      bmp, {7, 1, 16, 71}, [=](double x, double y) { return SdRoundRect(x, y, sx - 1.0, 4.0, sx + 1.0, 68.0, 1.0); },
      Hex(0x1B1E23));
  // A short tick on each side of the slot marks each of the three positions.
  for (int k = 0; k < 3; ++k)
  {
    const double ty = SelectorY(k);
    FillSolid(
        bmp, {0, (int)ty - 2, 22, (int)ty + 2},
        [=](double x, double y)
        { return std::min(SdSegment(x, y, 1.5, ty, 5.5, ty, 0.5), SdSegment(x, y, 17.5, ty, 21.5, ty, 0.5)); },
        Hex(0x5A616C));
  }
  // frame must be 0..2.
  const double hy = SelectorY(frame);
  Key(bmp, 1.0, hy - 6.5, 22.0, hy + 6.5, 2.5, Vertical{hy - 6.5, hy + 6.5, Hex(0xDADEE4), Hex(0x8D949E)});
  FillSolid(
      bmp, {2, (int)hy - 2, 21, (int)hy + 2},
      [=](double x, double y) { return SdSegment(x, y, 4.0, hy, 19.0, hy, 0.6); }, Hex(0x2C3037));
  FillSolid(
      bmp, {2, (int)hy - 1, 21, (int)hy + 3},
      [=](double x, double y) { return SdSegment(x, y, 4.0, hy + 1.4, 19.0, hy + 1.4, 0.4); }, Hex(0xF4F6F8), 0.8);
  for (int k = 0; k < 3; ++k)
  {
    const double ly = SelectorY(k), lx = 29.0;
    auto lamp = [=](double x, double y) { return SdCircle(x, y, lx, ly, 2.3); };
    FillSolid(
        bmp, Around(lx, ly, 4), [=](double x, double y) { return SdCircle(x, y, lx, ly, 3.1); }, kEdge);
    // Only the lamp beside the handle's current position is lit.
    if (k == frame)
    {
      Glow(bmp, Around(lx, ly, 7), lamp, kAmber, 0.5, 3.0);
      FillSolid(bmp, Around(lx, ly, 3), lamp, kAmberHot);
    }
    else
    {
      FillSolid(bmp, Around(lx, ly, 3), lamp, Hex(0x3A2F22));
    }
  }
}

// Step length per "Arp Speed" value 1..9 (a step of n/64 notes).
const char* const kSpeedNames[9] = {"1/8", "7/64", "3/32", "5/64", "1/16", "3/64", "1/32", "1/64", "1/128"};

void MixerKnob(RAS_IBitmap* bmp, BitmapId id, int frame, Fonts& fonts)
{
  // Each of the three mixer knobs has its own frame count, so the sweep spacing comes from its row
  // in kBitmaps.
  const int frames = kBitmaps[id].frames;
  // 15.5 centres the knob in the 32-px width. The read-out fills rows 30..41 below it.
  const double c = 15.5, a = FrameAngle(frame, frames);
  ValueRing(bmp, c, c, 13.0, 1.5, frame > 0 ? a : kMinAngle, kBlue);
  KnobBody(bmp, c, c, 9.0, a, 3.0, 8.2, 1.0);
  // The value read-out under the knob.
  FillSolid(
      bmp, {0, 30, 31, 41}, [](double x, double y) { return SdRoundRect(x, y, 0.5, 30.5, 30.5, 41.5, 2.5); },
      Hex(0x2B3038));
  FillSolid(
      bmp, {0, 30, 31, 41}, [](double x, double y) { return SdRoundRect(x, y, 1.5, 31.5, 29.5, 40.5, 1.8); },
      Hex(0x0B0D10));
  // FrameText gives the same string the editor's value maps to, so the printed value tracks the
  // frame.
  fonts.Draw(bmp, Face::CondensedBold, 11, FrameText(id, frame), c + 0.5, 30, Align::Center, kBlueText);
}

}  // namespace

std::string FrameText(BitmapId id, int frame)
{
  char buf[16];
  switch (id)
  {
    case kRateKnob:
      // frame must be 0..7.
      return kRateNames[frame];
    case kSpeedKnob:
      // frame must be 0..8.
      return kSpeedNames[frame];
    case kIntervalKnob:
      // Frame 0 shows 2, so frame k shows k + 2.
      std::snprintf(buf, sizeof buf, "%d", 2 + frame);
      return buf;
    case kNoteLenKnob:
      // 0.1 .. 1.0 of a step, linear.
      std::snprintf(buf, sizeof buf, "%d%%", (int)std::lround(100.0 * (0.1 + 0.9 * frame / 63.0)));
      return buf;
    default:
      return "";
  }
}

// Controls draw over what bmp already holds, so the caller supplies the backdrop for each pass.
void DrawControlFrame(BitmapId id, int frame, RAS_IBitmap* bmp, Fonts& fonts)
{
  switch (id)
  {
    case kKnob:
      Knob(bmp, frame, kBitmaps[id].frames);
      break;
    case kRateKnob:
      RateKnob(bmp, frame, fonts);
      break;
    case kBigButton:
      BigButton(bmp, frame);
      break;
    case kSelector:
      Selector(bmp, frame);
      break;
    case kSwitch:
      Switch(bmp, frame);
      break;
    case kStepSwitch:
      StepSwitch(bmp, frame);
      break;
    case kLed:
      Led(bmp, frame);
      break;
    case kSpeedKnob:
    // These three differ only in frame count and read-out text, so they share one painter.
    case kIntervalKnob:
    case kNoteLenKnob:
      MixerKnob(bmp, id, frame, fonts);
      break;
    // The background is drawn by DrawBackground, not here.
    case kBackground:
    case kNumBitmaps:
      break;
  }
}

}  // namespace art
