#pragma once
// The input used when none is given: a sustained stereo chord, long enough
// for a whole number of bars, so a gate's pattern is plain to hear and see.
// It is computed sample by sample as it is read, so any length costs the same
// memory.

#include "tools/render/AudioFile.h"
#include "tools/render/AudioSource.h"

namespace qvrender
{

struct DefaultSignalSettings
{
  double sampleRate = 44100.0;
  double tempo = 128.0;
  int numerator = 4;
  int denominator = 4;
  int bars = 8;
  long long frames = -1;  // when >= 0: this length instead of the bars
};

constexpr double kDefaultSignalTempo = 128.0;

// The length of the chord in frames: its bars at its tempo.
long long DefaultSignalFrames(const DefaultSignalSettings& settings);

class ChordSource : public AudioSource
{
public:
  explicit ChordSource(const DefaultSignalSettings& settings);
  int NumChannels() const override { return 2; }
  double SampleRate() const override { return mSettings.sampleRate; }
  long long NumFrames() const override { return mFrames; }
  int Read(double* const* channels, int frames) override;

private:
  DefaultSignalSettings mSettings;
  long long mFrames;
  long long mPos = 0;
};

// The whole chord in memory.
AudioData MakeDefaultSignal(const DefaultSignalSettings& settings);

}  // namespace qvrender
