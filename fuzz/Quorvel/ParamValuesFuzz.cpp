// setParameter through the real plug-in with any value (NaN, infinities,
// subnormals, far out of range) for any index, mixed with program changes
// (also out of range), reads and blocks of audio: every parameter reads back
// in 0..1, every display fits its field, the audio stays finite and never
// subnormal, and the state round-trips.
//
// Input: operations, each an opcode byte and its arguments.

#include <cstddef>
#include <cstdint>

#include "fuzz/Quorvel/FuzzPlugin.h"
#include "tests/host/PluginInvariants.h"

using namespace qvfuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > 8192) return 0;
  FuzzInput in(data, size);
  FuzzPlugin fx;
  fx.Time().flags |= kVstTransportPlaying;
  const int n = fx.NumParams();
  for (int op = 0; op < 400 && !in.Empty(); ++op)
  {
    const uint8_t code = in.U8();
    switch (code % 6)
    {
      case 0:
      case 1:
      case 2:
      {
        const uint8_t pick = in.U8();
        const int32_t index = pick == 255 ? in.I32() : static_cast<int32_t>(pick % (n + 4)) - 2;
        fx.SetParameter(index, in.WildFloat());
        const float back = fx.GetParameter(index);
        if (!(back >= 0.0f && back <= 1.0f) && index >= 0 && index < n) Fail("a parameter read back outside 0..1");
        break;
      }
      case 3:
        fx.ProcessChecked(static_cast<int>(in.Below(700)), in.U8(), in.U8());
        break;
      case 4:
        fx.Dispatch(effSetProgram, 0, static_cast<intptr_t>(static_cast<int8_t>(in.U8())));
        break;
      default:
      {
        // Display of the current value of one parameter.
        char text[256];
        fx.Dispatch(effGetParamDisplay, static_cast<int32_t>(in.Below(static_cast<uint32_t>(n))), 0, text);
        break;
      }
    }
  }
  fx.CheckAll();
  fx.ProcessChecked(512, 0, 2);
  return 0;
}
