#include "framework/HostFloats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{

uint32_t Bits(float f)
{
  uint32_t u = 0;
  std::memcpy(&u, &f, sizeof f);
  return u;
}

// What the host must receive for one sample, written out plainly.
float Expected(double value, float held, bool accumulate)
{
  float f = accumulate ? held + static_cast<float>(value) : static_cast<float>(value);
  if (std::fpclassify(f) == FP_SUBNORMAL) f = std::signbit(f) ? -0.0f : 0.0f;
  return f;
}

const HostFloatsPath kPaths[] = {HostFloatsPath::kOneByOne, HostFloatsPath::kSSE2};

// Every way of converting, over every length up to a few vector widths (so the
// one-by-one tails are covered) and values that land anywhere: normal,
// subnormal after the rounding to float, zeros of both signs, infinities, NaN,
// and sums with what the host's buffer holds that become subnormal.
TEST(HostFloats, EveryPathHandsOverTheSameNumbers)
{
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-160, 4);
  const double specials[] = {0.0,         -0.0,          1e-40,
                             -1e-40,      1.1754942e-38, -1.1754942e-38,
                             3e-39,       1e-50,         std::numeric_limits<double>::infinity(),
                             std::nan("")};
  for (HostFloatsPath path : kPaths)
  {
    if (!CanRun(path)) continue;
    SCOPED_TRACE(static_cast<int>(path));
    for (int n = 0; n <= 37; ++n)
      for (bool accumulate : {false, true})
      {
        std::vector<double> src(static_cast<size_t>(n));
        std::vector<float> dst(static_cast<size_t>(n) + 1), expected(static_cast<size_t>(n) + 1);
        for (int i = 0; i < n; ++i)
        {
          src[i] = i % 5 == 0 ? specials[(i / 5 + n) % 10] : std::ldexp(mantissa(rng), exponent(rng));
          // Held values that the sum nearly cancels, so some sums are subnormal.
          dst[i] = i % 3 == 0 ? -static_cast<float>(src[i]) * 1.0000001f : static_cast<float>(mantissa(rng));
          expected[i] = Expected(src[i], dst[i], accumulate);
        }
        dst[n] = expected[n] = 42.0f;  // past the end: untouched
        DoublesToHostFloats(src.data(), dst.data(), n, accumulate, path);
        // A NaN is a NaN: which of two NaNs a sum passes on depends on the order
        // the compiler puts the operands in, and no host looks at the payload.
        for (int i = 0; i <= n; ++i)
        {
          if (std::isnan(dst[i]) && std::isnan(expected[i])) continue;
          ASSERT_EQ(Bits(dst[i]), Bits(expected[i])) << "n " << n << " sample " << i << " accumulate " << accumulate;
        }

        std::vector<float> in(static_cast<size_t>(n));
        std::vector<double> out(static_cast<size_t>(n) + 1, 42.0);
        for (int i = 0; i < n; ++i) in[i] = i % 4 == 0 ? 1e-40f * static_cast<float>(i) : dst[i];
        HostFloatsToDoubles(in.data(), out.data(), n, path);
        for (int i = 0; i < n; ++i)
          ASSERT_TRUE(out[i] == static_cast<double>(in[i]) || (std::isnan(out[i]) && std::isnan(in[i])))
              << "n " << n << " sample " << i;
        ASSERT_EQ(out[n], 42.0);
      }
  }
}

}  // namespace
