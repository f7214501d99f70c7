#include "Quorvel/blocks/Oscillator.h"

namespace
{
// Up to this many cycles per sample the wrap subtracts one cycle at a time.
constexpr double kMaxWrapsBySubtraction = 4096.0;
}  // namespace

void Oscillator::wrapPhase()
{
  if (!std::isfinite(mPhase))
  {
    mPhase = 0.0;
    return;
  }
  if (mPhase >= kMaxWrapsBySubtraction * mTwoPI) mPhase = std::fmod(mPhase, mTwoPI);
  while (mPhase >= mTwoPI) mPhase -= mTwoPI;
}
