#pragma once
// Conversions between the renderer's double samples and a plug-in's float
// buffers, run once per sample of every block. Exact both ways for what a
// float holds; written with SSE2 where the processor has it (the compiler at
// -O2 leaves these loops scalar), element by element otherwise.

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

}  // namespace qvrender
