/*
 * Counts heap allocations while a flag is on, by replacing the global operator new and delete
 * family with versions backed by malloc and free. Without the address sanitizer it also defines
 * malloc, calloc and realloc, which note the allocation and forward to glibc's internal entry
 * points. The qvtest functions switch counting, reset the count and read it.
 */
#include "tests/Quorvel/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

// The address sanitizer owns the C allocator (GCC says so with a macro, clang
// with a feature test).
#if defined(__SANITIZE_ADDRESS__)
#define QV_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_TEST_ASAN 1
#endif
#endif

namespace
{

std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

inline void Note()
{
  // Relaxed ordering is enough: only the running total matters, not its order relative to other
  // memory, and allocations on any thread add to it.
  if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

namespace qvtest
{

void CountAllocations(bool on)
{
  gCounting = on;
}
void ResetAllocationCount()
{
  gAllocations = 0;
}
long AllocationCount()
{
  return gAllocations;
}

}  // namespace qvtest

void* operator new(std::size_t n)
{
  Note();
  // A zero-byte request asks malloc for one byte, and a null result becomes std::bad_alloc as the
  // throwing form requires.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n)
{
  // Array new goes through scalar new, so it is noted there and not twice here.
  return operator new(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
  Note();
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept
{
  Note();
  return std::malloc(n ? n : 1);
}
// Every shown new form takes its memory from malloc, so every delete form releases it with free.
void operator delete(void* p) noexcept
{
  std::free(p);
}
void operator delete[](void* p) noexcept
{
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
  std::free(p);
}

#if !defined(QV_TEST_ASAN)
extern "C"
{
  // These are glibc's internal allocator entry points; calling them lets the replacements below
  // reach the real allocator without calling themselves.
  void* __libc_malloc(std::size_t);
  void* __libc_calloc(std::size_t, std::size_t);
  void* __libc_realloc(void*, std::size_t);

  // Skipped under the address sanitizer, whose runtime supplies these functions itself.
  void* malloc(std::size_t n)
  {
    Note();
    return __libc_malloc(n);
  }
  void* calloc(std::size_t n, std::size_t size)
  {
    Note();
    return __libc_calloc(n, size);
  }
  void* realloc(void* p, std::size_t n)
  {
    Note();
    return __libc_realloc(p, n);
  }
}
#endif
