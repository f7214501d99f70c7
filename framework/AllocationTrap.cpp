// The render loop's allocation trap. Compiled into every plug-in module of a
// build with host checks, never into a shipped one: the module's own allocation
// functions abort when the plug-in allocates while its render loop runs on the
// calling thread (IHostContract::RenderLoop marks it), and otherwise pass the
// request on to the process's allocation functions (a host's or a test's
// replacements, a sanitizer's, or the standard library's), looked up once by
// name. The module's version script keeps these definitions local, so they see
// exactly the allocations the module's own code makes; deallocation is left to
// the process's functions, which own the memory.

#include <dlfcn.h>

#include <atomic>
#include <cstddef>
#include <new>

#include "framework/HostContract.h"

namespace
{

// The process's definition of symbol, found on first use and kept in cache. The
// cache is an atomic set up with the module's image, not a static constructed on
// first use: a host may unload and load the module again while other threads
// allocate, and nothing here is built or torn down with it.
template <typename Fn>
Fn NextDefinition(std::atomic<Fn>& cache, const char* symbol)
{
  Fn fn = cache.load(std::memory_order_acquire);
  if (fn) return fn;
  // The process's definition first (what the host replaced), then the one the
  // module itself depends on (a host without a C++ runtime of its own).
  void* found = dlsym(RTLD_DEFAULT, symbol);
  if (!found) found = dlsym(RTLD_NEXT, symbol);
  if (!found) ContractViolation("plug-in", "the module finds no allocation function to pass requests on to");
  fn = reinterpret_cast<Fn>(found);
  cache.store(fn, std::memory_order_release);
  return fn;
}

void CheckNotInRenderLoop()
{
  if (IHostContract::InRenderLoop()) ContractViolation("plug-in", "the render loop allocated memory");
}

using NewFn = void* (*)(std::size_t);
using NewNothrowFn = void* (*)(std::size_t, const std::nothrow_t&);
using NewAlignedFn = void* (*)(std::size_t, std::align_val_t);

}  // namespace

void* operator new(std::size_t size)
{
  CheckNotInRenderLoop();
  static std::atomic<NewFn> next{nullptr};
  return NextDefinition(next, "_Znwm")(size);
}

void* operator new[](std::size_t size)
{
  CheckNotInRenderLoop();
  static std::atomic<NewFn> next{nullptr};
  return NextDefinition(next, "_Znam")(size);
}

void* operator new(std::size_t size, const std::nothrow_t& tag) noexcept
{
  CheckNotInRenderLoop();
  static std::atomic<NewNothrowFn> next{nullptr};
  return NextDefinition(next, "_ZnwmRKSt9nothrow_t")(size, tag);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
  CheckNotInRenderLoop();
  static std::atomic<NewNothrowFn> next{nullptr};
  return NextDefinition(next, "_ZnamRKSt9nothrow_t")(size, tag);
}

void* operator new(std::size_t size, std::align_val_t align)
{
  CheckNotInRenderLoop();
  static std::atomic<NewAlignedFn> next{nullptr};
  return NextDefinition(next, "_ZnwmSt11align_val_t")(size, align);
}

void* operator new[](std::size_t size, std::align_val_t align)
{
  CheckNotInRenderLoop();
  static std::atomic<NewAlignedFn> next{nullptr};
  return NextDefinition(next, "_ZnamSt11align_val_t")(size, align);
}
