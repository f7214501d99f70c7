#pragma once
// The editor's layout as tables: its size and bundle, the bitmaps it loads (in
// load order, with their resource ids, file names and frame counts), where the
// step lights sit, and which control each parameter gets. The parameter
// controls sit at the x and y of the parameter table (QuorvelParams.h).
//
// Like the parameter table, these tables depend on nothing, so the program that
// draws the artwork places and sizes its pictures from the very same rows.

#include "Quorvel/QuorvelParams.h"

constexpr int kEditorWidth = 664;
constexpr int kEditorHeight = 472;
// 0: the editor's timer runs at its default rate.
constexpr int kEditorFPS = 0;
// The bundle whose compiled-in resources hold the bitmaps.
constexpr const char* kEditorBundleID = "com.Havrik.vst.Quorvel";

// The bitmaps, in the order the editor loads them.
enum EEditorBitmap
{
  kBmpBackground = 0,
  kBmpKnob,            // continuous knobs
  kBmpBigButton,       // "Push!!"
  kBmpTypeSelector,    // filter type and LFO waves
  kBmpSwitch,          // the triple switches and "Step On Off"
  kBmpStepSwitch,      // "Step Seq 1" .. "Step Seq 16"
  kBmpStepLight,       // the step indicators
  kBmpRateKnob,        // "LFO Rate", "LFO Filter Rate"
  kBmpSpeedKnob,       // "Arp Speed"
  kBmpIntervalKnob,    // "Arp Intervall"
  kBmpNoteLengthKnob,  // "Seq Note Len"
  kNumEditorBitmaps
};

struct EditorBitmap
{
  int id;
  // As the editor asks for it: only the base name finds the file, so the
  // directories (two spellings) and the spaces are as they have always been.
  const char* name;
  int frames;  // stacked top to bottom
};
extern const EditorBitmap kEditorBitmaps[kNumEditorBitmaps];

// Step indicator i sits at (kStepLightX + kStepLightSpacing * i, kStepLightY).
constexpr int kStepLightX = 26;
constexpr int kStepLightSpacing = 32;
constexpr int kStepLightY = 402;
// The indicators carry these parameter indices, which no parameter has.
constexpr int kStepLightParamBase = kNumParams;

enum EParamControlClass
{
  kCtrlKnobMulti,  // a filmstrip knob, vertical drag
  kCtrlSwitch,     // toggles on every press
  kCtrlContact     // on while pressed
};

struct ParamControl
{
  EParamControlClass cls;
  EEditorBitmap bitmap;
  double gearing;  // knobs only: a drag over gearing x the knob's height sweeps it
};
// One row per parameter, in parameter order.
extern const ParamControl kParamControls[kNumParams];
