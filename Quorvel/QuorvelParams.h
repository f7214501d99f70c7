#pragma once
// The plug-in's parameter set: index identifiers, the static property table the
// parameters and the editor are built from, and the step-length table.

enum EParams
{
  kAmpAttack = 0,
  kAmpDecay,
  kAmpSustain,
  kAmpRelease,
  kFilterAttack,
  kFilterDecay,
  kFilterSustain,
  kFilterRelease,
  kFilterCutoff,
  kFilterResonance,
  kLFODepth,
  kLFORate,
  kLFOTriple,
  kLFOFilterDepth,
  kLFOFilterRate,
  kLFOFilterTriple,
  kPush,
  kFilterType,
  kLFOAmpType,
  kLFOFilterType,
  kStep1,
  kStep2,
  kStep3,
  kStep4,
  kStep5,
  kStep6,
  kStep7,
  kStep8,
  kStep9,
  kStep10,
  kStep11,
  kStep12,
  kStep13,
  kStep14,
  kStep15,
  kStep16,
  kStepOnOff,
  kSeqNoteLen,
  kArpIntervall,
  kArpSpeed,
  kFilterEnvelope,
  kDryWet,
  kNumParams
};

constexpr int kNumSteps = 16;
constexpr int kNumPrograms = 30;

// One row per parameter, in index order. For enumerations the maximum column is
// the number of values; on/off rows carry only a default (steps take theirs from
// the engine's initial pattern). x and y place the parameter's editor control.
struct ParameterProperty
{
  const char* name;
  int x;
  int y;
  double defaultVal;
  double minVal;
  double maxVal;
};

extern const ParameterProperty parameterProperties[kNumParams];

// Step length in 1/64 notes, indexed by "Arp Speed"; 0 stands for half a 1/64.
extern const int speed_array[10];
