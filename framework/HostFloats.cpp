#include "framework/HostFloats.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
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
// In SSE2 vectors: the same roundings and sums, lane by lane; the flush works
// on the bits as ToHostFloat does.
void HostFloatsToDoublesSSE2(const float* src, double* dst, int n)
{
  // Two floats at a time, converted straight from memory. Loaded into a
  // register first (or four at a time, split by a shuffle), the conversion
  // needs the shuffle unit, which limits this loop; from memory it does not.
  // The compiler does not fold the load into the conversion, hence the one
  // instruction written out.
  const auto two = [&](int at)
  {
    __m128d pair;
    __asm__("cvtps2pd %1, %0" : "=x"(pair) : "m"(*reinterpret_cast<const float(*)[2]>(src + at)));
    _mm_storeu_pd(dst + at, pair);
  };
  int s = 0;
  for (; s + 8 <= n; s += 8)
  {
    two(s);
    two(s + 2);
    two(s + 4);
    two(s + 6);
  }
  for (; s + 2 <= n; s += 2) two(s);
  ToDoublesFrom(s, src, dst, n);
}

template <bool kAccumulate>
void DoublesToHostFloatsSSE2(const double* src, float* dst, int n)
{
  const __m128i exponent = _mm_set1_epi32(0x7F800000);
  const __m128i magnitude = _mm_set1_epi32(0x7FFFFFFF);
  // Four at a time, the two halves joined by an integer unpack (which more of
  // the processor's units can do than a float shuffle).
  const auto four = [&](int at)
  {
    __m128 v = _mm_castsi128_ps(_mm_unpacklo_epi64(_mm_castps_si128(_mm_cvtpd_ps(_mm_loadu_pd(src + at))),
                                                   _mm_castps_si128(_mm_cvtpd_ps(_mm_loadu_pd(src + at + 2)))));
    if constexpr (kAccumulate) v = _mm_add_ps(_mm_loadu_ps(dst + at), v);
    const __m128i bits = _mm_castps_si128(v);
    const __m128i tiny = _mm_cmpeq_epi32(_mm_and_si128(bits, exponent), _mm_setzero_si128());
    _mm_storeu_ps(dst + at, _mm_castsi128_ps(_mm_andnot_si128(_mm_and_si128(tiny, magnitude), bits)));
  };
  int s = 0;
  for (; s + 8 <= n; s += 8)
  {
    four(s);
    four(s + 4);
  }
  for (; s + 4 <= n; s += 4) four(s);
  ToHostFrom(s, src, dst, n, kAccumulate);
}

#endif

}  // namespace

HostFloatsPath BestHostFloatsPath()
{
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
  }
  return false;
}

void HostFloatsToDoubles(const float* src, double* dst, int n, HostFloatsPath path)
{
#if defined(__SSE2__)
  if (path != HostFloatsPath::kOneByOne) return HostFloatsToDoublesSSE2(src, dst, n);
#endif
  ToDoublesFrom(0, src, dst, n);
}

void DoublesToHostFloats(const double* src, float* dst, int n, bool accumulate, HostFloatsPath path)
{
#if defined(__SSE2__)
  if (path != HostFloatsPath::kOneByOne)
    return accumulate ? DoublesToHostFloatsSSE2<true>(src, dst, n) : DoublesToHostFloatsSSE2<false>(src, dst, n);
#endif
  ToHostFrom(0, src, dst, n, accumulate);
}
