// effString2Parameter through the real plug-in with any text for any index:
// every parameter stays a number in 0..1, its display fits its field, the
// state round-trips and the audio stays finite. Each text is handed over in a
// buffer of exactly its length and terminator.
//
// Input: rounds of [index byte][length byte][text].

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/Quorvel/FuzzPlugin.h"
#include "tests/host/PluginInvariants.h"

using namespace qvfuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > 4096) return 0;
  FuzzInput in(data, size);
  FuzzPlugin fx;
  const int n = fx.NumParams();
  while (!in.Empty())
  {
    const uint8_t pick = in.U8();
    // Mostly the parameters, sometimes just outside them, rarely anywhere.
    const int32_t index = pick == 255 ? in.I32() : static_cast<int32_t>(pick % (n + 4)) - 2;
    std::vector<uint8_t> text = in.Bytes(in.U8());
    text.push_back(0);
    fx.Dispatch(effString2Parameter, index, 0, text.data());
    Require(qvtest::CheckParameters(fx));
  }
  fx.Dispatch(effString2Parameter, 0, 0, nullptr);
  fx.ProcessChecked(256, 0, 0);
  fx.CheckAll();
  return 0;
}
