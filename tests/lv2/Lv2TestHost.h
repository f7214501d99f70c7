#pragma once
// A small LV2 host for integration tests, on lilv: it finds the plug-in in the
// bundles on LV2_PATH (the tests point it at the build's bundle only), makes an
// instance with urid:map and the block-size options, connects every port and
// runs blocks with an atom sequence of MIDI events and time:Position objects as
// a host's transport sends them. State goes both through lilv (as hosts save
// sessions and load presets) and straight through the plug-in's state
// interface, so a test can read the bytes the plug-in stores.
//
// Usage:
//
//   qvtest::Lv2World world;                       // lilv world over LV2_PATH
//   qvtest::Lv2TestHost host(world, "urn:havrik:quorvel");
//   ASSERT_TRUE(host.Instantiate(44100.0, 256));
//   host.SetControl("filter_type", 2.0f);
//   host.Run(in, out, 256, {qvtest::HostEvent::Position(...)});
//   std::vector<uint8_t> chunk = host.SaveChunk();

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

namespace qvtest
{

// One lilv world over the bundles of LV2_PATH, with the host's URID map.
class Lv2World
{
public:
  Lv2World();
  ~Lv2World();
  Lv2World(const Lv2World&) = delete;
  Lv2World& operator=(const Lv2World&) = delete;

  LilvWorld* World() const { return mWorld; }
  const LilvPlugin* Plugin(const std::string& uri) const;
  LV2_URID Map(const char* uri);
  const char* Unmap(LV2_URID urid);
  LV2_URID_Map* MapFeature() { return &mMap; }
  LV2_URID_Unmap* UnmapFeature() { return &mUnmap; }
  // The presets that apply to the plug-in, each loaded, as (URI, label).
  std::vector<std::pair<std::string, std::string>> Presets(const LilvPlugin* plugin);

private:
  static LV2_URID MapFn(LV2_URID_Map_Handle handle, const char* uri);
  static const char* UnmapFn(LV2_URID_Unmap_Handle handle, LV2_URID urid);

  LilvWorld* mWorld = nullptr;
  std::mutex mMutex;
  std::map<std::string, LV2_URID> mIds;
  std::vector<std::unique_ptr<std::string>> mUris;  // index = id - 1
  LV2_URID_Map mMap;
  LV2_URID_Unmap mUnmap;
};

// What a host sends on the atom port within one block.
struct HostEvent
{
  enum EKind
  {
    kMidi,
    kPosition,
    kRaw  // the bytes as given, after the event header (for damaged events)
  };
  int64_t frames = 0;
  EKind kind = kMidi;
  std::vector<uint8_t> bytes;  // MIDI message, or the raw body
  LV2_URID rawType = 0;
  // time:Position members, each sent when set (as a host sends what it knows).
  bool hasBar = false, hasBarBeat = false, hasBeatsPerBar = false, hasBeatUnit = false, hasTempo = false,
       hasSpeed = false, hasFrame = false;
  double bar = 0, barBeat = 0, beatsPerBar = 0, beatUnit = 0, tempo = 0, speed = 0, frame = 0;
  bool asFloat = false;  // members as atom:Float instead of atom:Double

  static HostEvent Midi(int64_t frames, uint8_t status, uint8_t data1, uint8_t data2);
  // A rolling (speed 1) or stopped transport at the quarter-note position ppq.
  static HostEvent Position(int64_t frames, double ppq, double tempo, int num, int denom, double hostFrame,
                            double speed = 1.0);
};

// The position a VST 2 host's steady transport reports for a block starting
// samplePos frames into the render: startPpq + samplePos / (60 / tempo x rate).
double TransportPpq(double startPpq, double samplePos, double tempo, double sampleRate);

class Lv2TestHost
{
public:
  Lv2TestHost(Lv2World& world, const std::string& uri);
  ~Lv2TestHost();
  Lv2TestHost(const Lv2TestHost&) = delete;
  Lv2TestHost& operator=(const Lv2TestHost&) = delete;

  const LilvPlugin* Plugin() const { return mPlugin; }
  // Instantiates with urid:map, urid:unmap and the options feature
  // (maxBlockLength); the control ports start at their defaults. Activates.
  bool Instantiate(double sampleRate, int maxBlock, bool withFeatures = true);
  LilvInstance* Instance() const { return mInstance; }

  int NumPorts() const { return static_cast<int>(mControls.size()); }
  int PortIndex(const std::string& symbol) const;  // -1 when there is none
  // Control input values, by symbol or index; false for an unknown symbol.
  bool SetControl(const std::string& symbol, float value);
  void SetControlAt(int index, float value);
  float Control(int index) const;

  // One run of n frames: in and out hold two channels of at least n frames.
  void Run(const float* const* in, float* const* out, uint32_t n, const std::vector<HostEvent>& events = {});
  // The time the plug-in's run call of the last Run took.
  double LastRunSeconds() const { return mLastRunSeconds; }
  // Runs a whole signal in blocks of blockSize with the events each block gets.
  // perBlock(blockStart, blockFrames) returns them.
  template <typename F>
  void Render(const std::vector<std::vector<float>>& in, std::vector<std::vector<float>>* out, int blockSize,
              F perBlock);

  // Through the plug-in's state interface: what it stores under its chunk key,
  // and a restore from given bytes (and type, atom:Chunk by default).
  std::vector<uint8_t> SaveChunk(uint32_t* status = nullptr);
  uint32_t RestoreChunk(const std::vector<uint8_t>& bytes, LV2_URID type = 0);
  // Through lilv, as hosts do: a state of the instance (ports and properties),
  // restored into this instance with its port values set on the control ports.
  LilvState* SaveState();
  void RestoreState(const LilvState* state);
  // Loads the preset and applies it.
  bool ApplyPreset(const std::string& presetURI);

private:
  static const void* GetPortValue(const char* symbol, void* userData, uint32_t* size, uint32_t* type);
  static void SetPortValue(const char* symbol, void* userData, const void* value, uint32_t size, uint32_t type);

  Lv2World& mWorld;
  const LilvPlugin* mPlugin = nullptr;
  std::string mURI;
  LilvInstance* mInstance = nullptr;
  std::vector<float> mControls;  // one per port; only control inputs matter
  std::vector<bool> mIsControlIn;
  std::vector<std::string> mSymbols;
  std::vector<int> mAudioIn, mAudioOut;
  int mEventPort = -1;
  std::vector<uint8_t> mEventBuffer;
  int32_t mMaxBlock = 0;
  LV2_Options_Option mOptions[3];
  LV2_Feature mMapFeature, mUnmapFeature, mOptionsFeature;
  const LV2_Feature* mFeatures[4] = {};
  double mLastRunSeconds = 0.0;
};

template <typename F>
void Lv2TestHost::Render(const std::vector<std::vector<float>>& in, std::vector<std::vector<float>>* out, int blockSize,
                         F perBlock)
{
  const size_t frames = in.empty() ? 0 : in[0].size();
  out->assign(2, std::vector<float>(frames, 0.0f));
  for (size_t start = 0; start < frames; start += static_cast<size_t>(blockSize))
  {
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(static_cast<size_t>(blockSize), frames - start));
    const float* ins[2] = {in[0].data() + start, in[in.size() > 1 ? 1 : 0].data() + start};
    float* outs[2] = {(*out)[0].data() + start, (*out)[1].data() + start};
    Run(ins, outs, n, perBlock(static_cast<int64_t>(start), n));
  }
}

}  // namespace qvtest
