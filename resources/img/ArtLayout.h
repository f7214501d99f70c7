#pragma once
// Where the editor's controls sit and what their bitmaps hold: the artwork
// is drawn to fit this placement. The places, the file names, the frame counts
// and which bitmap each parameter's control shows come from the plug-in's own
// tables (Quorvel/QuorvelParams.h, Quorvel/QuorvelLayout.h), linked into this
// program, so the pictures cannot disagree with the editor; this file adds
// only what the artwork alone knows: the size of a frame and the labels.

#include "Quorvel/QuorvelLayout.h"
#include "Quorvel/QuorvelParams.h"

namespace art
{

constexpr int kEditorW = kEditorWidth;
constexpr int kEditorH = kEditorHeight;

// The editor's bitmaps, in its load order.
enum BitmapId
{
  kBackground = kBmpBackground,
  kKnob = kBmpKnob,
  kBigButton = kBmpBigButton,
  kSelector = kBmpTypeSelector,
  kSwitch = kBmpSwitch,
  kStepSwitch = kBmpStepSwitch,
  kLed = kBmpStepLight,
  kRateKnob = kBmpRateKnob,
  kSpeedKnob = kBmpSpeedKnob,
  kIntervalKnob = kBmpIntervalKnob,
  kNoteLenKnob = kBmpNoteLengthKnob,
  kNumBitmaps = kNumEditorBitmaps
};

struct BitmapSpec
{
  const char* file;  // as the editor names it, without directory
  int frames;
  int w, h;  // one frame (the artwork's own)
};
extern const BitmapSpec kBitmaps[kNumBitmaps];

enum class LabelAt
{
  Above,
  Below,
};

struct Placement
{
  int x, y;
  BitmapId bitmap;
  const char* label;
  LabelAt at;
};
// One row per parameter, in parameter order.
extern const Placement kControls[kNumParams];

// The sixteen step indicators.
inline int LedX(int step)
{
  return kStepLightX + kStepLightSpacing * step;
}
constexpr int kLedY = kStepLightY;

}  // namespace art
