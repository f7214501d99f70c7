#pragma once
// The sine values along an oscillator's phase path, kept for the next time the
// path is run. An oscillator restarted at phase 0 that then advances by a fixed
// increment passes exactly the same phases every time (the phase sum and its
// wrap are exact functions of the increment and the sample count), so the sine
// of its n-th phase is the same number every time: computed once, recalled
// after. The plug-in restarts its LFOs at every bar, so from the second bar on
// their sines come from here, bit for bit what sin would return.
//
// The record is filled in order, sample n after sample n - 1, up to its
// capacity; samples past the capacity are computed as they come. The storage
// is the owner's, given before the audio runs; nothing here allocates.

#include <cmath>
#include <cstdint>

class SineRecord
{
public:
  // Storage for capacity values. The same storage again (with any capacity)
  // keeps the values recorded so far, as far as they fit; other storage starts
  // an empty record.
  void setStorage(double* values, int32_t capacity)
  {
    if (capacity < 0 || !values) capacity = 0;
    if (values != mValues) mFilled = 0;
    mValues = values;
    mCapacity = capacity;
    if (mFilled > mCapacity) mFilled = mCapacity;
  }

  // The increment of the path to be recorded; another increment than the one
  // recorded (or one that is not a number) starts the record again.
  void prepare(double increment)
  {
    if (increment == mIncrement) return;
    mIncrement = increment;
    mFilled = 0;
  }

  void clear() { mFilled = 0; }

  // sin(phase), where phase is the path's phase after n samples; n < 0 means
  // the phase is not on the recorded path (it is computed, not recorded).
  double sineAt(int64_t n, double phase)
  {
    // As unsigned numbers, a negative n is larger than any count.
    const uint64_t at = static_cast<uint64_t>(n);
    const uint32_t filled = static_cast<uint32_t>(mFilled);
    if (at < filled) return mValues[at];
    const double value = std::sin(phase);
    if (at == filled && filled < static_cast<uint32_t>(mCapacity))
    {
      mValues[filled] = value;
      mFilled = static_cast<int32_t>(filled + 1);
    }
    return value;
  }

  int32_t filled() const { return mFilled; }
  int32_t capacity() const { return mCapacity; }

private:
  double* mValues = nullptr;
  int32_t mCapacity = 0;
  int32_t mFilled = 0;
  double mIncrement = std::nan("");
};
