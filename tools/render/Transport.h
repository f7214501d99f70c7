#pragma once
// The simulated song position the renderer hands to the plug-in through
// audioMasterGetTime. It starts at a quarter-note position, runs at one tempo
// and time signature, and advances exactly by the frames of each processed
// block (or stands still when the transport is stopped, as in a host).

#include <cstdint>

#include "framework/vst2/vst2_abi.h"

namespace qvrender
{

struct TransportSettings
{
  double sampleRate = 44100.0;
  double tempo = 120.0;  // quarter notes per minute
  int numerator = 4;
  int denominator = 4;
  double startPpq = 0.0;  // quarter notes from the song start
  bool playing = true;
  // 0: the exact position. N: the position handed to the plug-in is rounded to
  // the nearest 1/N quarter note, as some hosts do (Ardour uses 1920), so that
  // their block-to-block jitter can be reproduced.
  int ppqResolution = 0;
};

class Transport
{
public:
  explicit Transport(const TransportSettings& settings = TransportSettings());

  // Bar length in quarter notes (4 in 4/4, 3.5 in 7/8).
  double QuarterNotesPerBar() const;
  double SamplesPerBeat() const;
  // Position of the first frame of the block being processed, exact.
  double PpqPos() const;
  // The position as handed to the plug-in: PpqPos rounded to the resolution.
  double ReportedPpqPos() const;
  int64_t SamplePos() const { return mSamplePos; }
  const TransportSettings& Settings() const { return mSettings; }

  // The record as of the current block; the pointer stays valid for the
  // transport's lifetime, as hosts guarantee.
  VstTimeInfo* TimeInfo();

  // Called after each processed block of nFrames.
  void Advance(int nFrames);

private:
  TransportSettings mSettings;
  int64_t mSamplePos = 0;  // frames since the render started
  bool mFirstBlock = true;
  VstTimeInfo mInfo{};
};

// Quarter-note position of a 1-based bar number in the given time signature.
double PpqOfBar(double bar, int numerator, int denominator);

}  // namespace qvrender
