/*
 * Checks the envelope generator against the first-order geometric formula, sample by sample. On
 * entry each stage is planned with a sample count (stage value times sample rate) and a per-sample
 * factor that carries the level from its start toward its target. nextSample multiplies the level
 * by that factor and changes stage once the count is reached. The helpers recompute every expected
 * level with the same arithmetic, so most comparisons are exact. The tests cover the defaults,
 * stage changes, replanning a running stage through setStageValue, sample-rate changes, and zero,
 * negative, NaN or infinite settings.
 */
#include "Quorvel/blocks/EnvelopeGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

// Level an idle generator outputs and an attack starts from; decay and release never aim below it.
constexpr double kMin = 0.0001;

// Per-sample factor of a segment, as the first-order formula defines it.
double segment(double from, double to, double n)
{
  // Example from kMin to 1.0 over 441 samples: ln(10000) is about 9.2103, so the factor is about
  // 1.02089. Its 441st power lands near 0.9095, not 1.0, because (1 + x/n)^n stays below e^x.
  return 1.0 + (std::log(to) - std::log(from)) / n;
}

// Runs the envelope n samples, checking each against level *= factor.
double expectGeometric(EnvelopeGenerator& env, double level, double factor, int n)
{
  // The multiplications run in the same order as in the generator, so an exact != is used instead
  // of a tolerance.
  for (int i = 0; i < n; ++i)
  {
    level *= factor;
    const double got = env.nextSample();
    if (got != level)
    {
      ADD_FAILURE() << "sample " << i << ": got " << got << " expected " << level;
      // Stops at the first mismatch so one wrong step does not produce hundreds of failures.
      return got;
    }
  }
  return level;
}

TEST(EnvelopeGenerator, StartsOffAtTheMinimumLevelWithoutCounting)
{
  EnvelopeGenerator env;
  EXPECT_EQ(env.getCurrentStage(), kStageOff);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(env.nextSample(), kMin);
  // The off stage does not advance the sample index.
  EXPECT_EQ(env.getCurrentSampleIndex(), 0u);
  // At the default 44100 rate, the three times give 441, 22050 and 44100 samples; sustain is a
  // level, not a time.
  EXPECT_EQ(env.getStageValue(kStageAttack), 0.01);
  EXPECT_EQ(env.getStageValue(kStageDecay), 0.5);
  EXPECT_EQ(env.getStageValue(kStageSustain), 0.1);
  EXPECT_EQ(env.getStageValue(kStageRelease), 1.0);
}

TEST(EnvelopeGenerator, DefaultAttackDecaySustainAt44100)
{
  EnvelopeGenerator env;
  env.enterStage(kStageAttack);
  EXPECT_EQ(env.getCurrentLevel(), kMin);
  // 0.01 × 44100 = 441 samples.
  EXPECT_EQ(env.getNextStageSampleIndex(), 441u);

  const double attackEnd = expectGeometric(env, kMin, segment(kMin, 1.0, 441.0), 441);
  EXPECT_NEAR(attackEnd, 0.9095, 1e-4);
  // Closed form of the same 441 steps.
  EXPECT_NEAR(attackEnd, kMin * std::pow(1.0 + std::log(1.0 / kMin) / 441.0, 441.0), 1e-12);
  EXPECT_EQ(env.getCurrentStage(), kStageAttack);

  // The change to decay happens before the multiplication: its first sample is
  // 1.0 times the decay factor.
  const double decayFactor = segment(1.0, 0.1, 22050.0);
  EXPECT_EQ(env.nextSample(), decayFactor);
  EXPECT_EQ(env.getCurrentStage(), kStageDecay);
  EXPECT_EQ(env.getNextStageSampleIndex(), 22050u);
  // 22049 samples remain because the first decay sample was already taken above.
  const double decayEnd = expectGeometric(env, decayFactor, decayFactor, 22049);
  EXPECT_NEAR(decayEnd, 0.09999, 2e-5);
  // The decay undershoots 0.1 for the same reason the attack falls short of 1.0.
  EXPECT_LT(decayEnd, 0.1);

  // Entering sustain snaps the level to exactly the sustain value.
  EXPECT_EQ(env.nextSample(), 0.1);
  EXPECT_EQ(env.getCurrentStage(), kStageSustain);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(env.nextSample(), 0.1);
}

TEST(EnvelopeGenerator, ReleaseFromSustainRunsIntoOff)
{
  EnvelopeGenerator env;
  env.enterStage(kStageSustain);
  EXPECT_EQ(env.getCurrentLevel(), 0.1);
  env.enterStage(kStageRelease);
  EXPECT_EQ(env.getNextStageSampleIndex(), 44100u);
  const double end = expectGeometric(env, 0.1, segment(0.1, kMin, 44100.0), 44100);
  EXPECT_NEAR(end, kMin, 1e-7);
  EXPECT_LE(end, kMin);
  // After a completed release the level is exactly 0.0, unlike a fresh generator in off, which
  // outputs kMin.
  EXPECT_EQ(env.nextSample(), 0.0);
  EXPECT_EQ(env.getCurrentStage(), kStageOff);
  EXPECT_EQ(env.nextSample(), 0.0);
}

TEST(EnvelopeGenerator, AttackRestartsFromTheMinimumInMidRelease)
{
  EnvelopeGenerator env;
  env.enterStage(kStageSustain);
  env.enterStage(kStageRelease);
  for (int i = 0; i < 1000; ++i) env.nextSample();
  // The attack restarts from kMin rather than from the current release level, and the sample index
  // resets to 0.
  env.enterStage(kStageAttack);
  EXPECT_EQ(env.getCurrentLevel(), kMin);
  EXPECT_EQ(env.getCurrentSampleIndex(), 0u);
  EXPECT_EQ(env.nextSample(), kMin * segment(kMin, 1.0, 441.0));
}

TEST(EnvelopeGenerator, ChangingTheRunningAttackKeepsTheFractionDone)
{
  EnvelopeGenerator env;
  env.setStageValue(kStageAttack, 0.02);  // 882 samples
  env.enterStage(kStageAttack);
  ASSERT_EQ(env.getNextStageSampleIndex(), 882u);
  const double half = expectGeometric(env, kMin, segment(kMin, 1.0, 882.0), 441);

  env.setStageValue(kStageAttack, 0.01);  // halved: a quarter of 882 is left
  // After 441 of 882 samples, half the stage is done. Half of the new 441-sample length is 220.5,
  // which truncates to 220, so the stage now ends at 441 + 220. The factor is replanned from the
  // current level to 1.0 over those 220 samples.
  EXPECT_EQ(env.getNextStageSampleIndex(), 441u + 220u);
  EXPECT_EQ(env.getMultiplier(), segment(half, 1.0, 220.0));
  const double end = expectGeometric(env, half, segment(half, 1.0, 220.0), 220);
  EXPECT_GT(end, 0.9);
  EXPECT_LT(end, 1.0);
  // One more sample crosses the planned end into decay.
  env.nextSample();
  EXPECT_EQ(env.getCurrentStage(), kStageDecay);
}

TEST(EnvelopeGenerator, ValuesOfOtherStagesWaitForTheirEntry)
{
  EnvelopeGenerator env;
  env.enterStage(kStageDecay);
  const double factor = env.getMultiplier();
  env.setStageValue(kStageSustain, 0.5);  // does not change the running decay
  env.setStageValue(kStageRelease, 3.0);
  EXPECT_EQ(env.getMultiplier(), factor);
  // The running decay keeps both its factor and its end index.
  EXPECT_EQ(env.getNextStageSampleIndex(), 22050u);
  env.enterStage(kStageSustain);
  EXPECT_EQ(env.getCurrentLevel(), 0.5);
  env.setStageValue(kStageSustain, 0.25);  // sustaining: takes effect at once
  EXPECT_EQ(env.nextSample(), 0.25);
  env.enterStage(kStageRelease);
  // 3.0 × 44100 = 132300 samples.
  EXPECT_EQ(env.getNextStageSampleIndex(), 132300u);
}

TEST(EnvelopeGenerator, SampleRateActsAtTheNextStageEntry)
{
  EnvelopeGenerator env;
  env.enterStage(kStageAttack);
  env.setSampleRate(48000.0);
  // The new rate does not replan the running stage; re-entering uses 0.01 × 48000 = 480.
  EXPECT_EQ(env.getNextStageSampleIndex(), 441u);
  env.enterStage(kStageAttack);
  EXPECT_EQ(env.getNextStageSampleIndex(), 480u);
}

TEST(EnvelopeGenerator, DecayNeverHeadsBelowTheMinimumLevel)
{
  // Zero, negative, NaN and below-minimum sustains all make decay aim at kMin, so the logarithm
  // never gets a non-positive or NaN argument.
  const double sustains[] = {0.0, -1.0, std::nan(""), kMin / 2};
  for (double sustain : sustains)
  {
    EnvelopeGenerator env;
    env.setStageValue(kStageSustain, sustain);
    env.enterStage(kStageDecay);
    EXPECT_EQ(env.getMultiplier(), segment(1.0, kMin, 22050.0)) << sustain;
  }
}

TEST(EnvelopeGenerator, ZeroLengthStageIsLeftBeforeAnyMultiplication)
{
  EnvelopeGenerator env;
  env.setStageValue(kStageAttack, 0.00001);  // 0.441 samples -> 0
  env.enterStage(kStageAttack);
  EXPECT_EQ(env.getNextStageSampleIndex(), 0u);
  EXPECT_TRUE(std::isfinite(env.getMultiplier()));
  // The zero-length attack is left before its factor is ever applied. Decay starts from 1.0, so
  // its first output is the plain decay factor.
  EXPECT_EQ(env.nextSample(), segment(1.0, 0.1, 22050.0));
  EXPECT_EQ(env.getCurrentStage(), kStageDecay);
}

// Levels stay finite where the segment formula alone would give an infinite
// factor (level 0.0 after a completed release) or divide by a zero length.
TEST(EnvelopeGenerator, ReleaseFromZeroStaysFiniteAndSilent)
{
  EnvelopeGenerator env;
  env.setStageValue(kStageRelease, 0.01);
  env.enterStage(kStageSustain);
  env.enterStage(kStageRelease);
  // 441 release samples plus one more to enter off.
  for (int i = 0; i <= 441; ++i) env.nextSample();
  ASSERT_EQ(env.getCurrentStage(), kStageOff);
  ASSERT_EQ(env.getCurrentLevel(), 0.0);

  env.enterStage(kStageRelease);  // e.g. a second note-off
  EXPECT_TRUE(std::isfinite(env.getMultiplier()));
  env.setStageValue(kStageRelease, 0.02);  // re-planned while at 0.0
  EXPECT_TRUE(std::isfinite(env.getMultiplier()));
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(env.nextSample(), 0.0) << i;
  EXPECT_EQ(env.getCurrentStage(), kStageOff);

  // An attack afterwards works normally.
  env.enterStage(kStageAttack);
  EXPECT_EQ(env.nextSample(), kMin * segment(kMin, 1.0, 441.0));
}

TEST(EnvelopeGenerator, ReplanningToZeroSamplesStaysFinite)
{
  struct Case
  {
    EnvelopeStage stage;
    double value;
    EnvelopeStage next;
  };
  // Each case replans a stage 100 samples in to a zero, negative or NaN length. The end index
  // collapses onto the current index, so the next sample leaves the stage.
  const Case cases[] = {
      {kStageAttack, 0.0, kStageDecay},   {kStageDecay, 0.0, kStageSustain},        {kStageRelease, 0.0, kStageOff},
      {kStageDecay, -1.0, kStageSustain}, {kStageRelease, std::nan(""), kStageOff},
  };
  for (const Case& c : cases)
  {
    EnvelopeGenerator env;
    env.enterStage(kStageSustain);
    env.enterStage(c.stage);
    for (int i = 0; i < 100; ++i) env.nextSample();
    env.setStageValue(c.stage, c.value);
    SCOPED_TRACE(c.stage);
    EXPECT_TRUE(std::isfinite(env.getMultiplier()));
    EXPECT_EQ(env.getNextStageSampleIndex(), env.getCurrentSampleIndex());
    EXPECT_TRUE(std::isfinite(env.nextSample()));
    EXPECT_EQ(env.getCurrentStage(), c.next);
  }
}

TEST(EnvelopeGenerator, ReplanningAStageThatHasNotStartedUsesAllOfIt)
{
  EnvelopeGenerator env;
  env.setStageValue(kStageAttack, 0.0);
  env.enterStage(kStageAttack);  // planned with 0 samples, not yet stepped
  env.setStageValue(kStageAttack, 0.01);
  // With nothing stepped yet, the whole new length of 441 samples is planned from kMin.
  EXPECT_EQ(env.getNextStageSampleIndex(), 441u);
  EXPECT_EQ(env.getMultiplier(), segment(kMin, 1.0, 441.0));
}

TEST(EnvelopeGenerator, UnusableTimesAndStagesAreHarmless)
{
  EnvelopeGenerator env;
  env.setSampleRate(std::numeric_limits<double>::infinity());
  env.enterStage(kStageAttack);
  // An infinite sample count saturates to the largest uint64_t instead of overflowing.
  EXPECT_EQ(env.getNextStageSampleIndex(), std::numeric_limits<uint64_t>::max());
  EXPECT_TRUE(std::isfinite(env.nextSample()));

  // Out-of-range stages are ignored: the stage stays attack, and reading one yields 0.0.
  env.enterStage(static_cast<EnvelopeStage>(7));
  env.enterStage(static_cast<EnvelopeStage>(-1));
  env.setStageValue(static_cast<EnvelopeStage>(5), 1.0);
  EXPECT_EQ(env.getCurrentStage(), kStageAttack);
  EXPECT_EQ(env.getStageValue(static_cast<EnvelopeStage>(9)), 0.0);
}

}  // namespace
