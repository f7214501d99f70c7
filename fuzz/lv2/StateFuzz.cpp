// The state extension's restore through the module's descriptor, with any bytes
// handed back by the host's retrieve function, under any type, size and flags
// (or no value at all). A refused state changes nothing: the chunk saved
// afterwards is the one saved before, byte for byte. An accepted one leaves
// every parameter in range and a state that saves and restores to itself.
// Either way a run afterwards gives finite, never subnormal output for finite
// input.
//
// Input: a mode byte (bits 0-1: type, 0 and 1 atom:Chunk, 2 atom:String, 3 the
// next four bytes as a URID; bit 2: no value; bit 3: a size shorter than the
// bytes, from the next two bytes; bits 4-5: input kind of the run), four bytes
// of flags, then the value's bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <lv2/atom/atom.h>

#include "fuzz/FuzzInput.h"
#include "fuzz/Quorvel/FuzzPlugin.h"
#include "fuzz/lv2/Lv2FuzzHost.h"

using namespace qvfuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > (1u << 20)) return 0;
  FuzzInput in(data, size);
  const uint8_t mode = in.U8();
  uint32_t type = Lv2Map(LV2_ATOM__Chunk);
  if ((mode & 3) == 2) type = Lv2Map(LV2_ATOM__String);
  if ((mode & 3) == 3) type = in.U32();
  const uint32_t flags = in.U32();
  const bool noValue = (mode & 4) != 0;
  const size_t cut = (mode & 8) ? in.U16() : SIZE_MAX;
  const std::vector<uint8_t> value = in.Rest();
  const size_t valueSize = cut < value.size() ? cut : value.size();

  Lv2FuzzHost host;
  const Lv2SavedState before = host.Save();
  if (before.status != LV2_STATE_SUCCESS) Fail("save failed on a new instance");

  // The value in a buffer of exactly its size, so a read past it is caught.
  std::vector<uint8_t> exact(value.begin(), value.begin() + static_cast<std::ptrdiff_t>(valueSize));
  static const uint8_t kNone = 0;  // an empty value that is still a value
  const void* ptr = noValue ? nullptr : (exact.empty() ? static_cast<const void*>(&kNone) : exact.data());
  const LV2_State_Status status = host.Restore(ptr, noValue ? 0 : valueSize, type, flags);
  if (status != LV2_STATE_SUCCESS)
  {
    const Lv2SavedState after = host.Save();
    if (after.status != LV2_STATE_SUCCESS) Fail("save failed after a refused restore");
    if (after.bytes != before.bytes) Fail("a refused state changed the saved chunk");
  }
  host.CheckParameters();
  host.CheckStateRoundTrip();
  // The host shows the restored values on its ports, as hosts do.
  host.ControlsFromParameters();
  host.RunChecked(300, static_cast<uint8_t>((mode >> 4) & 1));
  host.CheckParameters();
  return 0;
}
