#pragma once
// Flushes denormal numbers to zero (FTZ and DAZ) for the lifetime of the guard and
// restores the caller's floating-point control state afterwards. Decaying filters
// and envelopes otherwise crawl through denormal values after loud input followed
// by silence, and each such operation costs a hundred times a normal one.

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>

class DenormalGuard
{
public:
  // Many hosts run their audio threads with both modes on already; writing the
  // control register costs more than reading it, so it is written only to change it.
  DenormalGuard() : mSaved(_mm_getcsr())
  {
    if ((mSaved & kBoth) != kBoth) _mm_setcsr(mSaved | kBoth);
  }
  ~DenormalGuard()
  {
    if ((mSaved & kBoth) != kBoth) _mm_setcsr(mSaved);
  }
  DenormalGuard(const DenormalGuard&) = delete;
  DenormalGuard& operator=(const DenormalGuard&) = delete;

private:
  static constexpr unsigned kFlushToZero = 0x8000;
  static constexpr unsigned kDenormalsAreZero = 0x0040;
  static constexpr unsigned kBoth = kFlushToZero | kDenormalsAreZero;
  unsigned mSaved;
};
#else
// Other processors: nothing to switch.
class DenormalGuard
{
public:
  DenormalGuard() {}
};
#endif
