#include "Quorvel/blocks/Oscillator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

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
  for (int i = 1; i < 2000; ++i)
    ASSERT_NEAR(osc.nextSample(), std::sin(i * inc), 1e-12) << i;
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
  for (int i = 2; i < 3600; ++i)
    v = osc.nextSample();
  EXPECT_NEAR(v, 1.0, 1e-5); // float rounding stops the approach a few ulps short
  for (int i = 0; i < 3600; ++i)
    v = osc.nextSample();
  EXPECT_NEAR(v, -1.0, 1e-5);
}

TEST(Oscillator, RampFallsFromPlusOneThroughZero)
{
  // Half the sample rate: the second sample is at phase pi.
  Oscillator osc = running(kOscSaw, 22050.0);
  const float b = 1.0f - 0.99f;
  EXPECT_EQ(osc.nextSample(), static_cast<double>(b)); // raw +1 at phase 0
  EXPECT_NEAR(osc.getPhase(), kPi, 1e-15);
  EXPECT_NEAR(osc.nextSample(), 0.99f * b, 1e-9);      // raw 0 at phase pi
}

TEST(Oscillator, SlowRampCrossesZeroAtHalfCycle)
{
  // A slow ramp tracks the raw shape within the smoother's lag of about 100 samples.
  Oscillator osc = running(kOscSaw, 1.0);
  double v = 0.0;
  for (int i = 0; i < 22050; ++i)
    v = osc.nextSample();
  EXPECT_NEAR(v, 0.0, 0.01); // half a cycle: the ramp crosses zero
}

TEST(Oscillator, SmootherSurvivesModeChangesAndRestarts)
{
  Oscillator osc = running(kOscSquare, 6.0);
  for (int i = 0; i < 50; ++i)
    osc.nextSample();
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
    6.0, 44100.0, 100000.0, 1e9, 1e300,
    std::numeric_limits<double>::infinity(), std::nan(""),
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
  while (expected >= kTwoPi)
    expected -= kTwoPi;
  EXPECT_EQ(osc.getPhase(), expected);
}

} // namespace
