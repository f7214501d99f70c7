#pragma once
// A stereo pair of filters run side by side: the left filter in one lane of a
// two-double SSE2 register, the right one in the other. Every lane sees exactly
// the operations Filter::processWith performs, in the same order and with the
// same rounding (SSE2 arithmetic is IEEE double arithmetic lane by lane), so the
// outputs and memories are those of the two filters processed one after the
// other, to the bit; the pair just does it in half the instructions.
//
// The memories are taken out of the filters on construction and put back by
// store(), so that they stay in registers for a whole block.

#include "Quorvel/blocks/Filter.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class FilterPair
{
public:
  FilterPair(Filter& left, Filter& right) : mLeft(left), mRight(right)
  {
    const Filter::Memories l = left.memories();
    const Filter::Memories r = right.memories();
    mSameMode = left.getFilterMode() == right.getFilterMode();
#if defined(__SSE2__)
    SetLanes(l, r);
#else
    mL = l;
    mR = r;
#endif
  }

  // The memories back into the filters.
  void store()
  {
#if defined(__SSE2__)
    mLeft.setMemories(Lane(0));
    mRight.setMemories(Lane(1));
#else
    mLeft.setMemories(mL);
    mRight.setMemories(mR);
#endif
  }

  // One sample of each channel through its filter, at the cutoff and feedback
  // amount the filter holds now (after its cutoff modulation was set).
  void process(double inL, double inR, double* outL, double* outR)
  {
    const double cL = mLeft.effectiveCutoff();
    const double cR = mRight.effectiveCutoff();
#if defined(__SSE2__)
    if (!mSameMode)
    {
      ProcessLaneByLane(inL, inR, cL, cR, outL, outR);
      return;
    }
    const __m128d x = _mm_set_pd(inR, inL);
    const __m128d c = _mm_set_pd(cR, cL);
    const __m128d fb = _mm_set_pd(mRight.getFeedbackAmount(), mLeft.getFeedbackAmount());
    mB0 = Limit(_mm_add_pd(_mm_mul_pd(_mm_add_pd(_mm_mul_pd(_mm_sub_pd(mB0, mB1), fb), _mm_sub_pd(x, mB0)), c), mB0));
    mB1 = Limit(_mm_add_pd(_mm_mul_pd(_mm_sub_pd(mB0, mB1), c), mB1));
    mB2 = Limit(_mm_add_pd(_mm_mul_pd(_mm_sub_pd(mB1, mB2), c), mB2));
    mB3 = Limit(_mm_add_pd(_mm_mul_pd(_mm_sub_pd(mB2, mB3), c), mB3));
    __m128d y;
    switch (mLeft.getFilterMode())
    {
      case kFilterLowPass:
        y = mB1;
        break;
      case kFilterHighPass:
        y = _mm_sub_pd(x, mB3);
        break;
      case kFilterBandPass:
        y = _mm_sub_pd(mB0, mB3);
        break;
      default:
        y = _mm_setzero_pd();
        break;
    }
    // As in Filter: a lane whose last memory is not finite starts again from
    // silence (|v| <= the largest double fails for infinities and NaN alike).
    const __m128d finite = _mm_cmple_pd(_mm_and_pd(mB3, AbsMask()), _mm_set1_pd(1.7976931348623157e308));
    if (_mm_movemask_pd(finite) != 3)
    {
      mB0 = _mm_and_pd(mB0, finite);
      mB1 = _mm_and_pd(mB1, finite);
      mB2 = _mm_and_pd(mB2, finite);
      mB3 = _mm_and_pd(mB3, finite);
    }
    _mm_storel_pd(outL, y);
    _mm_storeh_pd(outR, y);
#else
    *outL = Filter::processWith(mL, inL, cL, mLeft.getFeedbackAmount(), mLeft.getFilterMode());
    *outR = Filter::processWith(mR, inR, cR, mRight.getFeedbackAmount(), mRight.getFilterMode());
#endif
  }

private:
#if defined(__SSE2__)
  static __m128d AbsMask()
  {
    return _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
  }

  // Filter::limitStage on both lanes. Only a lane beyond the limit (rare: a
  // runaway feedback) takes the lane-by-lane path; NaN compares false and
  // passes as it does there.
  static __m128d Limit(__m128d v)
  {
    const __m128d over = _mm_cmpgt_pd(_mm_and_pd(v, AbsMask()), _mm_set1_pd(Filter::kStageLimit));
    if (_mm_movemask_pd(over) == 0) return v;
    return _mm_set_pd(Filter::limitStage(_mm_cvtsd_f64(_mm_unpackhi_pd(v, v))), Filter::limitStage(_mm_cvtsd_f64(v)));
  }

  Filter::Memories Lane(int lane) const
  {
    const auto pick = [lane](__m128d v) { return _mm_cvtsd_f64(lane == 0 ? v : _mm_unpackhi_pd(v, v)); };
    return {pick(mB0), pick(mB1), pick(mB2), pick(mB3)};
  }

  // Filters in different modes (never the plug-in's case) run one by one.
  void ProcessLaneByLane(double inL, double inR, double cL, double cR, double* outL, double* outR)
  {
    Filter::Memories l = Lane(0);
    Filter::Memories r = Lane(1);
    *outL = Filter::processWith(l, inL, cL, mLeft.getFeedbackAmount(), mLeft.getFilterMode());
    *outR = Filter::processWith(r, inR, cR, mRight.getFeedbackAmount(), mRight.getFilterMode());
    SetLanes(l, r);
  }

  void SetLanes(const Filter::Memories& l, const Filter::Memories& r)
  {
    mB0 = _mm_set_pd(r.b0, l.b0);
    mB1 = _mm_set_pd(r.b1, l.b1);
    mB2 = _mm_set_pd(r.b2, l.b2);
    mB3 = _mm_set_pd(r.b3, l.b3);
  }

  __m128d mB0, mB1, mB2, mB3;  // stage memories, left in the low lane
#else
  Filter::Memories mL, mR;
#endif
  Filter& mLeft;
  Filter& mRight;
  bool mSameMode = true;
};
