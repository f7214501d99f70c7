#include "Quorvel/blocks/Filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace
{

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Filter, FirstSampleOfAUnitInput)
{
  struct Case
  {
    FilterMode mode;
    double output;
  };
  const Case cases[] = {
      {kFilterLowPass, 0.9801},
      {kFilterHighPass, 0.03940399},
      {kFilterBandPass, 0.02940399},
  };
  for (const Case& c : cases)
  {
    Filter filter;
    filter.setFilterMode(c.mode);
    EXPECT_NEAR(filter.process(1.0), c.output, 1e-15) << c.mode;
    EXPECT_EQ(filter.getStage(0), 0.99);
    EXPECT_NEAR(filter.getStage(1), 0.9801, 1e-15);
    EXPECT_NEAR(filter.getStage(3), 0.96059601, 1e-15);
  }
}

TEST(Filter, TwoSamplesWithResonance)
{
  // Cutoff 0.5 and resonance 0.5 give feedback 1.5; all values are exact in binary.
  struct Case
  {
    FilterMode mode;
    double first, second;
  };
  const Case cases[] = {
      {kFilterLowPass, 0.25, 0.59375},
      {kFilterHighPass, 0.9375, 0.7890625},
      {kFilterBandPass, 0.4375, 0.7265625},
  };
  for (const Case& c : cases)
  {
    Filter filter;
    filter.setCutoff(0.5);
    filter.setResonance(0.5);
    filter.setFilterMode(c.mode);
    EXPECT_EQ(filter.getFeedbackAmount(), 1.5);
    EXPECT_EQ(filter.process(1.0), c.first) << c.mode;
    EXPECT_EQ(filter.process(1.0), c.second) << c.mode;
  }
}

TEST(Filter, EffectiveCutoffIsClamped)
{
  struct Case
  {
    double cutoff, mod, effective;
  };
  const Case cases[] = {
      {0.5, 0.7, 0.99},  {0.5, -0.7, 0.01},  {0.5, 0.1, 0.6},   {0.5, std::nan(""), 0.99},
      {0.5, kInf, 0.99}, {0.5, -kInf, 0.01}, {0.99, 0.0, 0.99}, {0.01, 0.0, 0.01},
  };
  for (const Case& c : cases)
  {
    Filter filter;
    filter.setCutoff(c.cutoff);
    filter.setCutoffMod(c.mod);
    EXPECT_EQ(filter.effectiveCutoff(), c.effective) << c.cutoff << " + " << c.mod;
  }
}

TEST(Filter, FeedbackFollowsTheClampedCutoff)
{
  Filter filter;
  filter.setResonance(1.0);
  EXPECT_NEAR(filter.getFeedbackAmount(), 101.0, 1e-9);
  filter.setCutoff(0.5);
  filter.setResonance(0.5);
  EXPECT_EQ(filter.getFeedbackAmount(), 1.5);
  filter.setCutoffMod(2.0);  // clamped to 0.99
  EXPECT_NEAR(filter.getFeedbackAmount(), 50.5, 1e-9);
}

TEST(Filter, ModesShareTheSameStages)
{
  Filter lowPass, switching, silent;
  silent.setFilterMode(static_cast<FilterMode>(3));
  const FilterMode modes[] = {kFilterHighPass, kFilterBandPass, kFilterLowPass};
  for (int i = 0; i < 300; ++i)
  {
    const double x = std::sin(i * 0.1);
    switching.setFilterMode(modes[i % 3]);
    lowPass.process(x);
    switching.process(x);
    EXPECT_EQ(silent.process(x), 0.0);
  }
  for (int s = 0; s < 4; ++s)
  {
    EXPECT_EQ(switching.getStage(s), lowPass.getStage(s));
    EXPECT_EQ(silent.getStage(s), lowPass.getStage(s));
  }
}

TEST(Filter, StageMemoriesAreHeldWithinTheLimit)
{
  // Feedback 101 at the cutoff ceiling: without the limit the memories grow to
  // infinity. Each stage sees the previous stage's held value, and the output is
  // taken from the held values.
  Filter filter;
  filter.setResonance(1.0);
  bool reached = false;
  for (int i = 0; i < 2000; ++i)
  {
    double before[4];
    for (int s = 0; s < 4; ++s) before[s] = filter.getStage(s);
    filter.setCutoffMod(i % 50 < 25 ? 0.0 : -0.6);
    const double c = filter.effectiveCutoff();
    const double out = filter.process(i % 2 ? 0.5 : -0.5);
    for (int s = 0; s < 4; ++s)
    {
      ASSERT_LE(std::fabs(filter.getStage(s)), 16.0) << "sample " << i << " stage " << s;
      reached = reached || std::fabs(filter.getStage(s)) == 16.0;
    }
    EXPECT_EQ(filter.getStage(1), std::clamp((filter.getStage(0) - before[1]) * c + before[1], -16.0, 16.0));
    EXPECT_EQ(out, filter.getStage(1));
  }
  EXPECT_TRUE(reached);
}

TEST(Filter, RecoversAfterANonFiniteSample)
{
  const double bad[] = {std::nan(""), kInf, -kInf};
  const FilterMode modes[] = {kFilterLowPass, kFilterHighPass, kFilterBandPass};
  for (double x : bad)
    for (FilterMode mode : modes)
    {
      Filter filter, fresh;
      filter.setFilterMode(mode);
      fresh.setFilterMode(mode);
      for (int i = 0; i < 10; ++i) filter.process(0.3);
      EXPECT_FALSE(std::isfinite(filter.process(x)));  // the bad sample goes through
      // Afterwards the filter continues from silence.
      for (int i = 0; i < 10; ++i)
      {
        const double in = std::cos(i * 0.7);
        ASSERT_EQ(filter.process(in), fresh.process(in)) << x << " mode " << mode;
      }
    }
}

TEST(Filter, APairSetUpAlikeGetsTheSameFeedbackAsTwoSingleFilters)
{
  // The pair's twin takes the feedback amount computed for the first filter
  // when cutoff and resonance are the same bits; otherwise it computes its
  // own. Either way both filters end as setCutoffMod leaves them.
  struct Case
  {
    double cutoffL, resonanceL, cutoffR, resonanceR;
  };
  const Case cases[] = {
      {0.35, 0.6, 0.35, 0.6},   // alike
      {0.35, 0.6, 0.36, 0.6},   // another cutoff
      {0.35, 0.6, 0.35, 0.61},  // another resonance
      {0.35, 0.0, 0.35, -0.0},  // zeros of either sign are not the same bits
      {0.99, 1.0, 0.99, 1.0},   // at the clamp
  };
  for (const Case& c : cases)
  {
    Filter pairL, pairR, soloL, soloR;
    pairL.setCutoff(c.cutoffL);
    pairL.setResonance(c.resonanceL);
    pairR.setCutoff(c.cutoffR);
    pairR.setResonance(c.resonanceR);
    soloL = pairL;
    soloR = pairR;
    for (double mod : {0.0, 0.3, -0.5, 0.9, std::nan("")})
    {
      pairL.setCutoffModOfPair(mod, pairR);
      soloL.setCutoffMod(mod);
      soloR.setCutoffMod(mod);
      for (const auto& [pair, solo] : {std::pair<Filter*, Filter*>{&pairL, &soloL}, {&pairR, &soloR}})
      {
        EXPECT_EQ(std::signbit(pair->getFeedbackAmount()), std::signbit(solo->getFeedbackAmount()));
        EXPECT_EQ(pair->getFeedbackAmount(), solo->getFeedbackAmount());
        EXPECT_EQ(pair->process(0.25), solo->process(0.25));
      }
    }
  }
}

}  // namespace
