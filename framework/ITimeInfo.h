#pragma once
// A snapshot of the host's transport. The plug-in keeps one between blocks and the
// host query overwrites only what the host reports, so an unreported field keeps
// its previous value; the defaults below are what a fresh snapshot holds.

#include <cstdint>

struct ITimeInfo
{
  double tempo = 120.0;      // beats per minute
  double samplePos = -1.0;   // first sample of the block, in samples
  double ppqPos = -1.0;      // position in quarter notes
  double lastBar = -1.0;     // start of the current bar, in quarter notes
  double cycleStart = -1.0;  // loop start, in quarter notes
  double cycleEnd = -1.0;    // loop end, in quarter notes
  int32_t numerator = 4;     // time signature
  int32_t denominator = 4;
  bool transportIsRunning = false;
  bool transportLoopEnabled = false;
};
