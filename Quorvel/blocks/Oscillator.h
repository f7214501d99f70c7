#pragma once
// Low-frequency oscillator: a phase accumulator with a falling ramp, a square
// and a sine. Ramp and square pass through a single-precision one-pole smoother
// (time constant about 100 samples) so their edges do not click; the sine does
// not. The smoother's state survives mode changes and phase restarts, so a bar
// restart or a switch of shape glides instead of jumping.

#include <cmath>
#include <cstdint>

#include "Quorvel/blocks/SineRecord.h"

enum OscillatorMode : int32_t
{
  kOscSaw = 0,  // falling ramp from +1 to -1 over a cycle
  kOscSquare = 1,
  kOscSine = 2
};

class Oscillator
{
public:
  Oscillator() { updateIncrement(); }

  void setMode(OscillatorMode mode) { mMode = mode; }
  void setFrequency(double frequency)
  {
    mFrequency = frequency;
    updateIncrement();
  }
  void updateIncrement()
  {
    const double increment = (mFrequency + mFrequency) * mPI / mSampleRate;
    // Another increment leaves the path that began at the last restart.
    if (!(increment == mPhaseIncrement)) mSamplesSinceStart = kOffPath;
    mPhaseIncrement = increment;
  }
  // Follows the host's sample rate: the same frequency at the new rate.
  void setSampleRate(double sampleRate)
  {
    mSampleRate = sampleRate;
    updateIncrement();
  }
  // Back to phase 0; the smoothed value stays.
  void setStartPosition()
  {
    mPhase = 0.0;
    mSamplesSinceStart = 0;
  }
  // A muted oscillator returns 0.0 and does not advance.
  void setMuted(bool muted) { mMuted = muted; }

  double nextSample()
  {
    if (mMuted) return 0.0;
    double value = 0.0;
    switch (mMode)
    {
      case kOscSaw:
      {
        const float raw = static_cast<float>(-2.0 * mPhase / mTwoPI + 1.0);
        mZ = mA * mZ + mB * raw;
        value = mZ;
        break;
      }
      case kOscSquare:
      {
        const float raw = mPhase <= mPI ? 1.0f : -1.0f;
        mZ = mA * mZ + mB * raw;
        value = mZ;
        break;
      }
      case kOscSine:
        value = std::sin(mPhase);
        break;
      default:
        break;
    }
    advance();
    return value;
  }

  // nextSample in sine mode, with the sine taken from (and kept in) a record
  // of this oscillator's phase path: the same value, without computing it
  // again when the path has been run before. The record must be prepared for
  // this oscillator's increment.
  double nextSineSample(SineRecord& record)
  {
    if (mMuted) return 0.0;
    const double value = record.sineAt(getSamplesSinceStart(), mPhase);
    advance();
    return value;
  }

  // Advances exactly as nextSample does, without evaluating the sine: for a
  // caller that would multiply the sample by a depth of 0. Ramp and square still
  // run their smoother, whose state outlives the sample.
  void skipSample()
  {
    if (mMuted) return;
    if (mMode != kOscSine)
    {
      nextSample();
      return;
    }
    advance();
  }

  OscillatorMode getMode() const { return mMode; }
  double getFrequency() const { return mFrequency; }
  double getPhase() const { return mPhase; }
  double getSampleRate() const { return mSampleRate; }
  double getPhaseIncrement() const { return mPhaseIncrement; }
  bool isMuted() const { return mMuted; }
  float getSmoothedValue() const { return mZ; }
  // Samples advanced since the last restart at phase 0 with the current
  // increment; -1 when the increment changed since (or there was no restart).
  int64_t getSamplesSinceStart() const { return mSamplesSinceStart < 0 ? -1 : mSamplesSinceStart; }

private:
  void advance()
  {
    mPhase += mPhaseIncrement;
    if (!(mPhase < mTwoPI)) wrapPhase();
    ++mSamplesSinceStart;
  }
  // The count while off the path: it stays negative for 2^62 samples (over
  // 10^5 years at any audio rate), so it can be counted on without a test.
  static constexpr int64_t kOffPath = -(int64_t(1) << 62);

  // Brings the phase back into [0, two pi) by repeated subtraction. A phase that
  // is not finite (an infinite or NaN frequency) restarts at 0, and one that is
  // many cycles ahead is first reduced exactly, so no frequency can stall here.
  void wrapPhase();

  OscillatorMode mMode = kOscSine;
  double mPI = 3.141592653589793;
  double mFrequency = 440.0;
  double mPhase = 0.0;  // radians
  double mSampleRate = 44100.0;
  double mPhaseIncrement = 0.0;  // radians per sample, set by the constructor
  double mTwoPI = 6.283185307179586;
  bool mMuted = true;
  float mA = 0.99f;     // weight of the previous smoothed value
  float mB = 1.f - mA;  // weight of the new raw value, in single precision
  float mZ = 0.f;       // smoother state
  int64_t mSamplesSinceStart = kOffPath;
};
