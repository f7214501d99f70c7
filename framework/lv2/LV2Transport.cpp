/*
 * Keeps the host's last reported transport position as anchors plus a count of frames processed
 * since, and derives the current quarter-note and frame positions from them. Apply folds a report
 * in: it first carries the running position on so that unreported members continue, then resets
 * the frame count. Advance adds each processed block while the transport is known and moving.
 * Fill, Tempo, SamplePos and TimeSig read the result. Each flag, once set by a report, is never
 * cleared, so the readers fill only fields the host has given at some point.
 */
#include "framework/lv2/LV2Transport.h"

#include <cmath>
#include <limits>

double LV2Transport::SamplesPerQuarter() const
{
  // At 120 BPM and 48000 Hz this gives 0.5 * 48000 = 24000 samples per quarter note.
  return 60.0 / mTempo * mSampleRate;
}

double LV2Transport::BarQuarters() const
{
  // A 6/8 bar is 6 * 4 / 8 = 3 quarter notes long.
  return mBeatsPerBar * 4.0 / mBeatUnit;
}

double LV2Transport::PpqPos() const
{
  // A zero, negative or NaN tempo would make the division below meaningless, so the anchor is
  // returned unchanged. Example: anchor 8, 12000 frames at speed 1, 120 BPM and 48 kHz gives 8 +
  // 12000 / 24000 = 8.5.
  if (mElapsed == 0 || !(mTempo > 0.0)) return mAnchorPpq;
  return mAnchorPpq + static_cast<double>(mElapsed) * mSpeed / SamplesPerQuarter();
}

double LV2Transport::FramePos() const
{
  return mAnchorFrame + static_cast<double>(mElapsed) * mSpeed;
}

void LV2Transport::Apply(const Position& pos, double sampleRate)
{
  // Carry what is known on to this moment first: a report that names only some
  // members (a new speed, say) continues from where the transport has got to.
  const double ppqNow = PpqPos();
  const double frameNow = FramePos();
  // The new rate and tempo are stored only after ppqNow was taken, so frames that elapsed before
  // this report count at the old values.
  if (sampleRate > 0.0) mSampleRate = sampleRate;

  if (pos.mHasTempo && pos.mTempo > 0.0 && std::isfinite(pos.mTempo))
  {
    mTempo = pos.mTempo;
    mHasTempo = true;
  }
  if (pos.mHasBeatsPerBar && pos.mBeatsPerBar > 0.0 && std::isfinite(pos.mBeatsPerBar)) mBeatsPerBar = pos.mBeatsPerBar;
  if (pos.mHasBeatUnit && pos.mBeatUnit > 0.0 && std::isfinite(pos.mBeatUnit)) mBeatUnit = pos.mBeatUnit;
  // Both values are only ever replaced by positive ones, so once true this stays true.
  mHasSig = mBeatsPerBar > 0.0 && mBeatUnit > 0.0;
  if (pos.mHasSpeed && std::isfinite(pos.mSpeed)) mSpeed = pos.mSpeed;

  mAnchorPpq = ppqNow;
  if (pos.mHasBar && pos.mHasBarBeat && mHasSig && std::isfinite(pos.mBar) && std::isfinite(pos.mBarBeat))
  {
    // A bar and a bar beat take priority over a plain beat. Example in 3/4: bar 2, beat 1.5 gives
    // (2 * 3 + 1.5) * 4 / 4 = 7.5.
    mAnchorPpq = (pos.mBar * mBeatsPerBar + pos.mBarBeat) * 4.0 / mBeatUnit;
    mHasPpq = true;
  }
  else if (pos.mHasBeat && mBeatUnit > 0.0 && std::isfinite(pos.mBeat))
  {
    mAnchorPpq = pos.mBeat * 4.0 / mBeatUnit;
    mHasPpq = true;
  }
  mAnchorFrame = frameNow;
  if (pos.mHasFrame && std::isfinite(pos.mFrame))
  {
    mAnchorFrame = pos.mFrame;
    mHasFrame = true;
  }
  // The anchors now include the elapsed frames, so counting restarts from zero.
  mElapsed = 0;
  mKnown = true;
}

void LV2Transport::Advance(int nFrames)
{
  // A negative speed counts too; FramePos and PpqPos then move backwards because they multiply by
  // mSpeed.
  if (nFrames > 0 && mSpeed != 0.0 && mKnown) mElapsed += nFrames;
}

void LV2Transport::Fill(ITimeInfo* pTimeInfo) const
{
  if (!pTimeInfo || !mKnown) return;
  if (mHasFrame) pTimeInfo->samplePos = FramePos();
  if (mHasPpq)
  {
    const double ppq = PpqPos();
    if (ppq >= 0.0)
    {
      pTimeInfo->ppqPos = ppq;
      if (mHasSig)
      {
        // A tiny tolerance keeps a bar line that lands a rounding error short of
        // its exact value in the right bar.
        const double bar = BarQuarters();
        // Example: ppq 7.5 in a 3-quarter bar gives floor(2.5) * 3 = 6.
        pTimeInfo->lastBar = std::floor(ppq / bar + 1e-9) * bar;
      }
    }
  }
  if (mHasTempo) pTimeInfo->tempo = mTempo;
  if (mHasSig)
  {
    // A fractional count is cut down (7.5 beats gives 7), and the 1..65536 range keeps the int
    // conversion in bounds.
    const double num = std::trunc(mBeatsPerBar);
    const double den = std::trunc(mBeatUnit);
    if (num >= 1.0 && den >= 1.0 && num <= 65536.0 && den <= 65536.0)
    {
      pTimeInfo->numerator = static_cast<int>(num);
      pTimeInfo->denominator = static_cast<int>(den);
    }
  }
  pTimeInfo->transportIsRunning = mSpeed != 0.0;
  // Looping is never reported, because no loop information is read from the host.
  pTimeInfo->transportLoopEnabled = false;
}

double LV2Transport::Tempo() const
{
  return mHasTempo ? mTempo : 0.0;
}

int LV2Transport::SamplePos() const
{
  if (!mHasFrame) return 0;
  const double pos = FramePos();
  if (!(pos >= 0.0)) return 0;
  if (pos + 0.5 >= 2147483647.0) return std::numeric_limits<int>::max();
  return static_cast<int>(pos + 0.5);
}

void LV2Transport::TimeSig(int* pNum, int* pDenom) const
{
  if (pNum) *pNum = 0;
  if (pDenom) *pDenom = 0;
  if (!mHasSig) return;
  ITimeInfo info;
  Fill(&info);
  if (pNum) *pNum = info.numerator;
  if (pDenom) *pDenom = info.denominator;
}
