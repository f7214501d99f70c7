/*
 * Runs the envelope's stage plan: enterStage sets a stage's starting level, its length in samples
 * and its per-sample factor; nextSample in the header multiplies by that factor and calls
 * enterStage for the following stage when the length is reached; setStageValue re-plans a running
 * stage when its time or level changes.
 */
#include "Quorvel/blocks/EnvelopeGenerator.h"

#include <cmath>
#include <limits>

void EnvelopeGenerator::enterStage(EnvelopeStage stage)
{
  if (!isValidStage(stage)) return;
  mCurrentStage = stage;
  mCurrentSampleIndex = 0;
  if (stage == kStageOff || stage == kStageSustain)
    mNextStageSampleIndex = 0;
  else
    mNextStageSampleIndex = toSampleCount(mStageValue[stage] * mSampleRate);

  switch (stage)
  {
    case kStageOff:
      mCurrentLevel = 0.0;
      mMultiplier = 1.0;
      break;
    case kStageAttack:
      mCurrentLevel = mMinimumLevel;
      calculateMultiplier(mMinimumLevel, 1.0, mNextStageSampleIndex);
      break;
    case kStageDecay:
      mCurrentLevel = 1.0;
      calculateMultiplier(1.0, decayTarget(), mNextStageSampleIndex);
      break;
    case kStageSustain:
      mCurrentLevel = mStageValue[kStageSustain];
      mMultiplier = 1.0;
      break;
    case kStageRelease:
      // Release starts from whatever level the envelope holds, so a release during the attack
      // falls from the level reached so far.
      calculateMultiplier(mCurrentLevel, mMinimumLevel, mNextStageSampleIndex);
      break;
    default:
      break;
  }
}

void EnvelopeGenerator::setStageValue(EnvelopeStage stage, double value)
{
  if (!isValidStage(stage)) return;
  mStageValue[stage] = value;
  // Any other stage only stores the value, which is used the next time that stage is entered.
  if (stage != mCurrentStage || stage == kStageOff) return;
  if (stage == kStageSustain)
  {
    mCurrentLevel = value;
    return;
  }

  double target = mMinimumLevel;
  if (stage == kStageAttack)
    target = 1.0;
  else if (stage == kStageDecay)
    target = decayTarget();

  // A stage planned with no samples at all has not started yet: all of it remains.
  const double progress = mNextStageSampleIndex == 0
                              ? 0.0
                              : static_cast<double>(mCurrentSampleIndex) / static_cast<double>(mNextStageSampleIndex);
  // E.g. a decay of 0.5 s at 44100 Hz is 22050 samples; at index 11025, a new time of 1.0 s leaves
  // 22050 samples to go, so the stage ends at 33075.
  const double remaining = 1.0 - progress;
  const uint64_t samplesToGo = toSampleCount(remaining * value * mSampleRate);
  // The room keeps the end index from wrapping past the largest count.
  const uint64_t room = std::numeric_limits<uint64_t>::max() - mCurrentSampleIndex;
  mNextStageSampleIndex = mCurrentSampleIndex + (samplesToGo < room ? samplesToGo : room);
  calculateMultiplier(mCurrentLevel, target, samplesToGo);
}

void EnvelopeGenerator::calculateMultiplier(double startLevel, double endLevel, uint64_t lengthInSamples)
{
  // E.g. an attack of 441 samples from 0.0001 to 1.0 gives 1 + 9.21 / 441, about 1.0209.
  const double multiplier = 1.0 + (std::log(endLevel) - std::log(startLevel)) / static_cast<double>(lengthInSamples);
  mMultiplier = std::isfinite(multiplier) ? multiplier : 1.0;
}

double EnvelopeGenerator::getStageValue(EnvelopeStage stage) const
{
  return isValidStage(stage) ? mStageValue[stage] : 0.0;
}

double EnvelopeGenerator::decayTarget() const
{
  const double sustain = mStageValue[kStageSustain];
  return sustain > mMinimumLevel ? sustain : mMinimumLevel;
}

uint64_t EnvelopeGenerator::toSampleCount(double samples)
{
  if (!(samples >= 1.0)) return 0;
  // 2^64 is exact as a double, and casting a value at or above it to uint64_t would be undefined.
  if (samples >= 18446744073709551616.0)  // 2^64
    return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(samples);
}
