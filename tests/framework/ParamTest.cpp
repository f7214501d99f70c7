/*
 * Checks IParam: how each Init call sets kind, range, precision and texts, and how values map
 * between normalised 0..1 and the real range through the shape exponent. It also checks how Set
 * and SetNormalized clamp, and how display text is built into bounded buffers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "framework/IParam.h"

TEST(IParamInit, KindsRangesAndPrecision)
{
  IParam b;
  b.InitBool("Bypass", true, "x");
  EXPECT_EQ(b.Type(), IParam::kTypeBool);
  EXPECT_EQ(b.Value(), 1.0);
  EXPECT_EQ(b.GetMin(), 0.0);
  EXPECT_EQ(b.GetMax(), 1.0);
  EXPECT_STREQ(b.GetLabelForHost(), "");  // "on" replaces the label
  char out[IParam::kMaxDisplayLen];
  b.GetDisplayForHost(out);
  EXPECT_STREQ(out, "on");

  IParam i;
  // A range whose max is not above its min is widened by one: 5..5 becomes 5..6.
  i.InitInt("Steps", 5, 5, 5);
  EXPECT_EQ(i.GetMax(), 6.0);

  IParam e;
  e.InitEnum("Mode", 0, 1);
  EXPECT_EQ(e.GetMax(), 1.0);
  // An enum with n entries runs 0..n-1; with one entry or fewer it still gets the range 0..1.
  e.InitEnum("Mode", 0, 4);
  EXPECT_EQ(e.GetMax(), 3.0);
  e.InitEnum("Mode", 0, std::numeric_limits<int>::min());  // no entries at all: still 0..1
  EXPECT_EQ(e.GetMax(), 1.0);

  IParam d;
  // A zero-width double range also grows by one step, to 0..0.25, and the precision follows the
  // 0.25 step.
  d.InitDouble("Cut", 0.0, 0.0, 0.0, 0.25, "", "", 0.0);
  EXPECT_EQ(d.GetMax(), 0.25);
  EXPECT_EQ(d.GetPrecision(), 2);
  EXPECT_EQ(d.GetShape(), 1.0);  // shape 0.0 leaves the previous shape
  EXPECT_EQ(d.Type(), IParam::kTypeDouble);
}

TEST(IParamInit, PrecisionFollowsTheStep)
{
  const struct
  {
    double step;
    int precision;
  } cases[] = {{1.0, 0},  {2.0, 0},    {0.5, 1},  {0.25, 2}, {0.001, 3},
               {0.01, 2}, {0.0001, 4}, {1e-5, 5}, {1e-7, 6}, {1.0 / 3.0, 6}};
  for (const auto& c : cases)
  {
    IParam p;
    p.InitDouble("x", 0.0, 0.0, 10.0, c.step);
    EXPECT_EQ(p.GetPrecision(), c.precision) << c.step;
  }
}

TEST(IParamInit, KindIsKeptAndDisplayTextsAccumulate)
{
  IParam p;
  p.InitBool("b", false);
  // A second Init keeps the first kind and the bool's two display texts but takes the new range.
  p.InitInt("i", 3, 0, 7);
  EXPECT_EQ(p.Type(), IParam::kTypeBool);
  EXPECT_EQ(p.GetNDisplayTexts(), 2);
  EXPECT_EQ(p.GetMax(), 7.0);
}

TEST(IParamInit, LongTextsAreCut)
{
  const std::string longText(100, 'n');
  IParam p;
  p.InitDouble(longText.c_str(), 0.0, 0.0, 1.0, 0.1, longText.c_str(), longText.c_str());
  p.SetDisplayText(0, longText.c_str());
  // Names, groups and display texts are cut to 31 characters plus the terminator.
  EXPECT_EQ(std::strlen(p.GetNameForHost()), 31u);
  EXPECT_EQ(std::strlen(p.GetParamGroupForHost()), 31u);
  EXPECT_EQ(std::strlen(p.GetDisplayText(0)), 31u);
  p.SetDisplayText(1, "");
  p.Set(1.0);
  EXPECT_EQ(std::strlen(p.GetLabelForHost()), 31u);  // an empty display text keeps the label
  // Null texts become empty strings.
  p.InitDouble(nullptr, 0.0, 0.0, 1.0, 0.1, nullptr, nullptr);
  EXPECT_STREQ(p.GetNameForHost(), "");
}

TEST(IParamMapping, NormalisedToRealAndBack)
{
  IParam p;
  // With shape 2, real = min + n² × (max − min), so 0.5 maps to 10 + 0.25 × 10 = 12.5; normalising
  // takes the square root.
  p.InitDouble("x", 0.0, 10.0, 20.0, 0.001, "", "", 2.0);
  EXPECT_DOUBLE_EQ(p.GetNonNormalized(0.5), 10.0 + 0.25 * 10.0);
  p.SetNormalized(0.5);
  EXPECT_EQ(p.Value(), 10.0 + std::pow(0.5, 2.0) * 10.0);  // no rounding for doubles
  EXPECT_EQ(p.GetNormalized(), std::pow((p.Value() - 10.0) / 10.0, 0.5));
  // Values outside the range normalise to 0 or 1, and NaN normalises to 0.
  EXPECT_EQ(p.GetNormalized(5.0), 0.0);
  EXPECT_EQ(p.GetNormalized(25.0), 1.0);
  EXPECT_EQ(p.GetNormalized(std::nan("")), 0.0);
}

TEST(IParamMapping, SetNormalizedRoundsSteppedKindsAndCapsOnlyAtTheTop)
{
  IParam i;
  i.InitInt("i", 0, 0, 7);
  i.SetNormalized(0.5);  // 3.5 rounds half up
  EXPECT_EQ(i.Value(), 4.0);
  // Anything above 1 is capped at the maximum, 7.
  i.SetNormalized(1.2);
  EXPECT_EQ(i.Value(), 7.0);

  IParam d;
  d.InitDouble("d", 0.0, 1.0, 3.0, 0.001);
  d.SetNormalized(-0.2);
  EXPECT_DOUBLE_EQ(d.Value(), 1.0 - 0.4);  // no low clamp
  // NaN lands on the maximum, 3.
  d.SetNormalized(std::nan(""));
  EXPECT_EQ(d.Value(), 3.0);

  IParam s;
  s.InitDouble("s", 0.0, 0.0, 1.0, 0.001, "", "", 0.5);
  s.SetNormalized(-0.5);  // pow gives NaN: max
  EXPECT_EQ(s.Value(), 1.0);
}

TEST(IParamMapping, SetClampsAndRejectsNaN)
{
  IParam p;
  p.InitDouble("x", 0.3, 0.0, 1.0, 0.01);
  // Set clamps into 0..1. NaN is refused and the previous value kept, while infinity clamps to the
  // maximum.
  p.Set(2.0);
  EXPECT_EQ(p.Value(), 1.0);
  p.Set(-2.0);
  EXPECT_EQ(p.Value(), 0.0);
  p.Set(0.123456);
  EXPECT_EQ(p.Value(), 0.123456);
  p.Set(std::nan(""));
  EXPECT_EQ(p.Value(), 0.3);
  p.Set(std::numeric_limits<double>::infinity());
  EXPECT_EQ(p.Value(), 1.0);
}

TEST(IParamMapping, DBToAmp)
{
  IParam p;
  p.InitDouble("gain", -6.0, -60.0, 12.0, 0.1);
  // The value is in decibels: −6 dB gives 10^(−6/20).
  EXPECT_NEAR(p.DBToAmp(), std::pow(10.0, -6.0 / 20.0), 1e-12);
  double lo, hi;
  p.GetBounds(&lo, &hi);
  EXPECT_EQ(lo, -60.0);
  EXPECT_EQ(hi, 12.0);
}

TEST(IParamDisplay, TextsForValues)
{
  IParam b;
  b.InitBool("b", false);
  IParam i;
  i.InitInt("i", 0, -10, 10);
  IParam d;
  d.InitDouble("d", 0.0, 0.0, 1.0, 0.001);
  IParam e;
  e.InitEnum("e", 0, 3);
  e.SetDisplayText(1, "saw");
  // Two texts for the same value: only the first is used, as the table shows.
  e.SetDisplayText(1, "second");

  const struct
  {
    const IParam* p;
    double value;
    bool normalized;
    bool withText;
    const char* expected;
  } cases[] = {
      {&b, 1.0, false, true, "on"},         {&b, 0.0, false, true, "off"},
      {&b, 1.0, false, false, "1"},         {&i, -0.7, false, true, "0"},  // truncation toward zero
      {&i, 3.9, false, true, "3"},          {&i, 0.5, true, true, "0"},    // normalised 0.5 of -10..10
      {&d, 0.5, false, true, "0.500"},      {&d, 0.12345, false, true, "0.123"},
      {&d, 0.0006, false, true, "0.001"},   {&e, 1.0, false, true, "saw"},  // first record wins
      {&e, 2.0, false, true, "2"},          {&i, 1e30, false, true, "2147483647"},
      {&i, std::nan(""), false, true, "0"},
  };
  // Each case writes into a fresh buffer. Doubles show as many decimals as the step needs, ints
  // are truncated and saturate at the int range, and NaN gives 0.
  for (const auto& c : cases)
  {
    char out[IParam::kMaxDisplayLen];
    c.p->GetDisplayForHost(c.value, c.normalized, out, c.withText);
    EXPECT_STREQ(out, c.expected) << c.value;
  }
}

TEST(IParamDisplay, NegatedDisplay)
{
  IParam d;
  d.InitDouble("d", 0.0, -1.0, 1.0, 0.01);
  d.SetNegateDisplay(true);
  char out[IParam::kMaxDisplayLen];
  // The 0.01 step gives two decimals; the negation changes only the text.
  d.GetDisplayForHost(0.25, false, out, true);
  EXPECT_STREQ(out, "-0.25");
}

TEST(IParamDisplay, WritesAtMostTheBound)
{
  IParam d;
  d.InitDouble("d", 0.0, -1e300, 1e300, 0.001);
  char out[64];
  std::memset(out, 'X', sizeof(out));
  // Even with a 64-byte buffer, at most kMaxDisplayLen − 1 characters and the terminator are
  // written.
  d.GetDisplayForHost(1e300, false, out, true, sizeof(out));
  EXPECT_EQ(std::strlen(out), static_cast<size_t>(IParam::kMaxDisplayLen - 1));
  EXPECT_EQ(out[IParam::kMaxDisplayLen], 'X');  // nothing beyond the bound

  char small[8];
  std::memset(small, 'X', sizeof(small));
  // Size 4 leaves room for three characters and the terminator.
  d.GetDisplayForHost(123456.0, false, small, true, 4);
  EXPECT_STREQ(small, "123");
  EXPECT_EQ(small[4], 'X');
  d.GetDisplayForHost(1.0, false, nullptr, true);  // nothing to write into
}

TEST(IParamDisplay, LookupsAndMapping)
{
  IParam b;
  b.InitBool("b", false);
  int v = -5;
  // The lookup is exact and case-sensitive; on failure the output is left alone.
  EXPECT_TRUE(b.MapDisplayText("on", &v));
  EXPECT_EQ(v, 1);
  v = -5;
  EXPECT_FALSE(b.MapDisplayText("On", &v));
  EXPECT_EQ(v, -5);
  EXPECT_FALSE(b.MapDisplayText(nullptr, &v));
  EXPECT_STREQ(b.GetDisplayTextAtIdx(1, &v), "on");
  EXPECT_EQ(v, 1);
  // Indices past the texts, or negative, give an empty string.
  EXPECT_STREQ(b.GetDisplayTextAtIdx(2, &v), "");
  EXPECT_STREQ(b.GetDisplayTextAtIdx(-1), "");
  EXPECT_STREQ(b.GetDisplayText(7), "");
}
