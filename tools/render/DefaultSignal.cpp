#include "tools/render/DefaultSignal.h"

#include <cmath>

namespace qvrender
{

AudioData MakeDefaultSignal(const DefaultSignalSettings& s)
{
  // A minor chord in a low-mid register (A2, E3, A3, C4, E4): each voice a few
  // soft harmonics, detuned slightly between left and right for width.
  static const double kFreqs[] = {110.0, 164.81, 220.0, 261.63, 329.63};
  static const double kHarmonics[] = {1.0, 0.5, 0.28, 0.15};
  const double quarterNotes = s.bars * s.numerator * 4.0 / s.denominator;
  const long long frames = std::llround(quarterNotes * 60.0 / s.tempo * s.sampleRate);
  AudioData a;
  a.sampleRate = s.sampleRate;
  a.format = ESampleFormat::kFloat32;
  a.channels.assign(2, std::vector<double>(static_cast<size_t>(frames > 0 ? frames : 0), 0.0));
  const double twoPi = 6.283185307179586;
  const double fade = 0.01 * s.sampleRate;  // 10 ms in and out, so the ends do not click
  for (int c = 0; c < 2; ++c)
  {
    const double detune = c == 0 ? 0.9993 : 1.0007;
    std::vector<double>& out = a.channels[c];
    for (long long i = 0; i < frames; ++i)
    {
      const double t = static_cast<double>(i) / s.sampleRate;
      double v = 0.0;
      for (double f : kFreqs)
        for (int h = 0; h < 4; ++h) v += kHarmonics[h] * std::sin(twoPi * f * detune * (h + 1) * t + c * 0.7 * h);
      double g = 0.085;
      if (i < fade) g *= i / fade;
      if (frames - 1 - i < fade) g *= (frames - 1 - i) / fade;
      out[static_cast<size_t>(i)] = static_cast<double>(static_cast<float>(v * g));
    }
  }
  return a;
}

}  // namespace qvrender
