/*
 * A small LV2 host inside the test process, built on lilv. Lv2World owns a lilv world loaded from
 * LV2_PATH and a URID map guarded by a mutex, which the features, the atom forge and state calls
 * all share. Lv2TestHost sorts the ports once in its constructor. Instantiate connects the control
 * inputs to the host's float array and the event input to a 64 KiB buffer. Run then reconnects the
 * audio buffers and forges an atom sequence before each block. State goes either as one chunk
 * under the "#programChunk" key of the plug-in's state interface or as a LilvState, with control
 * values passed through GetPortValue and SetPortValue.
 */
#include "tests/lv2/Lv2TestHost.h"

#include <chrono>
#include <cmath>
#include <cstring>

#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>

namespace qvtest
{

// ---- World -----------------------------------------------------------------------------

Lv2World::Lv2World()
{
  mWorld = lilv_world_new();
  // Loads every bundle on LV2_PATH, so UseBuildBundle must already have run for the world to see
  // only the build's bundle.
  lilv_world_load_all(mWorld);
  // The features carry this pointer as their handle, so the world must outlive every instance
  // given them.
  mMap = {this, MapFn};
  mUnmap = {this, UnmapFn};
}

Lv2World::~Lv2World()
{
  lilv_world_free(mWorld);
}

const LilvPlugin* Lv2World::Plugin(const std::string& uri) const
{
  LilvNode* node = lilv_new_uri(mWorld, uri.c_str());
  // The plug-in belongs to the world's collection and stays valid until the world is freed; the
  // result is null when the URI is unknown.
  const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(mWorld), node);
  lilv_node_free(node);
  return plugin;
}

LV2_URID Lv2World::Map(const char* uri)
{
  std::lock_guard<std::mutex> lock(mMutex);
  auto it = mIds.find(uri);
  if (it != mIds.end()) return it->second;
  // IDs are positions in mUris counted from 1: the first new URI gets 1, the next 2, and 0 is
  // never given out. Each string sits behind its own pointer, so the pointers Unmap returns stay
  // valid while the vector grows.
  mUris.push_back(std::make_unique<std::string>(uri));
  const LV2_URID id = static_cast<LV2_URID>(mUris.size());
  mIds[uri] = id;
  return id;
}

const char* Lv2World::Unmap(LV2_URID urid)
{
  std::lock_guard<std::mutex> lock(mMutex);
  // 0 and IDs never handed out give null.
  if (urid == 0 || urid > mUris.size()) return nullptr;
  return mUris[urid - 1]->c_str();
}

LV2_URID Lv2World::MapFn(LV2_URID_Map_Handle handle, const char* uri)
{
  return static_cast<Lv2World*>(handle)->Map(uri);
}

const char* Lv2World::UnmapFn(LV2_URID_Unmap_Handle handle, LV2_URID urid)
{
  return static_cast<Lv2World*>(handle)->Unmap(urid);
}

std::vector<std::pair<std::string, std::string>> Lv2World::Presets(const LilvPlugin* plugin)
{
  std::vector<std::pair<std::string, std::string>> out;
  LilvNode* presetClass = lilv_new_uri(mWorld, LV2_PRESETS__Preset);
  LilvNode* label = lilv_new_uri(mWorld, LILV_NS_RDFS "label");
  LilvNodes* presets = lilv_plugin_get_related(plugin, presetClass);
  LILV_FOREACH(nodes, i, presets)
  {
    const LilvNode* preset = lilv_nodes_get(presets, i);
    // A preset's label may live in a file loaded only on demand, so the preset resource is loaded
    // before its rdfs:label is read; a preset without a label gets "".
    lilv_world_load_resource(mWorld, preset);
    LilvNode* name = lilv_world_get(mWorld, preset, label, nullptr);
    out.emplace_back(lilv_node_as_uri(preset), name ? lilv_node_as_string(name) : "");
    lilv_node_free(name);
  }
  lilv_nodes_free(presets);
  lilv_node_free(label);
  lilv_node_free(presetClass);
  return out;
}

// ---- Events ------------------------------------------------------------------------------

HostEvent HostEvent::Midi(int64_t frames, uint8_t status, uint8_t data1, uint8_t data2)
{
  HostEvent e;
  e.frames = frames;
  e.kind = kMidi;
  e.bytes = {status, data1, data2};
  return e;
}

HostEvent HostEvent::Position(int64_t frames, double ppq, double tempo, int num, int denom, double hostFrame,
                              double speed)
{
  HostEvent e;
  e.frames = frames;
  e.kind = kPosition;
  // Bar and beat as an LV2 host counts them: beats of 1/denom notes, bars of num
  // beats, both from 0. A tiny tolerance keeps a bar line that lands a rounding
  // error short of its value in the right bar.
  const double barQuarters = num * 4.0 / denom;
  // Worked example: in 6/8, barQuarters is 6 * 4 / 8 = 3; at ppq 7.5 the bar is floor(2.5) = 2 and
  // barBeat is (7.5 - 6) * 8 / 4 = 3 eighth notes. Thanks to the 1e-9, ppq 2.9999999999 in 6/8
  // lands in bar 1, not bar 0.
  e.bar = std::floor(ppq / barQuarters + 1e-9);
  e.barBeat = (ppq - e.bar * barQuarters) * denom / 4.0;
  e.beatsPerBar = num;
  e.beatUnit = denom;
  e.tempo = tempo;
  e.speed = speed;
  e.frame = hostFrame;
  e.hasBar = e.hasBarBeat = e.hasBeatsPerBar = e.hasBeatUnit = e.hasTempo = e.hasSpeed = e.hasFrame = true;
  return e;
}

double TransportPpq(double startPpq, double samplePos, double tempo, double sampleRate)
{
  // A quarter lasts 60 / tempo * sampleRate samples: at 120 BPM and 48000 Hz that is 24000
  // samples, so 12000 samples after startPpq 4 gives 4.5.
  return startPpq + samplePos / (60.0 / tempo * sampleRate);
}

// ---- Host -----------------------------------------------------------------------------------

Lv2TestHost::Lv2TestHost(Lv2World& world, const std::string& uri) : mWorld(world), mURI(uri)
{
  mPlugin = world.Plugin(uri);
  // With an unknown URI the port tables stay empty, and Instantiate later refuses.
  if (!mPlugin) return;
  LilvWorld* w = world.World();
  LilvNode* controlPort = lilv_new_uri(w, LV2_CORE__ControlPort);
  LilvNode* audioPort = lilv_new_uri(w, LV2_CORE__AudioPort);
  LilvNode* inputPort = lilv_new_uri(w, LV2_CORE__InputPort);
  LilvNode* atomPort = lilv_new_uri(w, LV2_ATOM__AtomPort);
  const uint32_t n = lilv_plugin_get_num_ports(mPlugin);
  mControls.assign(n, 0.0f);
  mIsControlIn.assign(n, false);
  std::vector<float> defaults(n, 0.0f);
  lilv_plugin_get_port_ranges_float(mPlugin, nullptr, nullptr, defaults.data());
  for (uint32_t i = 0; i < n; ++i)
  {
    const LilvPort* port = lilv_plugin_get_port_by_index(mPlugin, i);
    mSymbols.push_back(lilv_node_as_string(lilv_port_get_symbol(mPlugin, port)));
    const bool input = lilv_port_is_a(mPlugin, port, inputPort);
    // Control inputs start at their Turtle defaults. Audio ports are listed in port order as
    // inputs or outputs, and an atom input becomes the event port, the last one found winning.
    // Control outputs and other ports get no buffer.
    if (lilv_port_is_a(mPlugin, port, controlPort) && input)
    {
      mIsControlIn[i] = true;
      mControls[i] = defaults[i];
    }
    else if (lilv_port_is_a(mPlugin, port, audioPort))
      (input ? mAudioIn : mAudioOut).push_back(static_cast<int>(i));
    else if (lilv_port_is_a(mPlugin, port, atomPort) && input)
      mEventPort = static_cast<int>(i);
  }
  lilv_node_free(atomPort);
  lilv_node_free(inputPort);
  lilv_node_free(audioPort);
  lilv_node_free(controlPort);
}

Lv2TestHost::~Lv2TestHost()
{
  if (mInstance)
  {
    // The instance is deactivated before it is freed, matching the activate in Instantiate.
    lilv_instance_deactivate(mInstance);
    lilv_instance_free(mInstance);
  }
}

bool Lv2TestHost::Instantiate(double sampleRate, int maxBlock, bool withFeatures)
{
  // A host makes one instance at most; a second call, or a plug-in that was not found, fails.
  if (!mPlugin || mInstance) return false;
  mMaxBlock = maxBlock;
  const LV2_URID atomInt = mWorld.Map(LV2_ATOM__Int);
  // Both block-length options point at the member mMaxBlock, so their values stay valid for the
  // life of the instance; the all-zero entry ends the options array.
  mOptions[0] = {LV2_OPTIONS_INSTANCE, 0,       mWorld.Map(LV2_BUF_SIZE__maxBlockLength),
                 sizeof(int32_t),      atomInt, &mMaxBlock};
  mOptions[1] = {LV2_OPTIONS_INSTANCE, 0,       mWorld.Map(LV2_BUF_SIZE__nominalBlockLength),
                 sizeof(int32_t),      atomInt, &mMaxBlock};
  mOptions[2] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
  mMapFeature = {LV2_URID__map, mWorld.MapFeature()};
  mUnmapFeature = {LV2_URID__unmap, mWorld.UnmapFeature()};
  mOptionsFeature = {LV2_OPTIONS__options, mOptions};
  mFeatures[0] = &mMapFeature;
  mFeatures[1] = &mUnmapFeature;
  mFeatures[2] = &mOptionsFeature;
  mFeatures[3] = nullptr;
  // Without features the plug-in gets a null feature list, which shows how it behaves when
  // features it needs are missing.
  mInstance = lilv_plugin_instantiate(mPlugin, sampleRate, withFeatures ? mFeatures : nullptr);
  if (!mInstance) return false;
  mEventBuffer.assign(65536, 0);
  for (size_t i = 0; i < mControls.size(); ++i)
    if (mIsControlIn[i]) lilv_instance_connect_port(mInstance, static_cast<uint32_t>(i), &mControls[i]);
  if (mEventPort >= 0) lilv_instance_connect_port(mInstance, static_cast<uint32_t>(mEventPort), mEventBuffer.data());
  lilv_instance_activate(mInstance);
  return true;
}

int Lv2TestHost::PortIndex(const std::string& symbol) const
{
  for (size_t i = 0; i < mSymbols.size(); ++i)
    if (mSymbols[i] == symbol) return static_cast<int>(i);
  return -1;
}

bool Lv2TestHost::SetControl(const std::string& symbol, float value)
{
  const int i = PortIndex(symbol);
  if (i < 0 || !mIsControlIn[static_cast<size_t>(i)]) return false;
  mControls[static_cast<size_t>(i)] = value;
  return true;
}

void Lv2TestHost::SetControlAt(int index, float value)
{
  // Unlike SetControl, this checks neither the index nor whether the port is a control input; the
  // plug-in reads the value at the next Run.
  mControls[static_cast<size_t>(index)] = value;
}

float Lv2TestHost::Control(int index) const
{
  return mControls[static_cast<size_t>(index)];
}

void Lv2TestHost::Run(const float* const* in, float* const* out, uint32_t n, const std::vector<HostEvent>& events)
{
  // Audio ports are reconnected on every Run because callers may pass new buffers each block; in
  // and out need one buffer per audio input and output.
  for (size_t ch = 0; ch < mAudioIn.size(); ++ch)
    lilv_instance_connect_port(mInstance, static_cast<uint32_t>(mAudioIn[ch]), const_cast<float*>(in[ch]));
  for (size_t ch = 0; ch < mAudioOut.size(); ++ch)
    lilv_instance_connect_port(mInstance, static_cast<uint32_t>(mAudioOut[ch]), out[ch]);

  if (mEventPort >= 0)
  {
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, mWorld.MapFeature());
    // The sequence is rebuilt from the start of the 65536-byte buffer on every Run, with frame
    // times as its unit (0) and the events in the order given.
    lv2_atom_forge_set_buffer(&forge, mEventBuffer.data(), mEventBuffer.size());
    LV2_Atom_Forge_Frame seqFrame;
    lv2_atom_forge_sequence_head(&forge, &seqFrame, 0);
    const LV2_URID midiEvent = mWorld.Map(LV2_MIDI__MidiEvent);
    for (const HostEvent& e : events)
    {
      lv2_atom_forge_frame_time(&forge, e.frames);
      if (e.kind == HostEvent::kMidi || e.kind == HostEvent::kRaw)
      {
        const uint32_t size = static_cast<uint32_t>(e.bytes.size());
        // A raw event uses its own rawType as the atom type, with its bytes as the body.
        lv2_atom_forge_atom(&forge, size, e.kind == HostEvent::kMidi ? midiEvent : e.rawType);
        lv2_atom_forge_write(&forge, e.bytes.data(), size);
      }
      else
      {
        LV2_Atom_Forge_Frame objFrame;
        lv2_atom_forge_object(&forge, &objFrame, 0, mWorld.Map(LV2_TIME__Position));
        // Writes a key and its value only when the has flag is set, as a float or a double
        // depending on e.asFloat.
        auto number = [&](bool has, const char* key, double v)
        {
          if (!has) return;
          lv2_atom_forge_key(&forge, mWorld.Map(key));
          if (e.asFloat)
            lv2_atom_forge_float(&forge, static_cast<float>(v));
          else
            lv2_atom_forge_double(&forge, v);
        };
        if (e.hasFrame)
        {
          lv2_atom_forge_key(&forge, mWorld.Map(LV2_TIME__frame));
          // Frame and bar always go out as Long and beatUnit as Int, whatever asFloat says.
          lv2_atom_forge_long(&forge, static_cast<int64_t>(e.frame));
        }
        number(e.hasSpeed, LV2_TIME__speed, e.speed);
        if (e.hasBar)
        {
          lv2_atom_forge_key(&forge, mWorld.Map(LV2_TIME__bar));
          lv2_atom_forge_long(&forge, static_cast<int64_t>(e.bar));
        }
        number(e.hasBarBeat, LV2_TIME__barBeat, e.barBeat);
        number(e.hasBeatsPerBar, LV2_TIME__beatsPerBar, e.beatsPerBar);
        if (e.hasBeatUnit)
        {
          lv2_atom_forge_key(&forge, mWorld.Map(LV2_TIME__beatUnit));
          lv2_atom_forge_int(&forge, static_cast<int32_t>(e.beatUnit));
        }
        number(e.hasTempo, LV2_TIME__beatsPerMinute, e.tempo);
        lv2_atom_forge_pop(&forge, &objFrame);
      }
    }
    lv2_atom_forge_pop(&forge, &seqFrame);
  }
  const auto t0 = std::chrono::steady_clock::now();
  lilv_instance_run(mInstance, n);
  // Only the plug-in's run call is timed, not the forging of events.
  mLastRunSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::vector<uint8_t> Lv2TestHost::SaveChunk(uint32_t* status)
{
  struct Capture
  {
    LV2_URID key;
    std::vector<uint8_t> bytes;
  } capture{mWorld.Map((mURI + "#programChunk").c_str()), {}};
  // Only the value stored under the programChunk key is kept; other keys are dropped yet still
  // reported as a success.
  auto store = [](LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t,
                  uint32_t) -> LV2_State_Status
  {
    auto* c = static_cast<Capture*>(handle);
    if (key == c->key) c->bytes.assign(static_cast<const uint8_t*>(value), static_cast<const uint8_t*>(value) + size);
    return LV2_STATE_SUCCESS;
  };
  const auto* iface =
      static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(mInstance, LV2_STATE__interface));
  const LV2_State_Status s = iface ? iface->save(lilv_instance_get_handle(mInstance), store, &capture,
                                                 LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr)
                                   : LV2_STATE_ERR_NO_FEATURE;
  // Without a state interface the status is LV2_STATE_ERR_NO_FEATURE and the bytes are empty.
  if (status) *status = s;
  return capture.bytes;
}

uint32_t Lv2TestHost::RestoreChunk(const std::vector<uint8_t>& bytes, LV2_URID type)
{
  struct Source
  {
    LV2_URID key, type;
    const std::vector<uint8_t>* bytes;
  } source{mWorld.Map((mURI + "#programChunk").c_str()), type ? type : mWorld.Map(LV2_ATOM__Chunk), &bytes};
  auto retrieve = [](LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* t, uint32_t* flags) -> const void*
  {
    auto* s = static_cast<Source*>(handle);
    // Only the programChunk key is answered; every other key the plug-in asks for is reported as
    // absent.
    if (key != s->key) return nullptr;
    *size = s->bytes->size();
    *t = s->type;
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    return s->bytes->data();
  };
  const auto* iface =
      static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(mInstance, LV2_STATE__interface));
  if (!iface) return LV2_STATE_ERR_NO_FEATURE;
  return iface->restore(lilv_instance_get_handle(mInstance), retrieve, &source, 0, nullptr);
}

const void* Lv2TestHost::GetPortValue(const char* symbol, void* userData, uint32_t* size, uint32_t* type)
{
  auto* host = static_cast<Lv2TestHost*>(userData);
  const int i = host->PortIndex(symbol);
  // Values come from mControls, so a saved state holds the current control inputs; other ports
  // return null and are left out of the state.
  if (i < 0 || !host->mIsControlIn[static_cast<size_t>(i)]) return nullptr;
  *size = sizeof(float);
  *type = host->mWorld.Map(LV2_ATOM__Float);
  return &host->mControls[static_cast<size_t>(i)];
}

void Lv2TestHost::SetPortValue(const char* symbol, void* userData, const void* value, uint32_t size, uint32_t type)
{
  auto* host = static_cast<Lv2TestHost*>(userData);
  const int i = host->PortIndex(symbol);
  if (i < 0 || !host->mIsControlIn[static_cast<size_t>(i)]) return;
  float v = 0.0f;
  // Float, Double, Int and Long values of the matching size are converted to float; any other type
  // or size leaves the control unchanged.
  if (type == host->mWorld.Map(LV2_ATOM__Float) && size == sizeof(float))
    std::memcpy(&v, value, sizeof v);
  else if (type == host->mWorld.Map(LV2_ATOM__Double) && size == sizeof(double))
  {
    double d = 0;
    std::memcpy(&d, value, sizeof d);
    v = static_cast<float>(d);
  }
  else if (type == host->mWorld.Map(LV2_ATOM__Int) && size == sizeof(int32_t))
  {
    int32_t n = 0;
    std::memcpy(&n, value, sizeof n);
    v = static_cast<float>(n);
  }
  else if (type == host->mWorld.Map(LV2_ATOM__Long) && size == sizeof(int64_t))
  {
    int64_t n = 0;
    std::memcpy(&n, value, sizeof n);
    v = static_cast<float>(n);
  }
  else
    return;
  host->mControls[static_cast<size_t>(i)] = v;
}

LilvState* Lv2TestHost::SaveState()
{
  // The state holds the control input values from GetPortValue together with whatever the plug-in
  // saves through its state interface; no directories are given.
  return lilv_state_new_from_instance(mPlugin, mInstance, mWorld.MapFeature(), nullptr, nullptr, nullptr, nullptr,
                                      GetPortValue, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
}

void Lv2TestHost::RestoreState(const LilvState* state)
{
  lilv_state_restore(state, mInstance, SetPortValue, this, 0, nullptr);
}

bool Lv2TestHost::ApplyPreset(const std::string& presetURI)
{
  LilvNode* preset = lilv_new_uri(mWorld.World(), presetURI.c_str());
  // Loads the files that describe the preset before building a state from world data; an unknown
  // preset gives no state and the call returns false.
  lilv_world_load_resource(mWorld.World(), preset);
  LilvState* state = lilv_state_new_from_world(mWorld.World(), mWorld.MapFeature(), preset);
  lilv_node_free(preset);
  if (!state) return false;
  RestoreState(state);
  lilv_state_free(state);
  return true;
}

}  // namespace qvtest
