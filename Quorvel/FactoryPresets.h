#pragma once
// The factory programs as data: a name and the 42 parameter values in index order,
// written the way they read in the preset list (first twenty values, the sixteen
// step switches as digits, the last six values).

#include "Quorvel/QuorvelParams.h"

// The three runs of a row, in parameter index order.
constexpr int kPresetHeadValues = 20;  // "Amplitude Attack" .. "LFO Filter Type"
constexpr int kPresetTailValues = 6;   // "Step On Off" .. "Dry Wet"
static_assert(kPresetHeadValues == kStep1 && kStep1 + kNumSteps == kStepOnOff &&
                  kStepOnOff + kPresetTailValues == kNumParams,
              "a factory preset row is the first twenty values, the sixteen steps and the last six: every parameter");

struct FactoryPreset
{
  const char* name;
  double head[kPresetHeadValues];
  const char* steps;  // "Step Seq 1" .. "Step Seq 16", one '0' or '1' each
  double tail[kPresetTailValues];
};

constexpr int kNumFactoryPresets = 27;
extern const FactoryPreset factoryPresets[kNumFactoryPresets];

// Value of parameter idx (0..41) in a factory preset.
double FactoryPresetValue(const FactoryPreset& preset, int idx);
