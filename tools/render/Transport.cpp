#include "tools/render/Transport.h"

#include <cmath>
#include <cstring>

namespace qvrender {

Transport::Transport(const TransportSettings& settings) : mSettings(settings) {}

double Transport::QuarterNotesPerBar() const {
  return mSettings.numerator * 4.0 / mSettings.denominator;
}

double Transport::PpqPos() const {
  if (!mSettings.playing) return mSettings.startPpq;
  // From the frame count each time, never accumulated, so long renders do not
  // drift; in extended precision and rounded once, so the plug-in receives the
  // double nearest to the true position (block starts that fall on a beat
  // arrive as exact whole numbers).
  const long double beats = static_cast<long double>(mSamplePos) * mSettings.tempo /
                            (60.0L * static_cast<long double>(mSettings.sampleRate));
  return static_cast<double>(static_cast<long double>(mSettings.startPpq) + beats);
}

VstTimeInfo* Transport::TimeInfo() {
  std::memset(&mInfo, 0, sizeof mInfo);
  const double ppq = PpqPos();
  const double barLen = QuarterNotesPerBar();
  const double startSamples = mSettings.startPpq * 60.0 / mSettings.tempo * mSettings.sampleRate;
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

void Transport::Advance(int nFrames) {
  if (nFrames > 0 && mSettings.playing) mSamplePos += nFrames;
  mFirstBlock = false;
}

double PpqOfBar(double bar, int numerator, int denominator) {
  return (bar - 1.0) * numerator * 4.0 / denominator;
}

}  // namespace qvrender
