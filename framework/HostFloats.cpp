#include "framework/HostFloats.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QV_HOST_FLOATS_AVX 1
#endif

namespace
{

// A float as the host receives it: a subnormal one becomes the zero of its sign
// (the exponent field is 0 for zeros and subnormals alike).
inline float ToHostFloat(float f)
{
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof(bits));
  if ((bits & 0x7F800000u) == 0) bits &= 0x80000000u;
  std::memcpy(&f, &bits, sizeof(f));
  return f;
}

// From sample s on, one by one.
void ToDoublesFrom(int s, const float* src, double* dst, int n)
{
  for (; s < n; ++s) dst[s] = src[s];
}

void ToHostFrom(int s, const double* src, float* dst, int n, bool accumulate)
{
  if (accumulate)
    for (; s < n; ++s) dst[s] = ToHostFloat(dst[s] + static_cast<float>(src[s]));
  else
    for (; s < n; ++s) dst[s] = ToHostFloat(static_cast<float>(src[s]));
}

#if defined(__SSE2__)
// Four at a time: the same roundings and sums, lane by lane; the flush works on
// the bits as ToHostFloat does.
void HostFloatsToDoublesSSE2(const float* src, double* dst, int n)
{
  int s = 0;
  for (; s + 4 <= n; s += 4)
  {
    const __m128 v = _mm_loadu_ps(src + s);
    _mm_storeu_pd(dst + s, _mm_cvtps_pd(v));
    _mm_storeu_pd(dst + s + 2, _mm_cvtps_pd(_mm_movehl_ps(v, v)));
  }
  ToDoublesFrom(s, src, dst, n);
}

void DoublesToHostFloatsSSE2(const double* src, float* dst, int n, bool accumulate)
{
  const __m128i exponent = _mm_set1_epi32(0x7F800000);
  const __m128i magnitude = _mm_set1_epi32(0x7FFFFFFF);
  int s = 0;
  for (; s + 4 <= n; s += 4)
  {
    __m128 v = _mm_movelh_ps(_mm_cvtpd_ps(_mm_loadu_pd(src + s)), _mm_cvtpd_ps(_mm_loadu_pd(src + s + 2)));
    if (accumulate) v = _mm_add_ps(_mm_loadu_ps(dst + s), v);
    const __m128i bits = _mm_castps_si128(v);
    const __m128i tiny = _mm_cmpeq_epi32(_mm_and_si128(bits, exponent), _mm_setzero_si128());
    _mm_storeu_ps(dst + s, _mm_castsi128_ps(_mm_andnot_si128(_mm_and_si128(tiny, magnitude), bits)));
  }
  ToHostFrom(s, src, dst, n, accumulate);
}
#endif

#if defined(QV_HOST_FLOATS_AVX)
// Eight at a time. The flush compares the exponent field as a float: masked to
// its exponent, a float is 0 exactly when it is zero or subnormal (and never
// subnormal itself, so the host's denormal modes cannot change the answer).
__attribute__((target("avx"))) void HostFloatsToDoublesAVX(const float* src, double* dst, int n)
{
  int s = 0;
  for (; s + 8 <= n; s += 8)
  {
    _mm256_storeu_pd(dst + s, _mm256_cvtps_pd(_mm_loadu_ps(src + s)));
    _mm256_storeu_pd(dst + s + 4, _mm256_cvtps_pd(_mm_loadu_ps(src + s + 4)));
  }
  ToDoublesFrom(s, src, dst, n);
}

__attribute__((target("avx"))) void DoublesToHostFloatsAVX(const double* src, float* dst, int n, bool accumulate)
{
  const __m256 exponent = _mm256_castsi256_ps(_mm256_set1_epi32(0x7F800000));
  const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
  int s = 0;
  for (; s + 8 <= n; s += 8)
  {
    __m256 v = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(_mm256_loadu_pd(src + s))),
                                    _mm256_cvtpd_ps(_mm256_loadu_pd(src + s + 4)), 1);
    if (accumulate) v = _mm256_add_ps(_mm256_loadu_ps(dst + s), v);
    const __m256 tiny = _mm256_cmp_ps(_mm256_and_ps(v, exponent), _mm256_setzero_ps(), _CMP_EQ_OQ);
    // Tiny lanes keep their sign bit only; the others pass whole.
    _mm256_storeu_ps(dst + s, _mm256_andnot_ps(_mm256_and_ps(tiny, magnitude), v));
  }
  ToHostFrom(s, src, dst, n, accumulate);
}

#endif

}  // namespace

HostFloatsPath BestHostFloatsPath()
{
  if (CanRun(HostFloatsPath::kAVX)) return HostFloatsPath::kAVX;
  if (CanRun(HostFloatsPath::kSSE2)) return HostFloatsPath::kSSE2;
  return HostFloatsPath::kOneByOne;
}

bool CanRun(HostFloatsPath path)
{
  switch (path)
  {
    case HostFloatsPath::kOneByOne:
      return true;
    case HostFloatsPath::kSSE2:
#if defined(__SSE2__)
      return true;
#else
      return false;
#endif
    case HostFloatsPath::kAVX:
#if defined(QV_HOST_FLOATS_AVX)
      return __builtin_cpu_supports("avx");
#else
      return false;
#endif
  }
  return false;
}

void HostFloatsToDoubles(const float* src, double* dst, int n, HostFloatsPath path)
{
#if defined(QV_HOST_FLOATS_AVX)
  if (path == HostFloatsPath::kAVX && CanRun(path)) return HostFloatsToDoublesAVX(src, dst, n);
#endif
#if defined(__SSE2__)
  if (path != HostFloatsPath::kOneByOne) return HostFloatsToDoublesSSE2(src, dst, n);
#endif
  ToDoublesFrom(0, src, dst, n);
}

void DoublesToHostFloats(const double* src, float* dst, int n, bool accumulate, HostFloatsPath path)
{
#if defined(QV_HOST_FLOATS_AVX)
  if (path == HostFloatsPath::kAVX && CanRun(path)) return DoublesToHostFloatsAVX(src, dst, n, accumulate);
#endif
#if defined(__SSE2__)
  if (path != HostFloatsPath::kOneByOne) return DoublesToHostFloatsSSE2(src, dst, n, accumulate);
#endif
  ToHostFrom(0, src, dst, n, accumulate);
}
