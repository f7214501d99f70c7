#pragma once
// The per-sample step sequencer and gate stage. They run once per sample inside
// the render loop and are defined inline here so that the loop is one piece of
// code: a call to another translation unit would force the filter memories the
// loop holds in registers out to memory and back on every sample.
//
// Included by the render loop only.

#include "Quorvel/HostNumbers.h"
#include "Quorvel/Quorvel.h"

inline void Quorvel::sequencer()
{
  if (mMidiMode == 1) return;
  if (!mTimeInfo.transportIsRunning) return;
  // A step or a bar shorter than one sample (only at absurd tempos or time
  // signatures) cannot be counted in: nothing triggers and nothing is released.
  if (mStepLength <= 0 || mSamplesPerBar <= 0) return;

  const int32_t posInStep = mPosInStep;

  // A position in the last samples of a step while the step is still marked
  // handled is a block start that jumped back across the start of the step just
  // triggered: it belongs to the step before, whose gate has already closed,
  // and must not close the new step's gate. In continuous play the mark is
  // always cleared before a step's tail, so this changes nothing there.
  const bool backInPreviousStep = mStepTriggered && posInStep >= mStepLength - mJitterAllowance;

  // The gate closes 100 samples before the note length has passed.
  if (!mReleased && static_cast<double>(posInStep) + 100.0 >= mGateCloseAt && !backInPreviousStep)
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

inline void Quorvel::effectStage(double filterMod, double ampMod, GateControl* control)
{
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

  control->cutoffMod = filterMod + mFilterEnv.nextSample() * mFilterEnvAmount;
  const double fade = mFade;
  control->level = static_cast<float>(mAmpEnv.nextSample());
  // The wet gain d x fade x (LFO + 1) of both channels: the right channel's
  // fade x d is the same product as d x fade.
  control->wetGain = mDryWet * fade * (ampMod + 1.0);
}
