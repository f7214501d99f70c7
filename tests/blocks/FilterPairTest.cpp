#include "Quorvel/blocks/FilterPair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{

uint64_t Bits(double v)
{
  uint64_t u = 0;
  std::memcpy(&u, &v, sizeof v);
  return u;
}

// Both channels through a pair and through two filters sample by sample, with
// a cutoff modulation that sweeps to the ceiling (feedback up to 101, so the
// stage limit is reached at high resonance): every output and every memory the
// same to the bit, also after the pair has put its memories back.
TEST(FilterPair, RunsBothFiltersExactlyAsTheyRunAlone)
{
  struct Case
  {
    const char* what;
    FilterMode left, right;
    double resonanceLeft, resonanceRight;
    double input;  // scales the inputs; infinity and NaN make them non-finite
  };
  const double kInf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"low pass, resonant", kFilterLowPass, kFilterLowPass, 0.7, 0.7, 0.8},
      {"high pass, runaway feedback", kFilterHighPass, kFilterHighPass, 1.0, 1.0, 1.0},
      {"band pass, runaway feedback", kFilterBandPass, kFilterBandPass, 1.0, 1.0, 1.0},
      {"unequal resonances", kFilterLowPass, kFilterLowPass, 1.0, 0.2, 1.0},
      {"unequal modes", kFilterHighPass, kFilterBandPass, 0.9, 0.9, 1.0},
      {"no mode", static_cast<FilterMode>(3), static_cast<FilterMode>(3), 0.5, 0.5, 1.0},
      {"infinite input", kFilterBandPass, kFilterBandPass, 0.5, 0.5, kInf},
      {"NaN input", kFilterLowPass, kFilterLowPass, 0.5, 0.5, std::nan("")},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Filter pairedL, pairedR, aloneL, aloneR;
    for (Filter* f : {&pairedL, &aloneL})
    {
      f->setFilterMode(c.left);
      f->setResonance(c.resonanceLeft);
    }
    for (Filter* f : {&pairedR, &aloneR})
    {
      f->setFilterMode(c.right);
      f->setResonance(c.resonanceRight);
    }
    for (int block = 0; block < 4; ++block)
    {
      FilterPair pair(pairedL, pairedR);
      for (int i = 0; i < 500; ++i)
      {
        const int n = block * 500 + i;
        const double mod = 0.7 * std::sin(n * 0.013) - 0.4;
        pairedL.setCutoffModOfPair(mod, pairedR);
        aloneL.setCutoffMod(mod);
        aloneR.setCutoffMod(mod);
        // The unusual inputs come in one short burst; the filters must recover.
        const double scale = (n >= 700 && n < 705) ? c.input : (c.input == c.input ? std::fmin(c.input, 1.0) : 1.0);
        const double xL = scale * std::sin(n * 0.05), xR = -scale * std::cos(n * 0.031);
        double yL = 0, yR = 0;
        pair.process(xL, xR, &yL, &yR);
        ASSERT_EQ(Bits(yL), Bits(aloneL.process(xL))) << "sample " << n;
        ASSERT_EQ(Bits(yR), Bits(aloneR.process(xR))) << "sample " << n;
      }
      pair.store();
      for (int s = 0; s < 4; ++s)
      {
        ASSERT_EQ(Bits(pairedL.getStage(s)), Bits(aloneL.getStage(s)));
        ASSERT_EQ(Bits(pairedR.getStage(s)), Bits(aloneR.getStage(s)));
      }
    }
  }
}

}  // namespace
