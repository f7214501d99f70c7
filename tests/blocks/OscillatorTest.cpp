#include "Quorvel/blocks/Oscillator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

Oscillator running(OscillatorMode mode, double frequency)
{
  Oscillator osc;
  osc.setFrequency(frequency);
  osc.setMode(mode);
  osc.setMuted(false);
  return osc;
}

TEST(Oscillator, PhaseIncrements)
{
  Oscillator osc;
  EXPECT_EQ(osc.getMode(), kOscSine);
  EXPECT_TRUE(osc.isMuted());
  EXPECT_NEAR(osc.getPhaseIncrement(), 0.0626893, 1e-7);
  EXPECT_DOUBLE_EQ(osc.getPhaseIncrement(), 2.0 * kPi * 440.0 / 44100.0);
  osc.setFrequency(6.0);
  EXPECT_NEAR(osc.getPhaseIncrement(), 0.000854855, 1e-9);
  EXPECT_DOUBLE_EQ(osc.getPhaseIncrement(), 2.0 * kPi * 6.0 / 44100.0);
}

TEST(Oscillator, MutedReturnsZeroAndHoldsThePhase)
{
  Oscillator osc;
  osc.setFrequency(6.0);
  EXPECT_EQ(osc.nextSample(), 0.0);
  EXPECT_EQ(osc.nextSample(), 0.0);
  EXPECT_EQ(osc.getPhase(), 0.0);
}

TEST(Oscillator, SineFollowsThePhase)
{
  Oscillator osc = running(kOscSine, 6.0);
  const double inc = 12.0 * kPi / 44100.0;
  EXPECT_EQ(osc.nextSample(), 0.0);
  for (int i = 1; i < 2000; ++i) ASSERT_NEAR(osc.nextSample(), std::sin(i * inc), 1e-12) << i;
  osc.setStartPosition();
  EXPECT_EQ(osc.nextSample(), 0.0);
}

TEST(Oscillator, SquareSmootherSteps)
{
  Oscillator osc = running(kOscSquare, 6.0);
  const float b = 1.0f - 0.99f;
  const double first = osc.nextSample();
  EXPECT_NEAR(first, 0.0099999905, 1e-10);
  EXPECT_EQ(first, static_cast<double>(b));
  const double second = osc.nextSample();
  EXPECT_NEAR(second, 0.0198999, 1e-7);
  EXPECT_EQ(second, static_cast<double>(0.99f * b + b));

  // A sixth of a second per half cycle: settles near +1, then heads for -1.
  double v = 0.0;
  for (int i = 2; i < 3600; ++i) v = osc.nextSample();
  EXPECT_NEAR(v, 1.0, 1e-5);  // float rounding stops the approach a few ulps short
  for (int i = 0; i < 3600; ++i) v = osc.nextSample();
  EXPECT_NEAR(v, -1.0, 1e-5);
}

TEST(Oscillator, RampFallsFromPlusOneThroughZero)
{
  // Half the sample rate: the second sample is at phase pi.
  Oscillator osc = running(kOscSaw, 22050.0);
  const float b = 1.0f - 0.99f;
  EXPECT_EQ(osc.nextSample(), static_cast<double>(b));  // raw +1 at phase 0
  EXPECT_NEAR(osc.getPhase(), kPi, 1e-15);
  EXPECT_NEAR(osc.nextSample(), 0.99f * b, 1e-9);  // raw 0 at phase pi
}

TEST(Oscillator, SlowRampCrossesZeroAtHalfCycle)
{
  // A slow ramp tracks the raw shape within the smoother's lag of about 100 samples.
  Oscillator osc = running(kOscSaw, 1.0);
  double v = 0.0;
  for (int i = 0; i < 22050; ++i) v = osc.nextSample();
  EXPECT_NEAR(v, 0.0, 0.01);  // half a cycle: the ramp crosses zero
}

TEST(Oscillator, SmootherSurvivesModeChangesAndRestarts)
{
  Oscillator osc = running(kOscSquare, 6.0);
  for (int i = 0; i < 50; ++i) osc.nextSample();
  const float z = osc.getSmoothedValue();
  osc.setMode(kOscSine);
  osc.setStartPosition();
  EXPECT_EQ(osc.nextSample(), 0.0);
  EXPECT_EQ(osc.getSmoothedValue(), z);
  osc.setMode(kOscSquare);
  osc.setStartPosition();
  EXPECT_EQ(osc.nextSample(), static_cast<double>(0.99f * z + (1.0f - 0.99f)));
}

TEST(Oscillator, UnknownModeIsSilentButAdvances)
{
  Oscillator osc = running(static_cast<OscillatorMode>(3), 6.0);
  EXPECT_EQ(osc.nextSample(), 0.0);
  EXPECT_EQ(osc.nextSample(), 0.0);
  EXPECT_GT(osc.getPhase(), 0.0);
}

TEST(Oscillator, PhaseStaysInOneCycleForAnyFrequency)
{
  const double frequencies[] = {
      6.0, 44100.0, 100000.0, 1e9, 1e300, std::numeric_limits<double>::infinity(), std::nan(""),
  };
  for (double f : frequencies)
  {
    Oscillator osc = running(kOscSquare, f);
    for (int i = 0; i < 100; ++i)
    {
      const double v = osc.nextSample();
      ASSERT_TRUE(std::isfinite(v)) << f;
      ASSERT_GE(osc.getPhase(), 0.0) << f;
      ASSERT_LT(osc.getPhase(), kTwoPi) << f;
    }
  }
}

TEST(Oscillator, MultipleCyclesPerSampleWrapBySubtraction)
{
  Oscillator osc = running(kOscSine, 100000.0);
  const double inc = osc.getPhaseIncrement();
  osc.nextSample();
  double expected = inc;
  while (expected >= kTwoPi) expected -= kTwoPi;
  EXPECT_EQ(osc.getPhase(), expected);
}

TEST(Oscillator, SampleRateKeepsTheFrequencyAndRescalesTheIncrement)
{
  Oscillator osc = running(kOscSine, 6.0);
  for (int i = 0; i < 10; ++i) osc.nextSample();
  const double phase = osc.getPhase();
  osc.setSampleRate(48000.0);
  EXPECT_EQ(osc.getSampleRate(), 48000.0);
  EXPECT_EQ(osc.getFrequency(), 6.0);
  EXPECT_EQ(osc.getPhaseIncrement(), (6.0 + 6.0) * kPi / 48000.0);
  EXPECT_EQ(osc.getPhase(), phase);  // the phase goes on from where it was
  // A later frequency uses the new rate: 4 Hz at 48 kHz is one cycle in 12000 samples.
  osc.setFrequency(4.0);
  EXPECT_EQ(osc.getPhaseIncrement(), (4.0 + 4.0) * kPi / 48000.0);
  osc.setStartPosition();
  for (int i = 0; i < 12000; ++i) ASSERT_NEAR(osc.nextSample(), std::sin(i * 8.0 * kPi / 48000.0), 1e-9) << i;
  EXPECT_NEAR(std::sin(osc.getPhase()), 0.0, 1e-9);  // a whole cycle (up to rounding)
}

TEST(Oscillator, SkipSampleLeavesTheStateNextSampleWould)
{
  // Two equal oscillators, one stepped by nextSample and one by skipSample: after
  // every step their whole state agrees, so the next real sample is the same.
  struct Case
  {
    OscillatorMode mode;
    double frequency;
    bool muted;
  };
  const Case cases[] = {
      {kOscSine, 6.0, false},      {kOscSine, 30000.0, false},  // wraps every sample
      {kOscSine, 6.0, true},       {kOscSaw, 6.0, false},
      {kOscSquare, 1000.0, false}, {static_cast<OscillatorMode>(3), 6.0, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.frequency << " Hz" << (c.muted ? ", muted" : ""));
    Oscillator stepped = running(c.mode, c.frequency);
    stepped.setMuted(c.muted);
    Oscillator skipped = stepped;
    for (int i = 0; i < 5000; ++i)
    {
      stepped.nextSample();
      skipped.skipSample();
      ASSERT_EQ(skipped.getPhase(), stepped.getPhase()) << i;
      ASSERT_EQ(skipped.getSmoothedValue(), stepped.getSmoothedValue()) << i;
      if (i == 2500)  // a bar restart in the middle
      {
        stepped.setStartPosition();
        skipped.setStartPosition();
      }
    }
    EXPECT_EQ(skipped.getMode(), stepped.getMode());
    EXPECT_EQ(skipped.getPhaseIncrement(), stepped.getPhaseIncrement());
    EXPECT_EQ(skipped.isMuted(), stepped.isMuted());
    EXPECT_EQ(skipped.nextSample(), stepped.nextSample());
    if (!c.muted)
      EXPECT_GT(stepped.getPhase(), 0.0);
    else
      EXPECT_EQ(stepped.getPhase(), 0.0);
  }
}

}  // namespace

namespace
{

uint64_t Bits(double v)
{
  uint64_t u = 0;
  std::memcpy(&u, &v, sizeof v);
  return u;
}

// Runs `bars` restarts of `length` samples each: the reference oscillator with
// nextSample, the other through a record of the given capacity. Every value
// must be the same to the bit.
void ExpectRecordedPathIsExact(double frequency, int length, int bars, int capacity)
{
  Oscillator plain = running(kOscSine, frequency);
  Oscillator recalled = running(kOscSine, frequency);
  std::vector<float> store(static_cast<size_t>(capacity));
  SineRecord record;
  record.setStorage(store.data(), capacity);
  record.prepare(recalled.getPhaseIncrement());
  for (int bar = 0; bar < bars; ++bar)
  {
    plain.setStartPosition();
    recalled.setStartPosition();
    for (int n = 0; n < length; ++n)
      ASSERT_EQ(Bits(recalled.nextSineSample(record)), Bits(plain.nextSample())) << "bar " << bar << " sample " << n;
    ASSERT_EQ(recalled.getPhase(), plain.getPhase());
  }
  EXPECT_EQ(record.filled(), std::min(length, capacity));
}

}  // namespace

TEST(Oscillator, RecordedSinesAreTheComputedOnes)
{
  // A bar at 120 BPM and 44.1 kHz, with a record that holds all of it, half of
  // it, or nothing; and a frequency high enough to wrap the phase every few
  // samples.
  ExpectRecordedPathIsExact(4.0, 88200, 3, 88200);
  ExpectRecordedPathIsExact(4.0, 88200, 3, 44100);
  ExpectRecordedPathIsExact(4.0, 2000, 2, 0);
  ExpectRecordedPathIsExact(14000.0, 5000, 3, 8000);
}

TEST(Oscillator, ThePathCountRestartsAndStopsWithANewIncrement)
{
  Oscillator osc = running(kOscSine, 6.0);
  EXPECT_EQ(osc.getSamplesSinceStart(), -1);  // not restarted yet
  osc.setStartPosition();
  osc.nextSample();
  osc.skipSample();
  EXPECT_EQ(osc.getSamplesSinceStart(), 2);
  osc.setFrequency(6.0);  // the same increment: still on the path
  EXPECT_EQ(osc.getSamplesSinceStart(), 2);
  osc.setMuted(true);  // a muted oscillator does not advance
  osc.nextSample();
  EXPECT_EQ(osc.getSamplesSinceStart(), 2);
  osc.setMuted(false);
  osc.setFrequency(7.0);  // another increment: off the path until the next restart
  EXPECT_EQ(osc.getSamplesSinceStart(), -1);
  osc.nextSample();
  EXPECT_EQ(osc.getSamplesSinceStart(), -1);
  osc.setSampleRate(48000.0);
  osc.setStartPosition();
  EXPECT_EQ(osc.getSamplesSinceStart(), 0);
}

TEST(Oscillator, ARecordStartsAgainForAnotherIncrementAndOffThePathRecordsNothing)
{
  std::vector<float> store(100);
  SineRecord record;
  record.setStorage(store.data(), 100);
  record.prepare(0.1);
  for (int n = 0; n < 4; ++n) EXPECT_EQ(record.sineAt(n, 0.1 * n), std::sin(0.1 * n));
  EXPECT_EQ(record.sineAt(3, 0.5), std::sin(0.1 * 3));  // the same sample again
  EXPECT_EQ(record.sineAt(6, 0.6), std::sin(0.6));      // not the next sample: computed only
  EXPECT_EQ(record.filled(), 4);
  EXPECT_EQ(record.sineAt(-1, 0.7), std::sin(0.7));  // off the path
  EXPECT_EQ(record.filled(), 4);
  // Read again from the start: sample 3 is far enough from the start to be kept
  // as a difference from its prediction, so it is recalled whatever the phase
  // says (the first samples are computed from the phase again).
  for (int n = 0; n < 3; ++n) record.sineAt(n, 0.1 * n);
  EXPECT_EQ(record.sineAt(3, 123.0), std::sin(0.1 * 3));
  record.prepare(0.1);
  EXPECT_EQ(record.filled(), 4);
  record.prepare(0.2);
  EXPECT_EQ(record.filled(), 0);
  record.prepare(std::nan(""));  // not a number: never equal, always empty
  record.sineAt(0, 0.0);
  record.prepare(std::nan(""));
  EXPECT_EQ(record.filled(), 0);
  // Smaller storage at the same place keeps what fits; other storage starts empty.
  record.prepare(0.3);
  for (int n = 0; n < 10; ++n) record.sineAt(n, 0.3 * n);
  record.setStorage(store.data(), 4);
  EXPECT_EQ(record.filled(), 4);
  record.sineAt(4, 1.2);
  EXPECT_EQ(record.filled(), 4);  // full
  record.setStorage(store.data() + 50, 50);
  EXPECT_EQ(record.filled(), 0);
  record.setStorage(nullptr, 10);
  EXPECT_EQ(record.capacity(), 0);
  EXPECT_EQ(record.sineAt(0, 0.4), std::sin(0.4));
}
