#pragma once
// The host side of the VST 2 interface, shared by everything here that loads a
// plug-in module: the renderer, the integration tests and the benchmarks. One
// Vst2Host holds one instance: it loads the module (dlopen), enters it through
// its entry point with the host callback, and makes the dispatcher, parameter
// and process calls, with event lists and a time record of its own.
//
// The plug-in's calls to its host arrive at OnPluginCall. The base answers only the
// interface version and the time query (from the record set with SetTime), and
// it allocates nothing and takes no lock while it does, so measurements see
// only the plug-in's own work. A host that answers more (identity strings,
// recording what the plug-in tells it) derives and overrides OnPluginCall; the
// plug-in's calls made while its entry point runs reach the same host.
//
//   qvhost::Vst2Host host;
//   std::string error;
//   if (!host.Load(path, &error)) ...
//   host.Dispatch(effOpen);
//   host.SetTime(qvhost::Vst2Host::MakeTime(120.0, 4, 4));
//   qvhost::AudioBuffers<float> in(2, 512), out(2, 512);
//   host.ProcessReplacing(in, out);
//   host.SendMidi(0, 0x90, 60, 100);
//   host.Close();  // effClose (the destructor does it too)

#include <cstdint>
#include <string>
#include <vector>

#include "framework/vst2/VSTEvents.h"
#include "framework/vst2/vst2_abi.h"

namespace qvhost
{

// Channel-major sample storage with the pointer array a host hands over.
template <typename T>
class AudioBuffers
{
public:
  AudioBuffers(int channels = 0, int frames = 0) { Resize(channels, frames); }
  AudioBuffers(const AudioBuffers& o) : mData(o.mData) { Rebind(); }
  AudioBuffers& operator=(const AudioBuffers& o)
  {
    mData = o.mData;
    Rebind();
    return *this;
  }

  void Resize(int channels, int frames)
  {
    mData.assign(channels < 0 ? 0 : channels, std::vector<T>(frames < 0 ? 0 : frames, T(0)));
    Rebind();
  }
  void Fill(T v)
  {
    for (auto& c : mData) c.assign(c.size(), v);
  }
  int Channels() const { return static_cast<int>(mData.size()); }
  int Frames() const { return mData.empty() ? 0 : static_cast<int>(mData[0].size()); }
  std::vector<T>& operator[](int ch) { return mData[ch]; }
  const std::vector<T>& operator[](int ch) const { return mData[ch]; }
  T** Pointers() { return mPtrs.data(); }

private:
  void Rebind()
  {
    mPtrs.clear();
    for (auto& c : mData) mPtrs.push_back(c.data());
  }
  std::vector<std::vector<T>> mData;
  std::vector<T*> mPtrs;
};

class Vst2Host
{
public:
  // What audioMasterVersion answers: a 2.4 host.
  static constexpr intptr_t kHostVstVersion = 2400;

  Vst2Host();
  virtual ~Vst2Host();
  Vst2Host(const Vst2Host&) = delete;
  Vst2Host& operator=(const Vst2Host&) = delete;

  // dlopen + the entry point with this host's callback. entrySymbol null: the
  // entry "VSTPluginMain", else the older "main". The record must carry the
  // interface's magic number and a dispatcher. On failure: false, a one-line
  // reason in *error, and nothing held.
  bool Load(const std::string& path, std::string* error, const char* entrySymbol = nullptr);
  // effClose; the record is gone afterwards. Safe to call twice.
  void Close();
  // Lets go of an instance whose record cannot be trusted, without calling it.
  void Abandon();
  // By default the module is unloaded with the host. A module stays mapped until
  // the process ends after this (plug-ins may keep process-wide state, worker
  // threads or exit handlers that do not survive being unloaded).
  void KeepModuleLoaded() { mKeepModule = true; }

  bool IsLoaded() const { return mEffect != nullptr; }
  AEffect* Effect() const { return mEffect; }
  void* Module() const { return mModule; }
  const std::string& Path() const { return mPath; }

  // The record's fields.
  int NumInputs() const { return mEffect ? mEffect->numInputs : 0; }
  int NumOutputs() const { return mEffect ? mEffect->numOutputs : 0; }
  int NumParams() const { return mEffect ? mEffect->numParams : 0; }
  int NumPrograms() const { return mEffect ? mEffect->numPrograms : 0; }
  int Flags() const { return mEffect ? mEffect->flags : 0; }
  bool HasFlag(int32_t flag) const { return (Flags() & flag) != 0; }
  int32_t UniqueID() const { return mEffect ? mEffect->uniqueID : 0; }
  int32_t Version() const { return mEffect ? mEffect->version : 0; }
  int InitialDelay() const { return mEffect ? mEffect->initialDelay : 0; }

  // The dispatcher; 0 without an instance.
  intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);
  // effOpen, sample rate, block size, mains on: the order most hosts use.
  void Start(float sampleRate = 44100.0f, int32_t blockSize = 512);

  // effGetChunk (program or bank), copied out. False, and nothing copied, when
  // the plug-in answers no chunk or a size no chunk has (over a gigabyte).
  bool GetChunk(bool program, std::vector<uint8_t>* bytes);
  // effSetChunk with a copy of the bytes (a plug-in may keep or scribble on what
  // it is given; an empty chunk is handed over as a null pointer); its answer.
  intptr_t SetChunk(bool program, const std::vector<uint8_t>& bytes);

  // The record's parameter callbacks, passed on as given (0 without an instance).
  float GetParameter(int32_t index);
  void SetParameter(int32_t index, float value);

  // The record's processing callbacks, with the frame count as given (also 0,
  // negative or more than the buffers hold: the caller's responsibility).
  void ProcessReplacing(float** inputs, float** outputs, int32_t frames);
  void ProcessAccumulating(float** inputs, float** outputs, int32_t frames);
  void ProcessDouble(double** inputs, double** outputs, int32_t frames);
  // The same on buffers of their own; without a frame count, the buffers' length.
  void ProcessReplacing(AudioBuffers<float>& in, AudioBuffers<float>& out, int32_t frames)
  {
    ProcessReplacing(in.Pointers(), out.Pointers(), frames);
  }
  void ProcessAccumulating(AudioBuffers<float>& in, AudioBuffers<float>& out, int32_t frames)
  {
    ProcessAccumulating(in.Pointers(), out.Pointers(), frames);
  }
  void ProcessDouble(AudioBuffers<double>& in, AudioBuffers<double>& out, int32_t frames)
  {
    ProcessDouble(in.Pointers(), out.Pointers(), frames);
  }
  void ProcessReplacing(AudioBuffers<float>& in, AudioBuffers<float>& out) { ProcessReplacing(in, out, in.Frames()); }
  void ProcessAccumulating(AudioBuffers<float>& in, AudioBuffers<float>& out)
  {
    ProcessAccumulating(in, out, in.Frames());
  }
  void ProcessDouble(AudioBuffers<double>& in, AudioBuffers<double>& out) { ProcessDouble(in, out, in.Frames()); }

  // effProcessEvents with the events given, or with one short MIDI message. The
  // list's storage is kept: after ReserveEvents(n), lists of up to n events
  // allocate nothing.
  intptr_t SendEvents(VstEvent* const* events, int count);
  intptr_t SendEvents(const std::vector<VstEvent*>& events)
  {
    return SendEvents(events.data(), static_cast<int>(events.size()));
  }
  intptr_t SendMidi(int32_t deltaFrames, uint8_t status, uint8_t data1, uint8_t data2);
  void ReserveEvents(int count) { mEventList.Reserve(count); }

  // What audioMasterGetTime answers (in the base): this record, or 0 after
  // SetNoTime. Time() edits the record in place.
  void SetTime(const VstTimeInfo& t);
  void SetNoTime() { mHasTime = false; }
  VstTimeInfo& Time() { return mTime; }
  // A playing transport advanced by a block: the sample position moves on, and the
  // quarter-note position follows it at the record's tempo and rate.
  void AdvanceTime(int32_t frames);
  // A record with tempo, sample rate, time signature and position valid,
  // transport stopped.
  static VstTimeInfo MakeTime(double tempo, int num, int denom, double samplePos = 0.0, double ppqPos = 0.0,
                              double sampleRate = 44100.0);

protected:
  // A call of the plug-in to its host. The base answers audioMasterVersion and
  // audioMasterGetTime and 0 to everything else.
  virtual intptr_t OnPluginCall(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
  // The base's answer to audioMasterGetTime.
  intptr_t TimeAnswer();
  // The time record as set, or null after SetNoTime.
  const VstTimeInfo* TimeRecord() const { return mHasTime ? &mTime : nullptr; }

private:
  static intptr_t HostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
  void Unload(bool unusable);

  void* mModule = nullptr;
  AEffect* mEffect = nullptr;
  std::string mPath;
  bool mKeepModule = false;
  bool mHasTime = true;
  VstTimeInfo mTime;
  VSTEventList mEventList;
};

}  // namespace qvhost
