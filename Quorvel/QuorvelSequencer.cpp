#include <algorithm>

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
  // Hosts hand over positions rounded to a grid (1/1920 of a quarter note is
  // common), so a block may start a few samples before or after where the last
  // one ended. About 1/512 of a beat is several times the error of such hosts;
  // at least 10 samples (the window an exact host needs) and never more than a
  // quarter of the step, so that windows of neighbouring steps stay apart.
  int32_t allowance = mSixtyFourth / 32;
  allowance = std::max<int32_t>(allowance, 10);
  allowance = std::min<int32_t>(allowance, 64);
  mJitterAllowance = std::min<int32_t>(allowance, mStepLength / 4);
}

void Quorvel::sequencer()
{
  if (mMidiMode == 1) return;
  if (!mTimeInfo.transportIsRunning) return;
  // A step or a bar shorter than one sample (only at absurd tempos or time
  // signatures) cannot be counted in: nothing triggers and nothing is released.
  if (mStepLength <= 0 || mSamplesPerBar <= 0) return;

  const int32_t posInStep = mBarPos % mStepLength;

  // A position in the last samples of a step while the step is still marked
  // handled is a block start that jumped back across the start of the step just
  // triggered: it belongs to the step before, whose gate has already closed,
  // and must not close the new step's gate. In continuous play the mark is
  // always cleared before a step's tail, so this changes nothing there.
  const bool backInPreviousStep = mStepTriggered && posInStep >= mStepLength - mJitterAllowance;

  // The gate closes 100 samples before the note length has passed.
  if (static_cast<double>(posInStep) + 100.0 >= mGateCloseAt && !mReleased && !backInPreviousStep)
  {
    mAmpEnv.enterStage(kStageRelease);
    mFilterEnv.enterStage(kStageRelease);
    mReleased = true;
  }

  // The handled mark is cleared only in the middle of a step, far from either
  // step start: a block start that jumps back across a step start finds its
  // step still handled, and one that jumps forward past a start still lands in
  // the window, which reaches the jitter allowance into the step.
  if (posInStep > mStepLength / 2 && posInStep < mStepLength - mJitterAllowance)
  {
    mStepTriggered = false;
    return;
  }
  if (posInStep > mJitterAllowance) return;
  if (mStepTriggered) return;

  // Anything from 30 samples before the bar line to 69 after it is the bar's
  // first step, which absorbs the samples a truncated step length leaves over.
  // Any other step is the one the position is in, counted from the bar line, so
  // a transport that starts mid-bar, a skipped window or a change of "Arp Speed"
  // or "Arp Intervall" mid-bar cannot shift the pattern.
  const int64_t fromBarStart = (static_cast<int64_t>(mBarPos) + 30) % mSamplesPerBar;
  int32_t step = 0;
  if (fromBarStart >= 100)
  {
    step = (mBarPos / mStepLength) % mNumSteps;
    if (step < 0) step += mNumSteps;  // only a position before the bar line
  }
  mCurrentStep = step;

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
