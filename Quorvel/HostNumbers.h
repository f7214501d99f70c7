#pragma once
// Conversions of numbers that come from the host (positions, tempo, time
// signature, sample rate) into the sequencer's whole sample counts. Truncation
// toward zero as usual; a value beyond the 32-bit range saturates at its limit
// and a NaN gives 0, where a plain cast would be undefined behaviour.

#include <cstdint>
#include <limits>

inline int32_t TruncToInt32(double value)
{
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// A sample rate the sequencer can count in: finite, at least one sample per second
// and a whole number of samples that fits 32 bits.
inline bool IsUsableSampleRate(double rate)
{
  return rate >= 1.0 && rate < 2147483648.0;
}
