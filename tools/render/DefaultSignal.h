#pragma once
// The input used when none is given: a sustained stereo chord, long enough
// for a whole number of bars, so a gate's pattern is plain to hear and see.

#include "tools/render/AudioFile.h"

namespace qvrender
{

struct DefaultSignalSettings
{
  double sampleRate = 44100.0;
  double tempo = 128.0;
  int numerator = 4;
  int denominator = 4;
  int bars = 8;
};

constexpr double kDefaultSignalTempo = 128.0;

AudioData MakeDefaultSignal(const DefaultSignalSettings& settings);

}  // namespace qvrender
