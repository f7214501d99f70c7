#include <algorithm>

#include "Quorvel/HostNumbers.h"
#include "Quorvel/Quorvel.h"

void Quorvel::updateStepTiming()
{
  mTimingTempo = mTempo;
  mSamplesPerBeat = 60.0 / mTempo * mSeqSampleRate;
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
