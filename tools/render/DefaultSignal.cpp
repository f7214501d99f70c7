/*
 * Sizes the default chord from bars, metre and tempo, unless an explicit frame count is given.
 * ChordSource then synthesises it on demand, tracking its read position in mPos. MakeDefaultSignal
 * drains such a source into a preallocated AudioData in 65536-frame blocks.
 */
#include "tools/render/DefaultSignal.h"

#include <algorithm>
#include <cmath>

namespace qvrender
{

long long DefaultSignalFrames(const DefaultSignalSettings& s)
{
  if (s.frames >= 0) return s.frames;
  // Example: 8 bars of 4/4 are 32 quarter notes. At 128 bpm that is 15 s, or 661500 frames at
  // 44100 Hz. For 6/8, 8 bars give 24 quarter notes.
  const double quarterNotes = s.bars * s.numerator * 4.0 / s.denominator;
  return std::max(0LL, static_cast<long long>(std::llround(quarterNotes * 60.0 / s.tempo * s.sampleRate)));
}

ChordSource::ChordSource(const DefaultSignalSettings& settings)
    : mSettings(settings), mFrames(DefaultSignalFrames(settings))
{
}

int ChordSource::Read(double* const* channels, int count)
{
  // A minor chord in a low-mid register (A2, E3, A3, C4, E4): each voice a few
  // soft harmonics, detuned slightly between left and right for width.
  static const double kFreqs[] = {110.0, 164.81, 220.0, 261.63, 329.63};
  static const double kHarmonics[] = {1.0, 0.5, 0.28, 0.15};
  const double rate = mSettings.sampleRate;
  const long long frames = mFrames;
  // Clamped to the frames still left, so Read returns 0 once the end is reached, which stops
  // MakeDefaultSignal's loop.
  const int n = static_cast<int>(std::max(0LL, std::min<long long>(count, frames - mPos)));
  const double twoPi = 6.283185307179586;
  const double fade = 0.01 * rate;  // 10 ms in and out, so the ends do not click
  for (int c = 0; c < 2; ++c)
  {
    const double detune = c == 0 ? 0.9993 : 1.0007;
    double* out = channels[c];
    for (int k = 0; k < n; ++k)
    {
      const long long i = mPos + k;
      // Time comes from the absolute frame index, so the phase runs on across Read calls of any
      // size.
      const double t = static_cast<double>(i) / rate;
      double v = 0.0;
      for (double f : kFreqs)
        for (int h = 0; h < 4; ++h) v += kHarmonics[h] * std::sin(twoPi * f * detune * (h + 1) * t + c * 0.7 * h);
      double g = 0.085;
      if (i < fade) g *= i / fade;
      // At 44100 Hz the fade spans 441 frames. The first frame and the last frame (i = frames-1)
      // both get gain 0.
      if (frames - 1 - i < fade) g *= (frames - 1 - i) / fade;
      // Rounding through float makes the samples exactly what the kFloat32 format declared in
      // MakeDefaultSignal can hold.
      out[k] = static_cast<double>(static_cast<float>(v * g));
    }
  }
  mPos += n;
  return n;
}

AudioData MakeDefaultSignal(const DefaultSignalSettings& s)
{
  ChordSource source(s);
  AudioData a;
  a.sampleRate = s.sampleRate;
  a.format = ESampleFormat::kFloat32;
  a.channels.assign(2, std::vector<double>(static_cast<size_t>(source.NumFrames()), 0.0));
  double* ptrs[2] = {a.channels[0].data(), a.channels[1].data()};
  for (long long done = 0; done < source.NumFrames();)
  {
    const int got = source.Read(ptrs, 1 << 16);
    if (got <= 0) break;
    done += got;
    ptrs[0] += got;
    ptrs[1] += got;
  }
  return a;
}

}  // namespace qvrender
