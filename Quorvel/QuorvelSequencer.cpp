#include "Quorvel/HostNumbers.h"
#include "Quorvel/Quorvel.h"

namespace
{

// A sine multiplied by a depth of exactly 0 contributes a zero of either sign,
// and either sign leaves every later sum unchanged; so the sine itself need not
// be evaluated, as long as the phase advances as it would have.
inline double lfoSample(Oscillator& lfo, double depth)
{
  if (depth == 0.0 && lfo.getMode() == kOscSine)
  {
    lfo.skipSample();
    return 0.0;
  }
  return lfo.nextSample() * depth;
}

}  // namespace

void Quorvel::updateStepTiming()
{
  mSixtyFourth = TruncToInt32(60.0 / mTempo * mSeqSampleRate * 0.0625);
  mStepLength = TruncToInt32(mStepSpeed * mSixtyFourth);
  mGateCloseAt = mStepSpeed * mNoteLength * mSixtyFourth;
}

void Quorvel::sequencer()
{
  if (mMidiMode == 1) return;
  if (!mTimeInfo.transportIsRunning) return;
  // A step or a bar shorter than one sample (only at absurd tempos or time
  // signatures) cannot be counted in: nothing triggers and nothing is released.
  if (mStepLength <= 0 || mSamplesPerBar <= 0) return;

  const int32_t posInStep = mBarPos % mStepLength;

  // The gate closes 100 samples before the note length has passed.
  if (static_cast<double>(posInStep) + 100.0 >= mGateCloseAt && !mReleased)
  {
    mAmpEnv.enterStage(kStageRelease);
    mFilterEnv.enterStage(kStageRelease);
    mReleased = true;
  }

  if (posInStep > 10)
  {
    mStepTriggered = false;
    return;
  }
  if (mStepTriggered) return;

  // Anything from 30 samples before the bar line to 69 after it is the bar's
  // first step, which absorbs the samples a truncated step length leaves over.
  const int64_t fromBarStart = (static_cast<int64_t>(mBarPos) + 30) % mSamplesPerBar;
  int32_t nextStep = fromBarStart < 100 ? 0 : mCurrentStep + 1;
  if (nextStep >= mNumSteps) nextStep = 0;
  mCurrentStep = nextStep;

  if (mStepOn[mCurrentStep])
  {
    mRetrigger = true;
    mReleased = false;
    mFade = 1.0f;
  }
  mStepTriggered = true;
}

void Quorvel::effectStage(const double* inL, const double* inR, double* outL, double* outR)
{
  const double filterMod = lfoSample(mFilterLFO, mFilterLFODepth);
  const double ampMod = lfoSample(mAmpLFO, mAmpLFODepth);

  // A step trigger fades the wet signal out over 19 samples before the envelopes
  // restart, so the old envelope is faded rather than cut.
  if (mMidiMode != 0)
  {
    mFade = 1.0f;
  }
  else if (mRetrigger)
  {
    mFade = static_cast<float>(static_cast<double>(mFade) - 0.05);
    if (!(mFade > 0.0f))
    {
      mRetrigger = false;
      mAmpEnv.enterStage(kStageAttack);
      mFilterEnv.enterStage(kStageAttack);
      mFade = 1.0f;
    }
  }

  const double cutoffMod = filterMod + mFilterEnv.nextSample() * mFilterEnvAmount;
  mFilterL.setCutoffMod(cutoffMod);
  mFilterR.setCutoffMod(cutoffMod);

  const double fade = mFade;
  const double level = static_cast<float>(mAmpEnv.nextSample());
  const double xL = *inL;
  const double xR = *inR;
  const double wetL = mFilterL.process(xL) * level;
  const double wetR = mFilterR.process(xR) * level;
  const double d = mDryWet;
  *outL = (1 - d) * xL + d * fade * (ampMod + 1.0) * wetL * 0.5;
  *outR = (1 - d) * xR + fade * d * (ampMod + 1.0) * wetR * 0.5;
}
