#pragma once
// The plug-in module as the fuzz targets drive it: loaded once with dlopen and
// kept mapped, one fresh instance per input (so every input replays alone),
// and the checks that end the run the moment one fails.

#include <cstdint>
#include <string>

#include "framework/vst2/host/Vst2Host.h"
#include "fuzz/FuzzInput.h"

namespace qvfuzz
{

// Prints the failure and aborts, so libFuzzer keeps the input as a crash.
[[noreturn]] void Fail(const std::string& what);
// Fail when `error` is not empty.
void Require(const std::string& error);

// The module under test: $QV_FUZZ_PLUGIN if set, else the one built beside the target.
const std::string& PluginPath();

// One instance of the plug-in, opened and resumed at 44.1 kHz, blocks of 512.
class FuzzPlugin : public qvhost::Vst2Host
{
public:
  FuzzPlugin();

  // A block of `frames` (0..4096) of the input kind chosen by `kind`, through a
  // processing entry chosen by `entry` (replacing, accumulating, double; in
  // place or separate buffers), with the output checked.
  void ProcessChecked(int frames, uint8_t kind, uint8_t entry);
  // The processing pattern a fuzz input asks for: a few blocks driven by it.
  void ProcessFrom(FuzzInput& in, int maxBlocks);
  // Texts, parameter range and the state's round trip.
  void CheckAll();
};

}  // namespace qvfuzz
