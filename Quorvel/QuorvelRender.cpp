#include "Quorvel/HostNumbers.h"
#include "Quorvel/Quorvel.h"

void Quorvel::beginBlock()
{
  GetTime(&mTimeInfo);

  // One bar length for the position in the bar and for the bar's sample count,
  // so the pattern restarts on every bar line in any time signature, whatever
  // the host's block size.
  const double barQuarters = mTimeInfo.numerator * 4.0 / mTimeInfo.denominator;
  const int32_t wholeBars = TruncToInt32(mTimeInfo.ppqPos / barQuarters);
  const double beatInBar = mTimeInfo.ppqPos - barQuarters * wholeBars;

  mTempo = mTimeInfo.tempo;
  // Tempo-synced LFOs follow the host's tempo from the block it changes in.
  if (mAmpLFOTempo != mTimeInfo.tempo) setAmpLFOFrequency();
  if (mFilterLFOTempo != mTimeInfo.tempo) setFilterLFOFrequency();

  const double samplesPerBeat = 60.0 / mTempo * mSeqSampleRate;
  // A host that has never reported a position (it may still report tempo, time
  // signature and a running transport) gets a gate that runs freely: the bar
  // position started at 0 and counts on through the blocks, so the steps play
  // and the LFOs cycle instead of waiting for a position that never comes. Once
  // the host has reported one, every block starts where the host says.
  if (mTimeInfo.ppqPos >= 0.0) mBarPos = TruncToInt32(beatInBar * samplesPerBeat);
  mSamplesPerBar = TruncToInt32(samplesPerBeat * barQuarters);
  updateStepTiming();
}

void Quorvel::ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames)
{
  // The binding's process frame holds the instance mutex and flushes denormals
  // around this call.
  beginBlock();

  const double* inL = inputs[0];
  const double* inR = inputs[1];
  double* outL = outputs[0];
  double* outR = outputs[1];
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
    effectStage(inL + s, inR + s, outL + s, outR + s);
    const int64_t next = static_cast<int64_t>(mBarPos) + 1;
    mBarPos = next >= mSamplesPerBar ? 0 : static_cast<int32_t>(next);
  }

  mShownStep = mCurrentStep;
}
