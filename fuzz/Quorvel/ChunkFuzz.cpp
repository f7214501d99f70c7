// effSetChunk through the real plug-in, program and bank, with any bytes: a
// chunk that is taken leaves every parameter in range and a state that round-
// trips; a chunk that is refused changes nothing, neither the parameters nor
// any stored program. Audio stays finite either way.
//
// Input: one mode byte (bit 0: program chunk, bit 1: select a program first,
// bits 2-4: processing entry), the program index byte, then the chunk.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/Quorvel/FuzzPlugin.h"
#include "tests/host/PluginInvariants.h"

using namespace qvfuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > (1u << 20)) return 0;
  FuzzInput in(data, size);
  const uint8_t mode = in.U8();
  const uint8_t program = in.U8();
  const bool programChunk = (mode & 1) != 0;

  FuzzPlugin fx;
  if (mode & 2) fx.Dispatch(effSetProgram, 0, program % 32);
  const std::vector<float> before = qvtest::ReadParameters(fx);
  std::vector<uint8_t> bankBefore;
  fx.GetChunk(false, &bankBefore);

  const std::vector<uint8_t> chunk = in.Rest();
  const intptr_t taken = fx.SetChunk(programChunk, chunk);
  if (taken != 1)
  {
    if (taken != 0) Fail("effSetChunk answered neither 0 nor 1");
    if (qvtest::ReadParameters(fx) != before) Fail("a refused chunk changed a parameter");
    std::vector<uint8_t> bankAfter;
    fx.GetChunk(false, &bankAfter);
    if (bankAfter != bankBefore) Fail("a refused chunk changed the stored programs");
  }
  fx.ProcessChecked(300, 0, static_cast<uint8_t>(mode >> 2));
  // Whatever was set, the instance still reads and takes its own state back.
  fx.CheckAll();
  return 0;
}
