#pragma once
// The loops that run once per sample of every block outside the plug-in:
// conversions between the renderer's double samples and float buffers, the
// scans for peaks and non-finite values, the plot's minimum and maximum.
// Written with SSE2 where the processor has it (the compiler at -O2 leaves
// such loops scalar, one long chain of dependent operations), element by
// element otherwise; both give the same results.

#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qvrender
{

inline void ConvertSamples(const double* src, float* dst, int n)
{
  int i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= n; i += 4)
  {
    const __m128 lo = _mm_cvtpd_ps(_mm_loadu_pd(src + i));
    const __m128 hi = _mm_cvtpd_ps(_mm_loadu_pd(src + i + 2));
    _mm_storeu_ps(dst + i, _mm_movelh_ps(lo, hi));
  }
#endif
  for (; i < n; ++i) dst[i] = static_cast<float>(src[i]);
}

inline void ConvertSamples(const float* src, double* dst, int n)
{
  int i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= n; i += 4)
  {
    const __m128 v = _mm_loadu_ps(src + i);
    _mm_storeu_pd(dst + i, _mm_cvtps_pd(v));
    _mm_storeu_pd(dst + i + 2, _mm_cvtps_pd(_mm_movehl_ps(v, v)));
  }
#endif
  for (; i < n; ++i) dst[i] = static_cast<double>(src[i]);
}

inline void ConvertSamples(const double* src, double* dst, int n)
{
  for (int i = 0; i < n; ++i) dst[i] = src[i];
}

// Raises *peak to the largest magnitude among the n samples, and sets
// *nonFinite when one of them is NaN or infinite (v - v is 0 for every finite v).
inline void ScanPeak(const double* s, int n, double* peak, bool* nonFinite)
{
  double m = *peak;
  double z = 0.0;
  int i = 0;
#if defined(__SSE2__)
  const __m128d sign = _mm_set1_pd(-0.0);
  __m128d m0 = _mm_set1_pd(m), m1 = m0, z0 = _mm_setzero_pd(), z1 = z0;
  for (; i + 4 <= n; i += 4)
  {
    const __m128d a = _mm_loadu_pd(s + i), b = _mm_loadu_pd(s + i + 2);
    m0 = _mm_max_pd(_mm_andnot_pd(sign, a), m0);  // a NaN leaves the maximum as it was
    m1 = _mm_max_pd(_mm_andnot_pd(sign, b), m1);
    z0 = _mm_add_pd(z0, _mm_sub_pd(a, a));
    z1 = _mm_add_pd(z1, _mm_sub_pd(b, b));
  }
  double lanes[2], zeros[2];
  _mm_storeu_pd(lanes, _mm_max_pd(m0, m1));
  _mm_storeu_pd(zeros, _mm_add_pd(z0, z1));
  m = lanes[0] > lanes[1] ? lanes[0] : lanes[1];
  z = zeros[0] + zeros[1];
#endif
  for (; i < n; ++i)
  {
    const double a = std::fabs(s[i]);
    m = a > m ? a : m;
    z += s[i] - s[i];
  }
  *peak = m;
  *nonFinite = *nonFinite || z != 0.0 || z != z;
}

// Lowers *lo and raises *hi to the extremes of the finite samples among the n.
inline void GatherMinMax(const double* s, int n, double* lo, double* hi)
{
  double a = *lo, b = *hi;
  int i = 0;
#if defined(__SSE2__)
  __m128d l0 = _mm_set1_pd(a), l1 = l0, h0 = _mm_set1_pd(b), h1 = h0;
  for (; i + 4 <= n; i += 4)
  {
    const __m128d u = _mm_loadu_pd(s + i), v = _mm_loadu_pd(s + i + 2);
    l0 = _mm_min_pd(u, l0);  // a NaN leaves the extremes as they were
    l1 = _mm_min_pd(v, l1);
    h0 = _mm_max_pd(u, h0);
    h1 = _mm_max_pd(v, h1);
  }
  double ls[2], hs[2];
  _mm_storeu_pd(ls, _mm_min_pd(l0, l1));
  _mm_storeu_pd(hs, _mm_max_pd(h0, h1));
  a = ls[0] < ls[1] ? ls[0] : ls[1];
  b = hs[0] > hs[1] ? hs[0] : hs[1];
#endif
  for (; i < n; ++i)
  {
    a = s[i] < a ? s[i] : a;
    b = s[i] > b ? s[i] : b;
  }
  constexpr double kInf = std::numeric_limits<double>::infinity();
  if (a == -kInf || b == kInf)
  {
    // Infinities (rare): the careful way, leaving them out.
    a = *lo;
    b = *hi;
    for (int k = 0; k < n; ++k)
      if (std::isfinite(s[k]))
      {
        a = s[k] < a ? s[k] : a;
        b = s[k] > b ? s[k] : b;
      }
  }
  *lo = a;
  *hi = b;
}

// Rounds to the nearest integer, ties to even (the current rounding mode, as
// nearbyint), for |x| < 2^31.
inline int32_t RoundToInt(double x)
{
#if defined(__SSE2__)
  return _mm_cvtsd_si32(_mm_set_sd(x));
#else
  return static_cast<int32_t>(std::nearbyint(x));
#endif
}

// Two channels of samples known to lie within 16-bit range once scaled by
// 32768, rounded and interleaved.
inline void InterleaveRound16(const double* l, const double* r, int n, int16_t* dst)
{
  int i = 0;
#if defined(__SSE2__)
  const __m128d scale = _mm_set1_pd(32768.0);
  for (; i + 2 <= n; i += 2)
  {
    const __m128d a = _mm_mul_pd(_mm_loadu_pd(l + i), scale);
    const __m128d b = _mm_mul_pd(_mm_loadu_pd(r + i), scale);
    // l0 r0 l1 r1, rounded by the current mode and packed to 16 bits.
    const __m128i first = _mm_cvtpd_epi32(_mm_unpacklo_pd(a, b));
    const __m128i second = _mm_cvtpd_epi32(_mm_unpackhi_pd(a, b));
    const __m128i both = _mm_unpacklo_epi64(first, second);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 2 * i), _mm_packs_epi32(both, both));
  }
#endif
  for (; i < n; ++i)
  {
    dst[2 * i] = static_cast<int16_t>(RoundToInt(l[i] * 32768.0));
    dst[2 * i + 1] = static_cast<int16_t>(RoundToInt(r[i] * 32768.0));
  }
}

// Two channels as floats, interleaved.
inline void InterleaveFloat(const double* l, const double* r, int n, float* dst)
{
  int i = 0;
#if defined(__SSE2__)
  for (; i + 2 <= n; i += 2)
  {
    const __m128d a = _mm_loadu_pd(l + i), b = _mm_loadu_pd(r + i);
    const __m128 first = _mm_cvtpd_ps(_mm_unpacklo_pd(a, b));   // l0 r0
    const __m128 second = _mm_cvtpd_ps(_mm_unpackhi_pd(a, b));  // l1 r1
    _mm_storeu_ps(dst + 2 * i, _mm_movelh_ps(first, second));
  }
#endif
  for (; i < n; ++i)
  {
    dst[2 * i] = static_cast<float>(l[i]);
    dst[2 * i + 1] = static_cast<float>(r[i]);
  }
}

// Two channels known to lie within range once scaled by 2^(bits - 1),
// rounded, shifted to the top of 32 bits and interleaved.
inline void InterleaveRound32(const double* l, const double* r, int n, double scale, int shift, int32_t* dst)
{
  int i = 0;
#if defined(__SSE2__)
  const __m128d s = _mm_set1_pd(scale);
  const __m128i count = _mm_cvtsi32_si128(shift);
  for (; i + 2 <= n; i += 2)
  {
    const __m128d a = _mm_mul_pd(_mm_loadu_pd(l + i), s);
    const __m128d b = _mm_mul_pd(_mm_loadu_pd(r + i), s);
    const __m128i first = _mm_cvtpd_epi32(_mm_unpacklo_pd(a, b));
    const __m128i second = _mm_cvtpd_epi32(_mm_unpackhi_pd(a, b));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * i), _mm_sll_epi32(_mm_unpacklo_epi64(first, second), count));
  }
#endif
  for (; i < n; ++i)
  {
    dst[2 * i] = static_cast<int32_t>(static_cast<uint32_t>(RoundToInt(l[i] * scale)) << shift);
    dst[2 * i + 1] = static_cast<int32_t>(static_cast<uint32_t>(RoundToInt(r[i] * scale)) << shift);
  }
}

// Interleaved 16-bit stereo into two channels of doubles in -1..1 (exact).
inline void DeinterleaveShorts(const int16_t* src, int n, double* l, double* r)
{
  int i = 0;
#if defined(__SSE2__)
  const __m128d scale = _mm_set1_pd(1.0 / 32768.0);
  for (; i + 4 <= n; i += 4)
  {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * i));
    const __m128i lo = _mm_srai_epi32(_mm_unpacklo_epi16(x, x), 16);  // l0 r0 l1 r1
    const __m128i hi = _mm_srai_epi32(_mm_unpackhi_epi16(x, x), 16);  // l2 r2 l3 r3
    const __m128d f0 = _mm_cvtepi32_pd(lo), f1 = _mm_cvtepi32_pd(_mm_shuffle_epi32(lo, 0xEE));
    const __m128d f2 = _mm_cvtepi32_pd(hi), f3 = _mm_cvtepi32_pd(_mm_shuffle_epi32(hi, 0xEE));
    _mm_storeu_pd(l + i, _mm_mul_pd(_mm_unpacklo_pd(f0, f1), scale));
    _mm_storeu_pd(r + i, _mm_mul_pd(_mm_unpackhi_pd(f0, f1), scale));
    _mm_storeu_pd(l + i + 2, _mm_mul_pd(_mm_unpacklo_pd(f2, f3), scale));
    _mm_storeu_pd(r + i + 2, _mm_mul_pd(_mm_unpackhi_pd(f2, f3), scale));
  }
#endif
  for (; i < n; ++i)
  {
    l[i] = src[2 * i] * (1.0 / 32768.0);
    r[i] = src[2 * i + 1] * (1.0 / 32768.0);
  }
}

}  // namespace qvrender
