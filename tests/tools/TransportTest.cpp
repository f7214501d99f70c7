// The simulated transport: positions advance exactly by the processed frames.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/render/Transport.h"

using qvrender::Transport;
using qvrender::TransportSettings;

namespace
{

TEST(Transport, AdvancesBlockByBlock)
{
  TransportSettings s;
  s.sampleRate = 44100;
  s.tempo = 120;
  s.startPpq = 8.0;
  Transport t(s);
  VstTimeInfo* info = t.TimeInfo();
  EXPECT_EQ(info->ppqPos, 8.0);
  EXPECT_EQ(info->samplePos, 8 * 22050.0);
  EXPECT_EQ(info->flags & 0x3E03, kVstTransportChanged | kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid |
                                      kVstBarsValid | kVstTimeSigValid);
  // Blocks of odd sizes; the position is always the exact frame count's.
  long long frames = 0;
  for (int n : {512, 100, 1, 22050 - 613, 44100})
  {
    t.Advance(n);
    frames += n;
    info = t.TimeInfo();
    EXPECT_EQ(info->samplePos, 8 * 22050.0 + frames);
    EXPECT_DOUBLE_EQ(info->ppqPos, 8.0 + frames / 22050.0);
    EXPECT_FALSE(info->flags & kVstTransportChanged);
  }
  EXPECT_EQ(info->ppqPos, 11.0);  // whole beats arrive exact
  EXPECT_EQ(info->barStartPos, 8.0);
}

TEST(Transport, SevenEightBars)
{
  EXPECT_EQ(qvrender::PpqOfBar(1, 7, 8), 0.0);
  EXPECT_EQ(qvrender::PpqOfBar(3, 7, 8), 7.0);
  TransportSettings s;
  s.numerator = 7;
  s.denominator = 8;
  s.startPpq = qvrender::PpqOfBar(3, 7, 8) + 3.4;  // inside bar 3, which is 3.5 quarter notes long
  Transport t(s);
  const VstTimeInfo* info = t.TimeInfo();
  EXPECT_EQ(info->barStartPos, 7.0);
  EXPECT_EQ(info->timeSigNumerator, 7);
  EXPECT_EQ(info->timeSigDenominator, 8);
  EXPECT_DOUBLE_EQ(t.QuarterNotesPerBar(), 3.5);
}

TEST(Transport, RoundsThePositionToTheHostsResolution)
{
  // 128 BPM at 48 kHz: a quarter note of 22500 samples. A host that counts in
  // 1/1920 quarter notes reports the nearest multiple; the sample position and
  // everything else stay exact.
  TransportSettings s;
  s.sampleRate = 48000;
  s.tempo = 128;
  s.ppqResolution = 1920;
  Transport t(s);
  Transport exact(
      [&s]
      {
        TransportSettings e = s;
        e.ppqResolution = 0;
        return e;
      }());
  bool sawRounding = false;
  for (int block = 0; block < 200; ++block)
  {
    const double ppq = t.TimeInfo()->ppqPos;
    const double truth = exact.TimeInfo()->ppqPos;
    EXPECT_EQ(ppq, t.ReportedPpqPos());
    EXPECT_EQ(truth, t.PpqPos());
    EXPECT_NEAR(ppq * 1920.0, std::round(ppq * 1920.0), 1e-6) << "block " << block;
    EXPECT_LE(std::fabs(ppq - truth), 0.5 / 1920.0 + 1e-12) << "block " << block;
    EXPECT_EQ(t.TimeInfo()->samplePos, exact.TimeInfo()->samplePos);
    sawRounding = sawRounding || ppq != truth;
    t.Advance(333);
    exact.Advance(333);
  }
  EXPECT_TRUE(sawRounding);
}

TEST(Transport, StoppedStandsStill)
{
  TransportSettings s;
  s.playing = false;
  s.startPpq = 2.0;
  Transport t(s);
  t.Advance(4096);
  const VstTimeInfo* info = t.TimeInfo();
  EXPECT_EQ(info->ppqPos, 2.0);
  EXPECT_EQ(info->samplePos, 44100.0);
  EXPECT_FALSE(info->flags & kVstTransportPlaying);
}

}  // namespace
