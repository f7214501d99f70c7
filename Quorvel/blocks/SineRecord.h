#pragma once
// The sine values along an oscillator's phase path, kept for the next time the
// path is run. An oscillator restarted at phase 0 that then advances by a fixed
// increment passes exactly the same phases every time (the phase sum and its
// wrap are exact functions of the increment and the sample count), so the sine
// of its n-th phase is the same number every time: computed once, recalled
// after. The plug-in restarts its LFOs at every bar, so from the second bar on
// their sines come from here, bit for bit what sin would return.
//
// Kept compact, in four bytes a sample: neighbouring sines along the path obey
// sin(x + h) = 2 cos(h) sin(x) - sin(x - h) almost exactly, so each sine is
// predicted from the two before it and only the small difference between the
// prediction and the true value is stored, as a float. A difference is kept
// only when the float holds it exactly and adding it to the prediction gives
// the true value to the bit; otherwise (the first samples, a few samples
// around each zero of the sine) the entry says "compute it", and the sine is
// computed from the phase again. Recalling reads the path in order, as an
// oscillator runs it from its restart, carrying the last two values along (and
// so it always has the two a new entry is predicted from).
//
// The record is filled in order, sample n after sample n - 1, up to its
// capacity; samples past the capacity are computed as they come. The storage
// is the owner's, given before the audio runs; nothing here allocates.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

class SineRecord
{
public:
  // Storage for capacity values. The same storage again (with any capacity)
  // keeps the values recorded so far, as far as they fit; other storage starts
  // an empty record.
  void setStorage(float* values, int32_t capacity)
  {
    if (capacity < 0 || !values) capacity = 0;
    if (values != mValues) restart();
    mValues = values;
    mCapacity = static_cast<uint32_t>(capacity);
    if (mFilled > mCapacity) mFilled = mCapacity;
  }

  // The increment of the path to be recorded; another increment than the one
  // recorded (or one that is not a number) starts the record again.
  void prepare(double increment)
  {
    if (increment == mIncrement) return;
    mIncrement = increment;
    mTwoCos = 2.0 * std::cos(increment);
    restart();
  }

  void clear() { restart(); }

  // sin(phase), where phase is the path's phase after n samples; n < 0 means
  // the phase is not on the recorded path (it is computed, not recorded).
  double sineAt(int64_t n, double phase)
  {
    if (n < 0) return std::sin(phase);
    const uint64_t at = static_cast<uint64_t>(n);
    if (at != mNext)
    {
      // The same sample again (two oscillators on one path) or the path from
      // its start; anything else is off the order the record is read in.
      if (at + 1 == mNext) return mLast;
      if (at != 0)
      {
        mNext = kNowhere;
        return std::sin(phase);
      }
      mLast = mBeforeLast = 0.0;
    }
    const double predicted = mTwoCos * mLast - mBeforeLast;
    double value;
    if (at < mFilled)
    {
      const float difference = mValues[at];
      value = difference == difference ? predicted + static_cast<double>(difference) : std::sin(phase);
    }
    else
    {
      value = std::sin(phase);
      if (at == mFilled) record(value, predicted);
    }
    mBeforeLast = mLast;
    mLast = value;
    mNext = at + 1;
    return value;
  }

  int32_t filled() const { return static_cast<int32_t>(mFilled); }
  int32_t capacity() const { return static_cast<int32_t>(mCapacity); }

private:
  static constexpr uint64_t kNowhere = std::numeric_limits<uint64_t>::max();

  void restart()
  {
    mFilled = 0;
    mNext = kNowhere;
  }

  // Keeps value as entry mFilled, predicted from the two values before it.
  void record(double value, double predicted)
  {
    if (mFilled >= mCapacity) return;
    const double difference = value - predicted;
    const float stored = static_cast<float>(difference);
    const double restored = predicted + static_cast<double>(stored);
    uint64_t a = 0, b = 0;
    std::memcpy(&a, &restored, sizeof a);
    std::memcpy(&b, &value, sizeof b);
    mValues[mFilled] =
        (static_cast<double>(stored) == difference && a == b) ? stored : std::numeric_limits<float>::quiet_NaN();
    ++mFilled;
  }

  float* mValues = nullptr;
  uint32_t mCapacity = 0;  // at most a non-negative int32_t
  uint32_t mFilled = 0;
  double mIncrement = std::nan("");
  double mTwoCos = 0.0;  // 2 cos(increment): the prediction's factor
  // The reading order: the sample expected next and the two values before it.
  uint64_t mNext = kNowhere;
  double mLast = 0.0;
  double mBeforeLast = 0.0;
};
