/*
 * Turns the parameter table into the host's parameters and turns each parameter change into engine
 * state. CreateParams gives each row its kind by index (steps and on/off rows as booleans, the two
 * LFO rates and the two Arp settings as integers, the three selectors as enumerations, the rest as
 * doubles), then applies the response curves of kShapes. OnParamChange, under the instance mutex,
 * reads the parameter's value and routes it to the envelopes, filters, LFOs or sequencer fields.
 * Rate and triple changes recompute an LFO frequency with the last transport tempo, and note
 * length and speed changes recompute the step timing.
 */
#include <cmath>
#include <mutex>

#include "Quorvel/HostNumbers.h"
#include "Quorvel/Quorvel.h"

namespace
{

struct ShapeOf
{
  int paramIdx;
  double shape;
};

// Finer resolution at the low end for times and levels; "Dry Wet" the other way.
constexpr ShapeOf kShapes[] = {
    {kAmpAttack, 3.0},      {kAmpDecay, 3.0},       {kAmpRelease, 3.0},    {kFilterAttack, 3.0},    {kFilterDecay, 3.0},
    {kFilterRelease, 3.0},  {kAmpSustain, 2.0},     {kFilterSustain, 2.0}, {kFilterResonance, 2.0}, {kLFODepth, 2.0},
    {kLFOFilterDepth, 2.0}, {kFilterEnvelope, 2.0}, {kDryWet, 0.5},
};

// Halfway threshold, so a value of 0.4 reads as off and 0.5 as on.
inline bool isOn(double v)
{
  return v >= 0.5;
}  // false for a NaN

inline int clampInt(int v, int lo, int hi)
{
  return v < lo ? lo : (v > hi ? hi : v);
}

// 2^int(v) for an LFO rate; a value outside the parameter's range (a host can
// send normalised values below 0) is held to it.
inline int32_t lfoRateMultiplier(double v)
{
  // Examples: 3.7 truncates to 3, giving 8; -0.2 gives 0, so 1; 9 is held to 7, giving 128.
  return int32_t(1) << clampInt(TruncToInt32(v), 0, 7);
}

// Indexed by the offset from each envelope's attack parameter, so attack, decay, sustain and
// release must stay consecutive and in this order in EParams.
const EnvelopeStage kEnvStages[4] = {kStageAttack, kStageDecay, kStageSustain, kStageRelease};

}  // namespace

void Quorvel::CreateParams()
{
  for (int i = 0; i < kNumParams; ++i)
  {
    const ParameterProperty& row = parameterProperties[i];
    IParam* param = GetParam(i);
    if (i >= kStep1 && i <= kStep16)
    {
      // The steps' defaults come from the engine's initial pattern, so the host's defaults and
      // mStepOn agree from the start.
      param->InitBool(row.name, mStepOn[i - kStep1]);
    }
    else if (i == kLFORate || i == kLFOFilterRate || i == kArpIntervall || i == kArpSpeed)
    {
      param->InitInt(row.name, static_cast<int>(row.defaultVal), static_cast<int>(row.minVal),
                     static_cast<int>(row.maxVal));
    }
    else if (i == kLFOTriple || i == kLFOFilterTriple || i == kPush || i == kStepOnOff)
    {
      param->InitBool(row.name, false);
    }
    else if (i == kFilterType || i == kLFOAmpType || i == kLFOFilterType)
    {
      param->InitEnum(row.name, static_cast<int>(row.defaultVal), static_cast<int>(row.maxVal));
      // Selector value 0 is labelled with the parameter's name.
      param->SetDisplayText(0, row.name);
    }
    else
    {
      param->InitDouble(row.name, row.defaultVal, row.minVal, row.maxVal, 0.001, "", "", 1.0);
    }
  }
  for (const ShapeOf& s : kShapes) GetParam(s.paramIdx)->SetShape(s.shape);
}

void Quorvel::setAmpLFOFrequency()
{
  const double rate = mAmpLFORate;
  const double tempo = mTimeInfo.tempo;
  // With LFO Rate 2 the multiplier is 4, and at 120 BPM this gives 4 x 120 x 0.5 / 60 = 4 Hz; with
  // triple on it gives 6 Hz.
  if (mAmpLFOTriple)
    mAmpLFO.setFrequency(rate * 1.5 * tempo * 0.5 / 60.0);
  else
    mAmpLFO.setFrequency(rate * tempo * 0.5 / 60.0);
  mAmpLFOTempo = tempo;
}

void Quorvel::setFilterLFOFrequency()
{
  const double rate = mFilterLFORate;
  // mTimeInfo.tempo is the transport's tempo as last read, not mTempo.
  const double tempo = mTimeInfo.tempo;
  if (mFilterLFOTriple)
    mFilterLFO.setFrequency(rate * 1.5 * tempo * 0.5 / 60.0);
  else
    mFilterLFO.setFrequency(rate * tempo * 0.5 / 60.0);
  mFilterLFOTempo = tempo;
}

void Quorvel::OnParamChange(int paramIdx)
{
  std::lock_guard<std::recursive_mutex> lock(GetMutex());
  const IParam* param = GetParam(paramIdx);
  if (!param) return;
  const double v = param->Value();

  switch (paramIdx)
  {
    case kAmpAttack:
    case kAmpDecay:
    case kAmpSustain:
    case kAmpRelease:
      mAmpEnv.setStageValue(kEnvStages[paramIdx - kAmpAttack], v);
      break;
    case kFilterAttack:
    case kFilterDecay:
    case kFilterSustain:
    case kFilterRelease:
      mFilterEnv.setStageValue(kEnvStages[paramIdx - kFilterAttack], v);
      break;
    case kFilterCutoff:
      mFilterL.setCutoff(v);
      mFilterR.setCutoff(v);
      break;
    case kFilterResonance:
      mFilterL.setResonance(v);
      mFilterR.setResonance(v);
      break;
    case kLFODepth:
      mAmpLFODepth = v;
      break;
    case kLFORate:
      mAmpLFORate = lfoRateMultiplier(v);
      setAmpLFOFrequency();
      break;
    case kLFOTriple:
      mAmpLFOTriple = isOn(v);
      setAmpLFOFrequency();
      break;
    case kLFOFilterDepth:
      mFilterLFODepth = v;
      break;
    case kLFOFilterRate:
      mFilterLFORate = lfoRateMultiplier(v);
      setFilterLFOFrequency();
      break;
    case kLFOFilterTriple:
      mFilterLFOTriple = isOn(v);
      setFilterLFOFrequency();
      break;
    case kPush:
      // The button only plays in MIDI mode, and is not remembered otherwise.
      if (mMidiMode == 0) break;
      if (isOn(v))
      {
        mAmpEnv.enterStage(kStageAttack);
        mFilterEnv.enterStage(kStageAttack);
      }
      else
      {
        mAmpEnv.enterStage(kStageRelease);
        mFilterEnv.enterStage(kStageRelease);
      }
      break;
    case kFilterType:
      // The value is truncated to the mode index, one of the table's three selector values 0..2.
      mFilterL.setFilterMode(static_cast<FilterMode>(TruncToInt32(v)));
      mFilterR.setFilterMode(static_cast<FilterMode>(TruncToInt32(v)));
      break;
    case kLFOAmpType:
      mAmpLFO.setMode(static_cast<OscillatorMode>(TruncToInt32(v)));
      break;
    case kLFOFilterType:
      mFilterLFO.setMode(static_cast<OscillatorMode>(TruncToInt32(v)));
      break;
    case kStepOnOff:
      // In MIDI mode the sequencer rests and notes or Push!! drive the envelopes.
      mMidiMode = isOn(v) ? 1 : 0;
      break;
    case kSeqNoteLen:
      mNoteLength = v;
      updateStepTiming();
      break;
    case kArpIntervall:
      // Held to the parameter's range, so the current step always indexes the pattern.
      mNumSteps = clampInt(TruncToInt32(v), 2, kNumSteps);
      break;
    case kArpSpeed:
    {
      // Examples: a value of 5 selects 4 sixty-fourths per step, 9 selects the table's 0 and so
      // half a sixty-fourth, and 0 is held to 1, giving 8.
      const int entry = speed_array[clampInt(TruncToInt32(v), 1, 9)];
      mStepSpeed = entry == 0 ? 0.5 : entry;
      updateStepTiming();
      break;
    }
    case kFilterEnvelope:
      mFilterEnvAmount = v;
      break;
    case kDryWet:
      mDryWet = v;
      break;
    default:
      // The sixteen step switches land here and update the pattern the sequencer reads.
      if (paramIdx >= kStep1 && paramIdx <= kStep16) mStepOn[paramIdx - kStep1] = isOn(v);
      break;
  }
}
