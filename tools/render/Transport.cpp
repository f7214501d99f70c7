#include "tools/render/Transport.h"

#include <cmath>
#include <cstring>

namespace qvrender
{

Transport::Transport(const TransportSettings& settings) : mSettings(settings) {}

double Transport::QuarterNotesPerBar() const
{
  return mSettings.numerator * 4.0 / mSettings.denominator;
}

double Transport::SamplesPerBeat() const
{
  return 60.0 / mSettings.tempo * mSettings.sampleRate;
}

double Transport::PpqPos() const
{
  if (!mSettings.playing) return mSettings.startPpq;
  // From the frame count each time, never accumulated, so long renders do not
  // drift: the frames elapsed divided by the samples per beat, the same
  // 60 / tempo x rate a tempo-synced plug-in multiplies the position back with.
  return mSettings.startPpq + static_cast<double>(mSamplePos) / SamplesPerBeat();
}

double Transport::ReportedPpqPos() const
{
  const double ppq = PpqPos();
  if (mSettings.ppqResolution <= 0) return ppq;
  const double n = mSettings.ppqResolution;
  return std::round(ppq * n) / n;
}

VstTimeInfo* Transport::TimeInfo()
{
  std::memset(&mInfo, 0, sizeof mInfo);
  const double ppq = ReportedPpqPos();
  const double barLen = QuarterNotesPerBar();
  const double startSamples = mSettings.startPpq * SamplesPerBeat();
  mInfo.samplePos = (mSettings.playing ? static_cast<double>(mSamplePos) : 0.0) + startSamples;
  mInfo.sampleRate = mSettings.sampleRate;
  mInfo.ppqPos = ppq;
  mInfo.tempo = mSettings.tempo;
  // A tiny tolerance keeps a bar line that lands a rounding error short of
  // its exact value in the right bar.
  mInfo.barStartPos = std::floor(ppq / barLen + 1e-9) * barLen;
  mInfo.timeSigNumerator = mSettings.numerator;
  mInfo.timeSigDenominator = mSettings.denominator;
  mInfo.flags = kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;
  if (mSettings.playing) mInfo.flags |= kVstTransportPlaying;
  if (mFirstBlock) mInfo.flags |= kVstTransportChanged;
  return &mInfo;
}

void Transport::Advance(int nFrames)
{
  if (nFrames > 0 && mSettings.playing) mSamplePos += nFrames;
  mFirstBlock = false;
}

double PpqOfBar(double bar, int numerator, int denominator)
{
  return (bar - 1.0) * numerator * 4.0 / denominator;
}

}  // namespace qvrender
