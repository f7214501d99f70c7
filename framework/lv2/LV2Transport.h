#pragma once
// The host's transport as an LV2 host reports it: time:Position objects on the
// atom input, sent when something changes (a host that rolls on steadily sends
// nothing in between). This class keeps the last reported position and runs it
// on by the frames processed while the transport moves, and answers the base's
// time queries exactly as a VST 2 host's time record would be read.
//
// Positions are turned into quarter notes, the unit the render loop counts in:
// a beat is a 1/beatUnit note, so bar b, beat x of a bar of n beats lies at
// (b * n + x) * 4 / beatUnit quarter notes. The tempo is taken as the host shows
// it (time:beatsPerMinute, as hosts send it). Between reports the position runs
// on from the last one as anchor + frames / (60 / tempo x rate), the same
// division a VST 2 host's position is made of, so a steady transport gives the
// same position here as there.

#include <cstdint>

#include "framework/ITimeInfo.h"

class LV2Transport
{
public:
  // One time:Position object; a member is used only when its flag is set.
  struct Position
  {
    bool mHasBar = false, mHasBarBeat = false, mHasBeat = false, mHasBeatsPerBar = false, mHasBeatUnit = false,
         mHasTempo = false, mHasSpeed = false, mHasFrame = false;
    double mBar = 0.0, mBarBeat = 0.0, mBeat = 0.0, mBeatsPerBar = 0.0, mBeatUnit = 0.0, mTempo = 0.0, mSpeed = 0.0,
           mFrame = 0.0;
  };

  // A report from the host: what it names replaces what was known, the rest
  // is kept (and the position carried on to this moment).
  void Apply(const Position& pos, double sampleRate);
  // nFrames processed at sampleRate: a moving transport runs on.
  void Advance(int nFrames);

  // Whether the host has reported anything at all.
  bool Known() const { return mKnown; }
  // The base's queries (IEffectBase::GetTime and friends), with the VST 2
  // binding's rules: values the host has not reported (or that make no sense,
  // such as a tempo of 0) leave the caller's fields as they were.
  void Fill(ITimeInfo* pTimeInfo) const;
  double Tempo() const;                        // 0.0 when unknown
  int SamplePos() const;                       // rounded, saturated; 0 when unknown
  void TimeSig(int* pNum, int* pDenom) const;  // 0/0 when unknown

  // The current position in quarter notes (valid when HasPpq()).
  bool HasPpq() const { return mHasPpq; }
  double PpqPos() const;
  double FramePos() const;

private:
  double SamplesPerQuarter() const;
  double BarQuarters() const;

  bool mKnown = false;
  bool mHasPpq = false, mHasTempo = false, mHasSig = false, mHasFrame = false;
  double mAnchorPpq = 0.0;    // quarter notes at the last report
  double mAnchorFrame = 0.0;  // the host's frame at the last report
  int64_t mElapsed = 0;       // frames processed since the last report, while moving
  double mTempo = 0.0;
  double mBeatsPerBar = 0.0;
  double mBeatUnit = 0.0;
  double mSpeed = 0.0;
  double mSampleRate = 44100.0;
};
