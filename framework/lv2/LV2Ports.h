#pragma once
// The port layout every LV2 module of this framework shares: one control input
// per parameter at the parameter's own index (so a port index is a parameter
// index), then the audio inputs, the audio outputs, and one atom input that
// carries MIDI and the host's transport (time:Position). The binding connects
// ports by these numbers and the Turtle generator describes them by the same
// numbers, so the two cannot drift apart.

#include <cstdint>

struct LV2PortLayout
{
  int mParams = 0;
  int mInputs = 0;
  int mOutputs = 0;

  int AudioIn(int ch) const { return mParams + ch; }
  int AudioOut(int ch) const { return mParams + mInputs + ch; }
  int Events() const { return mParams + mInputs + mOutputs; }
  int Count() const { return Events() + 1; }

  bool IsControl(uint32_t port) const { return port < static_cast<uint32_t>(mParams); }
  bool IsAudioIn(uint32_t port) const { return port >= uint32_t(AudioIn(0)) && port < uint32_t(AudioOut(0)); }
  bool IsAudioOut(uint32_t port) const { return port >= uint32_t(AudioOut(0)) && port < uint32_t(Events()); }
};

// The state property that holds the program chunk, under the plug-in's URI.
constexpr const char* kLV2ProgramChunkSuffix = "#programChunk";
