#pragma once
// Resonant filter: four cascaded one-pole low-pass stages with feedback from the
// difference of the first two stages into the first. Low-pass is taken after two
// stages, high-pass and band-pass from the fourth; all four always run, so a mode
// switch does not disturb the state. Cutoff is a normalised coefficient in 0..1.

#include <cmath>
#include <cstdint>
#include <cstring>

enum FilterMode : int32_t
{
  kFilterLowPass = 0,
  kFilterHighPass = 1,
  kFilterBandPass = 2
};

class Filter
{
public:
  // The owner writes cutoff, resonance and cutoff modulation and then calls
  // updateFeedback (the setters below do both); the mode needs no update.
  void setCutoff(double cutoff)
  {
    mCutoff = cutoff;
    updateFeedback();
  }
  void setResonance(double resonance)
  {
    mResonance = resonance;
    updateFeedback();
  }
  void setCutoffMod(double cutoffMod)
  {
    mCutoffMod = cutoffMod;
    updateFeedback();
  }
  void setFilterMode(FilterMode mode) { mMode = mode; }

  // setCutoffMod on this filter and on its twin (the other channel's). When the
  // twin has the same cutoff and resonance to the bit, its feedback amount is
  // the same number, so the division is done once for both.
  void setCutoffModOfPair(double cutoffMod, Filter& twin)
  {
    setCutoffMod(cutoffMod);
    if (sameBits(twin.mCutoff, mCutoff) && sameBits(twin.mResonance, mResonance))
    {
      twin.mCutoffMod = cutoffMod;
      twin.mFeedbackAmount = mFeedbackAmount;
    }
    else
    {
      twin.setCutoffMod(cutoffMod);
    }
  }

  // The only division of the filter; grows without bound as the effective
  // cutoff approaches its ceiling (101 at cutoff 0.99 and resonance 1).
  void updateFeedback() { mFeedbackAmount = mResonance + mResonance / (1.0 - effectiveCutoff()); }

  // The four stage memories. Code that runs many samples through a filter (the
  // stereo FilterPair) takes them out for a whole block, where they stay in
  // registers instead of making a round trip through memory every sample, runs
  // processWith on them and puts them back; process() does the same for one
  // sample.
  struct Memories
  {
    double b0, b1, b2, b3;
  };
  Memories memories() const { return {mBuf[0], mBuf[1], mBuf[2], mBuf[3]}; }
  void setMemories(const Memories& m)
  {
    mBuf[0] = m.b0;
    mBuf[1] = m.b1;
    mBuf[2] = m.b2;
    mBuf[3] = m.b3;
  }

  double process(double input)
  {
    Memories m = memories();
    const double output = processWith(m, input, effectiveCutoff(), mFeedbackAmount, mMode);
    setMemories(m);
    return output;
  }

  // One sample through memories m with cutoff c (effectiveCutoff()), feedback
  // amount fb (getFeedbackAmount()) and mode.
  static double processWith(Memories& m, double input, double c, double fb, FilterMode mode)
  {
    // Each memory is limited as soon as it is computed, so the next stage and the
    // output already see the limited value.
    m.b0 = limitStage(((m.b0 - m.b1) * fb + (input - m.b0)) * c + m.b0);
    m.b1 = limitStage((m.b0 - m.b1) * c + m.b1);
    m.b2 = limitStage((m.b1 - m.b2) * c + m.b2);
    m.b3 = limitStage((m.b2 - m.b3) * c + m.b3);
    double output = 0.0;
    switch (mode)
    {
      case kFilterLowPass:
        output = m.b1;
        break;
      case kFilterHighPass:
        output = input - m.b3;
        break;
      case kFilterBandPass:
        output = m.b0 - m.b3;
        break;
      default:
        break;
    }
    // A non-finite sample (or a feedback that ran away) would otherwise stay in
    // the stage memories forever. It goes out as it came in, and the memories
    // start again from silence, so the next finite input is finite again. A
    // non-finite value in any stage shows in the last one, which depends on all.
    if (!std::isfinite(m.b3)) m.b0 = m.b1 = m.b2 = m.b3 = 0.0;
    return output;
  }

  // Cutoff plus modulation, at most 0.99 (also for a sum that is not a number)
  // and at least 0.01.
  double effectiveCutoff() const
  {
    double c = mCutoff + mCutoffMod;
    if (!(c <= 0.99)) c = 0.99;
    if (c < 0.01) c = 0.01;
    return c;
  }

  // Bound of every stage memory. With a modulated cutoff near its ceiling the
  // feedback amount reaches 101 and the loop gains more than it loses, so the
  // memories would grow to infinity within a second and keep that state after
  // the resonance is lowered. Limited, the runaway is a loud but finite
  // oscillation that dies away once the feedback is lowered again. The factory
  // programs stay below 7 on full-scale tones, so the limit leaves them as they
  // were; only full-scale white noise through the most resonant ones reaches it.
  static constexpr double kStageLimit = 16.0;

  // A value that is not finite is left alone: the check at the end of process()
  // starts the memories again from silence.
  static double limitStage(double v)
  {
    if (v > kStageLimit) return std::isinf(v) ? v : kStageLimit;
    if (v < -kStageLimit) return std::isinf(v) ? v : -kStageLimit;
    return v;
  }

  double getCutoff() const { return mCutoff; }
  double getResonance() const { return mResonance; }
  FilterMode getFilterMode() const { return mMode; }
  double getFeedbackAmount() const { return mFeedbackAmount; }
  double getCutoffMod() const { return mCutoffMod; }
  double getStage(int i) const { return (i >= 0 && i < 4) ? mBuf[i] : 0.0; }

private:
  // Equal to the bit (so 0.0 and -0.0 differ, and a NaN may equal itself).
  static bool sameBits(double a, double b)
  {
    uint64_t ua = 0, ub = 0;
    std::memcpy(&ua, &a, sizeof a);
    std::memcpy(&ub, &b, sizeof b);
    return ua == ub;
  }

  double mCutoff = 0.99;
  double mResonance = 0.0;
  FilterMode mMode = kFilterLowPass;
  double mFeedbackAmount = 0.0;
  double mBuf[4] = {0.0, 0.0, 0.0, 0.0};  // outputs of the four stages
  double mCutoffMod = 0.0;
};
