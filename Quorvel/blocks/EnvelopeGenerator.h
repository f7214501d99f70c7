#pragma once
// Attack-decay-sustain-release envelope with exponential segments, one step per
// sample. Each timed segment multiplies the level by a constant factor chosen
// with the first-order formula 1 + (ln end - ln start) / length, so a rising
// segment ends a little short of its target and a falling one a little beyond.

#include <cstdint>

enum EnvelopeStage : int32_t
{
  kStageOff = 0,
  kStageAttack = 1,
  kStageDecay = 2,
  kStageSustain = 3,
  kStageRelease = 4,
  kNumEnvelopeStages = 5
};

class EnvelopeGenerator
{
public:
  // Switches to a stage now; stage numbers outside 0..4 are ignored.
  void enterStage(EnvelopeStage stage);

  // Advances one sample and returns the new level. The stage change happens
  // before the multiplication, so a new stage's first sample already carries
  // one step of its own segment.
  double nextSample()
  {
    if (mCurrentStage == kStageOff || mCurrentStage == kStageSustain) return mCurrentLevel;
    if (mCurrentSampleIndex == mNextStageSampleIndex)
      enterStage(static_cast<EnvelopeStage>((mCurrentStage + 1) % kNumEnvelopeStages));
    mCurrentLevel *= mMultiplier;
    ++mCurrentSampleIndex;
    return mCurrentLevel;
  }

  // Attack, decay and release take a time in seconds, sustain a level. When the
  // stage is running, the fraction already done is kept and the remainder is
  // spread over the same fraction of the new time.
  void setStageValue(EnvelopeStage stage, double value);

  // Takes effect at the next stage entry; the running stage keeps its plan.
  void setSampleRate(double rate) { mSampleRate = rate; }

  // Stores the per-sample factor that takes startLevel to endLevel over
  // lengthInSamples samples. A factor that would not be finite (a zero length,
  // or a start level of 0.0 as left behind by a completed release) becomes 1.0:
  // the level then holds until the stage ends instead of turning into NaN.
  void calculateMultiplier(double startLevel, double endLevel, uint64_t lengthInSamples);

  EnvelopeStage getCurrentStage() const { return mCurrentStage; }
  double getCurrentLevel() const { return mCurrentLevel; }
  double getMultiplier() const { return mMultiplier; }
  double getMinimumLevel() const { return mMinimumLevel; }
  double getSampleRate() const { return mSampleRate; }
  double getStageValue(EnvelopeStage stage) const;
  uint64_t getCurrentSampleIndex() const { return mCurrentSampleIndex; }
  uint64_t getNextStageSampleIndex() const { return mNextStageSampleIndex; }

private:
  static bool isValidStage(EnvelopeStage stage) { return stage >= kStageOff && stage < kNumEnvelopeStages; }
  // The level a running decay heads for: the sustain level, but never below the
  // minimum level (a sustain level that is not a number counts as the minimum).
  double decayTarget() const;
  // Seconds times rate as a whole sample count; negative, NaN and sub-sample
  // products give 0, products beyond the range of the count saturate.
  static uint64_t toSampleCount(double samples);

  double mMinimumLevel = 0.0001;  // ln of it must be finite
  EnvelopeStage mCurrentStage = kStageOff;
  double mCurrentLevel = 0.0001;
  double mMultiplier = 1.0;
  double mSampleRate = 44100.0;
  // Attack, decay and release in seconds; the sustain entry is a level; the off
  // entry is not used.
  double mStageValue[kNumEnvelopeStages] = {0.0, 0.01, 0.5, 0.1, 1.0};
  uint64_t mCurrentSampleIndex = 0;    // samples since the stage was entered
  uint64_t mNextStageSampleIndex = 0;  // index at which the next stage starts; 0 in off and sustain
};
