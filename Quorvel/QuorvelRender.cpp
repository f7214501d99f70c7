#include "Quorvel/HostNumbers.h"
#include "Quorvel/Quorvel.h"
#include "Quorvel/QuorvelSequencer.h"
#include "Quorvel/blocks/FilterPair.h"

void Quorvel::beginBlock()
{
  GetTime(&mTimeInfo);

  // One bar length for the position in the bar and for the bar's sample count,
  // so the pattern restarts on every bar line in any time signature, whatever
  // the host's block size.
  if (mTimeInfo.numerator != mBarNumerator || mTimeInfo.denominator != mBarDenominator)
  {
    mBarNumerator = mTimeInfo.numerator;
    mBarDenominator = mTimeInfo.denominator;
    mBarQuarters = mTimeInfo.numerator * 4.0 / mTimeInfo.denominator;
  }
  const double barQuarters = mBarQuarters;
  const int32_t wholeBars = TruncToInt32(mTimeInfo.ppqPos / barQuarters);
  const double beatInBar = mTimeInfo.ppqPos - barQuarters * wholeBars;

  mTempo = mTimeInfo.tempo;
  // Tempo-synced LFOs follow the host's tempo from the block it changes in.
  if (mAmpLFOTempo != mTimeInfo.tempo) setAmpLFOFrequency();
  if (mFilterLFOTempo != mTimeInfo.tempo) setFilterLFOFrequency();

  // The step timing follows the tempo; it is worked out again only when the
  // tempo has changed (parameters and the sample rate do so when they change).
  if (!(mTempo == mTimingTempo)) updateStepTiming();
  const double samplesPerBeat = mSamplesPerBeat;
  // A host that has never reported a position (it may still report tempo, time
  // signature and a running transport) gets a gate that runs freely: the bar
  // position started at 0 and counts on through the blocks, so the steps play
  // and the LFOs cycle instead of waiting for a position that never comes. Once
  // the host has reported one, every block starts where the host says.
  const int32_t continuing = mBarPos;
  if (mTimeInfo.ppqPos >= 0.0) mBarPos = TruncToInt32(beatInBar * samplesPerBeat);
  mSamplesPerBar = TruncToInt32(samplesPerBeat * barQuarters);
  // The position in the step runs on from the block before unless the block
  // starts elsewhere or the step length changed.
  if (mBarPos != continuing || mStepLength != mPosInStepLength)
  {
    mPosInStep = mStepLength > 0 ? mBarPos % mStepLength : 0;
    mPosInStepLength = mStepLength;
  }
}

void Quorvel::planLFOSines()
{
  float* store = mSineStore.get();
  const int32_t size = store ? kSineStoreSize : 0;
  const double filterIncrement = mFilterLFO.getPhaseIncrement();
  const double ampIncrement = mAmpLFO.getPhaseIncrement();
  if (filterIncrement == ampIncrement)
  {
    // One path for both: the whole store for it.
    mFilterLFOSines.setStorage(store, size);
    mFilterLFOSines.prepare(filterIncrement);
    mAmpLFOSines.clear();
    mAmpLFOSineSource = &mFilterLFOSines;
    return;
  }
  mFilterLFOSines.setStorage(store, size / 2);
  mFilterLFOSines.prepare(filterIncrement);
  // Its half may hold the shared path's later samples: it starts empty then.
  if (mAmpLFOSineSource != &mAmpLFOSines) mAmpLFOSines.clear();
  mAmpLFOSines.setStorage(store ? store + size / 2 : nullptr, size / 2);
  mAmpLFOSines.prepare(ampIncrement);
  mAmpLFOSineSource = &mAmpLFOSines;
}

namespace
{

// One LFO sample times its depth. A sine at a depth of exactly 0 contributes a
// zero of either sign, and either sign leaves every later sum unchanged; so the
// sine itself need not be evaluated, as long as the phase advances as it would
// have. Other sines come from the record of their phase path.
inline double lfoSample(Oscillator& lfo, double depth, SineRecord& sines)
{
  if (lfo.getMode() != kOscSine) return lfo.nextSample() * depth;
  if (depth == 0.0)
  {
    lfo.skipSample();
    return 0.0;
  }
  return lfo.nextSineSample(sines) * depth;
}

}  // namespace

void Quorvel::ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames)
{
  // The binding's process frame holds the instance mutex and flushes denormals
  // around this call.
  beginBlock();
  planLFOSines();

  const double* inL = inputs[0];
  const double* inR = inputs[1];
  double* outL = outputs[0];
  double* outR = outputs[1];
  const double dry = 1 - mDryWet;
  // The filters' memories stay in registers for the block: every sample's
  // result depends on the sample before through them, and a trip through
  // memory would add its latency to that chain.
  FilterPair filters(mFilterL, mFilterR);
  for (int s = 0; s < nFrames; ++s)
  {
    if (mMidiMode == 1) mMIDIReceiver.advance();
    // Both LFOs restart with every bar.
    if (mBarPos <= 9)
    {
      mFilterLFO.setStartPosition();
      mAmpLFO.setStartPosition();
    }
    sequencer();
    const double filterMod = lfoSample(mFilterLFO, mFilterLFODepth, mFilterLFOSines);
    const double ampMod = lfoSample(mAmpLFO, mAmpLFODepth, *mAmpLFOSineSource);
    GateControl c;
    effectStage(filterMod, ampMod, &c);
    advanceBarPos();
    mFilterL.setCutoffModOfPair(c.cutoffMod, mFilterR);
    // Both inputs are read before either output is written (in place is fine).
    const double xL = inL[s];
    const double xR = inR[s];
    double yL, yR;
    filters.process(xL, xR, &yL, &yR);
    const double wetL = yL * c.level;
    const double wetR = yR * c.level;
    outL[s] = dry * xL + c.wetGain * wetL * 0.5;
    outR[s] = dry * xR + c.wetGain * wetR * 0.5;
  }
  filters.store();

  mShownStep = mCurrentStep;
}
