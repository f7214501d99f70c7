#pragma once
// Where the editor's controls sit and what their bitmaps hold: the artwork
// is drawn to fit this placement. The positions repeat the x and y columns of
// the plug-in's parameter table (Quorvel/QuorvelParams.cpp); the bitmaps and
// their frame counts are the ones the editor loads.

namespace art
{

constexpr int kEditorW = 664;
constexpr int kEditorH = 472;

enum BitmapId
{
  kBackground,
  kKnob,
  kBigButton,
  kSelector,
  kSwitch,
  kStepSwitch,
  kLed,
  kRateKnob,
  kSpeedKnob,
  kIntervalKnob,
  kNoteLenKnob,
  kNumBitmaps
};

struct BitmapSpec
{
  const char* file;  // as the editor names it, without directory
  int frames;
  int w, h;  // one frame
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
constexpr int kNumParams = 42;
// One row per parameter, in parameter order.
extern const Placement kControls[kNumParams];

// The sixteen step indicators.
constexpr int kNumSteps = 16;
inline int LedX(int step)
{
  return 26 + 32 * step;
}
constexpr int kLedY = 402;

}  // namespace art
