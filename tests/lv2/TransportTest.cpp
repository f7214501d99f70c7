// The host's transport as LV2 reports it, read as the base's time queries:
// positions in quarter notes in any meter, a transport that runs on between
// reports, reports that name only part of the position, and values that make
// no sense, which leave what was known.

#include <gtest/gtest.h>

#include <cmath>

#include "framework/lv2/LV2Transport.h"

namespace
{

// Builds a report in which the bar, bar beat, meter, tempo, speed and frame are all marked
// present; mHasBeat keeps the Position's default, so these positions come from bar and bar beat.
LV2Transport::Position Full(double bar, double barBeat, double beatsPerBar, double beatUnit, double bpm, double speed,
                            double frame)
{
  LV2Transport::Position p;
  p.mHasBar = p.mHasBarBeat = p.mHasBeatsPerBar = p.mHasBeatUnit = p.mHasTempo = p.mHasSpeed = p.mHasFrame = true;
  p.mBar = bar;
  p.mBarBeat = barBeat;
  p.mBeatsPerBar = beatsPerBar;
  p.mBeatUnit = beatUnit;
  p.mTempo = bpm;
  p.mSpeed = speed;
  p.mFrame = frame;
  return p;
}

TEST(LV2Transport, NothingReportedLeavesTheCallersValues)
{
  LV2Transport t;
  ITimeInfo info;
  info.ppqPos = 3.0;
  info.tempo = 99.0;
  t.Fill(&info);
  EXPECT_EQ(info.ppqPos, 3.0);
  EXPECT_EQ(info.tempo, 99.0);
  EXPECT_FALSE(info.transportIsRunning);
  EXPECT_EQ(t.Tempo(), 0.0);
  EXPECT_EQ(t.SamplePos(), 0);
  // Starting at -1 shows that TimeSig writes zeros rather than leaving the outputs untouched.
  int num = -1, den = -1;
  t.TimeSig(&num, &den);
  EXPECT_EQ(num, 0);
  EXPECT_EQ(den, 0);
}

TEST(LV2Transport, BarsAndBeatsBecomeQuarterNotes)
{
  // Quarter notes are (bar * beatsPerBar + barBeat) * 4 / beatUnit, and lastBar is the bar's own
  // start. For example, bar 2, beat 3.5 in 7/8 gives (14 + 3.5) * 0.5 = 8.75, with the bar
  // starting at 7.0.
  const struct
  {
    double bar, barBeat, beatsPerBar, beatUnit;
    double ppq, lastBar;
  } cases[] = {
      {0, 0, 4, 4, 0.0, 0.0}, {2, 1.5, 4, 4, 9.5, 8.0},    {2, 3.5, 7, 8, 8.75, 7.0},
      {1, 2, 3, 4, 5.0, 3.0}, {3, 0.25, 6, 8, 9.125, 9.0}, {0, 5, 7, 4, 5.0, 0.0},
  };
  for (const auto& c : cases)
  {
    LV2Transport t;
    t.Apply(Full(c.bar, c.barBeat, c.beatsPerBar, c.beatUnit, 137.0, 1.0, 1234.0), 44100.0);
    ITimeInfo info;
    t.Fill(&info);
    EXPECT_EQ(info.ppqPos, c.ppq) << c.bar << " " << c.barBeat << " in " << c.beatsPerBar << "/" << c.beatUnit;
    EXPECT_EQ(info.lastBar, c.lastBar);
    EXPECT_EQ(info.numerator, static_cast<int>(c.beatsPerBar));
    EXPECT_EQ(info.denominator, static_cast<int>(c.beatUnit));
    EXPECT_EQ(info.tempo, 137.0);
    EXPECT_EQ(info.samplePos, 1234.0);
    EXPECT_TRUE(info.transportIsRunning);
    EXPECT_FALSE(info.transportLoopEnabled);
  }
}

TEST(LV2Transport, ARollingTransportRunsOnAsAVst2HostsPositionDoes)
{
  LV2Transport t;
  // Bar 1, beat 0.5 in 7/8 gives (7 + 0.5) * 0.5 = 3.75.
  t.Apply(Full(1, 0.5, 7, 8, 137.0, 1.0, 1000.0), 44100.0);  // 3.75 quarter notes
  const double anchor = 3.75;
  const double samplesPerQuarter = 60.0 / 137.0 * 44100.0;
  long long frames = 0;
  // The block sizes include 1 and a large block to check that the position sums blocks of any
  // size.
  for (int block : {256, 300, 1, 4096, 77})
  {
    t.Advance(block);
    frames += block;
    ITimeInfo info;
    t.Fill(&info);
    EXPECT_EQ(info.ppqPos, anchor + static_cast<double>(frames) / samplesPerQuarter) << frames;
    EXPECT_EQ(info.samplePos, 1000.0 + static_cast<double>(frames));
  }
  EXPECT_EQ(t.SamplePos(), 1000 + frames);
}

TEST(LV2Transport, AReportOfPartOfThePositionKeepsTheRest)
{
  LV2Transport t;
  t.Apply(Full(2, 0, 4, 4, 120.0, 1.0, 0.0), 44100.0);
  t.Advance(22050);  // one quarter note at 120 BPM
  // The host stops: speed alone.
  LV2Transport::Position stop;
  stop.mHasSpeed = true;
  stop.mSpeed = 0.0;
  t.Apply(stop, 44100.0);
  t.Advance(44100);  // stands still now
  ITimeInfo info;
  t.Fill(&info);
  // Bar 2 in 4/4 is 8 quarter notes. The one quarter note advanced while running makes 9.0, and
  // the 44100 samples after the stop add nothing.
  EXPECT_EQ(info.ppqPos, 9.0);
  EXPECT_EQ(info.samplePos, 22050.0);
  EXPECT_EQ(info.tempo, 120.0);
  EXPECT_FALSE(info.transportIsRunning);

  // A new tempo alone: the position stays, the time signature too.
  LV2Transport::Position tempo;
  tempo.mHasTempo = true;
  tempo.mTempo = 90.0;
  t.Apply(tempo, 44100.0);
  t.Fill(&info);
  EXPECT_EQ(info.ppqPos, 9.0);
  EXPECT_EQ(info.tempo, 90.0);
  EXPECT_EQ(info.numerator, 4);
}

TEST(LV2Transport, ValuesThatMakeNoSenseAreIgnored)
{
  LV2Transport t;
  t.Apply(Full(1, 1, 3, 4, 100.0, 1.0, 0.0), 48000.0);
  const double nan = std::nan("");
  for (double bad : {0.0, -5.0, nan, HUGE_VAL})
  {
    LV2Transport::Position p;
    p.mHasTempo = p.mHasBeatsPerBar = p.mHasBeatUnit = true;
    p.mTempo = bad;
    p.mBeatsPerBar = bad;
    p.mBeatUnit = bad;
    t.Apply(p, 48000.0);
    ITimeInfo info;
    t.Fill(&info);
    EXPECT_EQ(info.tempo, 100.0) << bad;
    EXPECT_EQ(info.numerator, 3) << bad;
    EXPECT_EQ(info.denominator, 4) << bad;
    EXPECT_EQ(info.ppqPos, 4.0) << bad;
  }
  // A position before the song start is no position.
  LV2Transport before;
  before.Apply(Full(-1, 0, 4, 4, 120.0, 1.0, 0.0), 44100.0);
  ITimeInfo info;
  before.Fill(&info);
  // The expected -1 is not the -4 that bar -1 in 4/4 would give by the bar formula.
  EXPECT_EQ(info.ppqPos, -1.0);
  EXPECT_EQ(info.lastBar, -1.0);
}

TEST(LV2Transport, ABeatCountAloneIsAPositionToo)
{
  LV2Transport t;
  LV2Transport::Position p;
  p.mHasBeat = p.mHasBeatUnit = p.mHasTempo = true;
  p.mBeat = 10.0;
  p.mBeatUnit = 8.0;
  p.mTempo = 140.0;
  t.Apply(p, 44100.0);
  ITimeInfo info;
  t.Fill(&info);
  // A beat count of 10 with beat unit 8 is 10 * 4 / 8 = 5 quarter notes. The report names no
  // speed, so the transport does not run.
  EXPECT_EQ(info.ppqPos, 5.0);
  EXPECT_FALSE(info.transportIsRunning);
}

}  // namespace
