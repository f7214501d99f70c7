#pragma once
// Every fixed text field of the framework (names, labels, display texts, preset
// names, file name fields) is filled through this one helper, so a long text is
// cut instead of running past the field.

#include <cstddef>
#include <cstring>

// Copies at most dstSize - 1 characters of src into dst and always terminates it.
// A null src gives the empty string; a null dst or a zero size writes nothing.
// Returns dst.
inline char* CopyText(char* dst, size_t dstSize, const char* src)
{
  if (!dst || dstSize == 0) return dst;
  size_t n = 0;
  if (src)
    while (n + 1 < dstSize && src[n] != '\0') ++n;
  if (n > 0) std::memcpy(dst, src, n);
  dst[n] = '\0';
  return dst;
}

template <size_t N>
inline char* CopyText(char (&dst)[N], const char* src)
{
  return CopyText(dst, N, src);
}
