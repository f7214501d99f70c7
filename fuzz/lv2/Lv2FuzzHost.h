#pragma once
// The LV2 module as the LV2 fuzz targets drive it: the engine on the LV2
// binding linked into the target, instantiated through the module's own
// lv2_descriptor with urid:map and the block-size options, every port
// connected. One fresh instance per input, so every input replays alone. The
// handle the descriptor gives is the binding's instance, which lets the checks
// read the parameters themselves (LV2 offers a host no way to read them back).

#include <cstdint>
#include <string>
#include <vector>

#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include "framework/lv2/IEffectLV2.h"

namespace qvfuzz
{

// Largest block the fuzz host runs (and tells the plug-in through the options).
constexpr int kLv2FuzzMaxBlock = 4096;

// The host's URID map, shared by every instance of the run.
LV2_URID Lv2Map(const char* uri);

// What a save handed to the store function.
struct Lv2SavedState
{
  LV2_State_Status status = LV2_STATE_ERR_UNKNOWN;
  int stores = 0;
  uint32_t key = 0, type = 0, flags = 0;
  std::vector<uint8_t> bytes;
};

class Lv2FuzzHost
{
public:
  Lv2FuzzHost();
  ~Lv2FuzzHost();
  Lv2FuzzHost(const Lv2FuzzHost&) = delete;
  Lv2FuzzHost& operator=(const Lv2FuzzHost&) = delete;

  IEffectLV2& Plug() { return *mPlug; }
  const LV2PortLayout& Ports() const { return mPlug->Ports(); }

  // The control ports, as a host holds them.
  std::vector<float>& Controls() { return mControls; }
  // Every control port set to its parameter's value now (as a host does after
  // a restore or when it reads the defaults).
  void ControlsFromParameters();
  // The atom port's buffer (connected as given; null disconnects the port).
  void ConnectEvents(const void* sequence);

  // A run of n frames (0..kLv2FuzzMaxBlock) with input of the kind chosen by
  // `kind` (0, 1: finite; 2, 3: with NaN and infinities); the output is checked.
  void RunChecked(uint32_t n, uint8_t kind);

  Lv2SavedState Save();
  // A restore whose retrieve function answers (data, size, type, flags) for
  // the plug-in's chunk key (and `data` null for any other key).
  LV2_State_Status Restore(const void* data, size_t size, uint32_t type, uint32_t flags);
  // The property key the plug-in stores its chunk under.
  uint32_t ChunkKey() const { return mChunkKey; }

  // Every parameter a number within its range.
  void CheckParameters();
  // Save, restore what was saved (taken), save again: the same bytes.
  void CheckStateRoundTrip();

private:
  const LV2_Descriptor* mDescriptor = nullptr;
  const LV2_State_Interface* mState = nullptr;
  LV2_Handle mHandle = nullptr;
  IEffectLV2* mPlug = nullptr;
  uint32_t mChunkKey = 0;
  std::vector<float> mControls;
  std::vector<std::vector<float>> mIn, mOut;
  int32_t mMaxBlock = kLv2FuzzMaxBlock;
  LV2_URID_Map mMap{};
  LV2_Options_Option mOptions[2]{};
  LV2_Feature mMapFeature{}, mOptionsFeature{};
  const LV2_Feature* mFeatures[3] = {};
};

}  // namespace qvfuzz
