#pragma once
// A small, scriptable VST 2 host for integration tests: it dlopens a plug-in
// module, enters it through VSTPluginMain and drives the effect record exactly
// as a host does (dispatcher, the three processing callbacks, get/set
// parameter). Its host callback answers the queries a plug-in makes (version,
// time info, product string, vendor version, process level) from values the
// test sets, and records every notice the plug-in sends back (automation,
// begin/end edit, program-change display updates, outgoing MIDI and SysEx).
//
// Usage:
//
//   #include "tests/host/VstTestHost.h"
//
//   qvtest::VstTestHost host;
//   ASSERT_TRUE(host.Load(QV_PLUGIN_PATH)) << host.LastError();
//   host.SetProductString("REAPER");            // optional: host identity
//   host.SetVendorVersion(40512);
//   host.Open();                                 // effOpen
//   host.SetSampleRate(48000.0f);                // effSetSampleRate
//   host.SetBlockSize(256);                      // effSetBlockSize
//   host.Resume();                               // effMainsChanged(1)
//
//   VstTimeInfo t = qvtest::VstTestHost::MakeTime(120.0, 4, 4);
//   t.flags |= kVstTransportPlaying;
//   host.SetTime(t);                             // what audioMasterGetTime answers
//
//   qvtest::AudioBuffers<float> in(host.NumInputs(), 256), out(host.NumOutputs(), 256);
//   in.Fill(0.25f);
//   host.ProcessReplacing(in, out);              // or ProcessAccumulating / ProcessDouble
//
//   host.SendMidi(0, 0x90, 60, 100);             // effProcessEvents with one note-on
//   EXPECT_EQ(host.ParamName(0), "Gain");        // effGetParamName
//   auto automation = host.Automation();         // what the plug-in reported
//   host.Close();                                // effClose (also done by the destructor)
//
// Each VstTestHost owns one instance; load the same path twice for two
// instances (the module stays loaded while any of them lives). The records
// are guarded by a mutex, so a test may drive the instance from several
// threads. Nothing here throws; failures are return values.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "framework/vst2/vst2_abi.h"

namespace qvtest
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

// One event the plug-in sent with audioMasterProcessEvents, copied at the call.
struct SentEvent
{
  int32_t type = 0;
  int32_t byteSize = 0;
  int32_t deltaFrames = 0;
  uint8_t midi[4] = {0, 0, 0, 0};  // type 1
  std::vector<uint8_t> sysex;      // type 6 (empty when the dump was null)
  int32_t dumpBytes = 0;           // type 6, as the plug-in declared it
};

struct AutomationCall
{
  int32_t index;
  float value;
};

// begin = true for audioMasterBeginEdit, false for audioMasterEndEdit.
struct EditNotice
{
  int32_t index;
  bool begin;
};

// Every host-callback call, in order, with its raw arguments.
struct HostCall
{
  int32_t opcode;
  int32_t index;
  intptr_t value;
  bool hadPtr;
  float opt;
};

class VstTestHost
{
public:
  VstTestHost();
  ~VstTestHost();
  VstTestHost(const VstTestHost&) = delete;
  VstTestHost& operator=(const VstTestHost&) = delete;

  // dlopen + VSTPluginMain (or the symbol given) with this host's callback.
  // False, with LastError() set, if the module, the symbol or the record is missing.
  bool Load(const std::string& path, const char* entrySymbol = "VSTPluginMain");
  const std::string& LastError() const { return mError; }
  AEffect* Effect() const { return mEffect; }
  void* ModuleHandle() const { return mModule; }
  bool IsLoaded() const { return mEffect != nullptr; }

  // Raw dispatcher call.
  intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);

  // Lifecycle helpers.
  intptr_t Open() { return Dispatch(effOpen); }
  void Close();  // effClose; the record is gone afterwards
  intptr_t SetSampleRate(float rate) { return Dispatch(effSetSampleRate, 0, 0, nullptr, rate); }
  intptr_t SetBlockSize(int32_t frames) { return Dispatch(effSetBlockSize, 0, frames); }
  intptr_t Resume() { return Dispatch(effMainsChanged, 0, 1); }
  intptr_t Suspend() { return Dispatch(effMainsChanged, 0, 0); }
  // effOpen, sample rate, block size, mains on: the order most hosts use.
  void Start(float rate = 44100.0f, int32_t blockSize = 512);

  // Record fields.
  int NumInputs() const { return mEffect ? mEffect->numInputs : 0; }
  int NumOutputs() const { return mEffect ? mEffect->numOutputs : 0; }
  int NumParams() const { return mEffect ? mEffect->numParams : 0; }
  int NumPrograms() const { return mEffect ? mEffect->numPrograms : 0; }

  // Text queries; the buffer handed to the plug-in has bufferSize bytes (a
  // guard pattern after the NUL-terminated text shows overruns: see TextOverrun).
  std::string ParamName(int idx, int bufferSize = 256);
  std::string ParamLabel(int idx, int bufferSize = 256);
  std::string ParamDisplay(int idx, int bufferSize = 256);
  std::string ProgramName(int bufferSize = 256);
  std::string ProgramNameIndexed(int idx, intptr_t* result = nullptr, int bufferSize = 256);
  std::string EffectName(int bufferSize = 256);
  std::string VendorString(int bufferSize = 256);
  std::string ProductString(int bufferSize = 256);
  intptr_t CanDo(const char* text) { return Dispatch(effCanDo, 0, 0, const_cast<char*>(text)); }
  // True if the last text query wrote past the buffer size it was given.
  bool TextOverrun() const { return mTextOverrun; }

  // Programs and chunks.
  intptr_t SetProgram(intptr_t idx) { return Dispatch(effSetProgram, 0, idx); }
  int GetProgram() { return static_cast<int>(Dispatch(effGetProgram)); }
  intptr_t SetProgramName(const char* name) { return Dispatch(effSetProgramName, 0, 0, const_cast<char*>(name)); }
  // effGetChunk copied out (empty when the plug-in answers 0).
  std::vector<uint8_t> GetChunk(bool program);
  intptr_t SetChunk(bool program, const std::vector<uint8_t>& bytes);

  // Parameters through the record's callbacks.
  float GetParameter(int idx) { return mEffect->getParameter(mEffect, idx); }
  void SetParameter(int idx, float v) { mEffect->setParameter(mEffect, idx, v); }

  // Processing through the record's callbacks, in.Frames() frames; the overloads
  // with a frame count pass it on as given (also 0, negative, or more than the
  // buffers hold: the test's responsibility).
  void ProcessReplacing(AudioBuffers<float>& in, AudioBuffers<float>& out);
  void ProcessAccumulating(AudioBuffers<float>& in, AudioBuffers<float>& out);
  void ProcessDouble(AudioBuffers<double>& in, AudioBuffers<double>& out);
  void ProcessReplacing(AudioBuffers<float>& in, AudioBuffers<float>& out, int32_t frames);
  void ProcessAccumulating(AudioBuffers<float>& in, AudioBuffers<float>& out, int32_t frames);
  void ProcessDouble(AudioBuffers<double>& in, AudioBuffers<double>& out, int32_t frames);

  // MIDI to the plug-in: one effProcessEvents call with the events given.
  intptr_t SendMidi(int32_t deltaFrames, uint8_t status, uint8_t data1, uint8_t data2);
  intptr_t SendEvents(const std::vector<VstEvent*>& events);

  // ---- What the host callback answers ----
  // audioMasterGetTime: the record, or no record at all (answer 0).
  void SetTime(const VstTimeInfo& t);
  void SetNoTime();
  // A mask-aware host leaves the validity bits (0x100-0x8000) the plug-in did not
  // ask for out of the answer's flags; transport bits are always kept. Default on.
  void SetTimeMaskAware(bool on);
  // A record with tempo, sample rate and time signature valid, transport stopped.
  static VstTimeInfo MakeTime(double tempo, int num, int denom, double samplePos = 0.0, double ppqPos = 0.0,
                              double sampleRate = 44100.0);
  void SetProductString(const std::string& s);  // audioMasterGetProductString
  void SetVendorVersion(intptr_t v);            // audioMasterGetVendorVersion
  void SetProcessLevel(intptr_t level);         // audioMasterGetCurrentProcessLevel
  void SetAcceptEvents(bool accept);            // audioMasterProcessEvents answer 1 or 0
  // Off: the callback answers but records nothing (benchmarks, long runs).
  void SetRecording(bool on);
  static constexpr intptr_t kHostVstVersion = 2400;  // audioMasterVersion

  // ---- What the plug-in told the host ----
  std::vector<HostCall> Calls() const;
  int CountCalls(int32_t opcode) const;
  std::vector<intptr_t> TimeRequestMasks() const;
  std::vector<AutomationCall> Automation() const;
  std::vector<EditNotice> EditNotices() const;
  std::vector<SentEvent> SentEvents() const;
  int DisplayUpdates() const { return CountCalls(audioMasterUpdateDisplay); }
  void ClearRecords();

private:
  static intptr_t HostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
  intptr_t Answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
  std::string TextQuery(int32_t opcode, int32_t index, int bufferSize, intptr_t* result = nullptr);

  void* mModule = nullptr;
  AEffect* mEffect = nullptr;
  std::string mError;
  bool mTextOverrun = false;

  mutable std::mutex mLock;  // guards everything below
  bool mHasTime = true;
  bool mTimeMaskAware = true;
  VstTimeInfo mTime;
  VstTimeInfo mTimeAnswer;  // the record handed out; stays valid until the next query
  std::string mProduct;
  intptr_t mVendorVersion = 0;
  intptr_t mProcessLevel = kVstProcessLevelRealtime;
  bool mAcceptEvents = true;
  bool mRecording = true;
  std::vector<HostCall> mCalls;
  std::vector<intptr_t> mTimeMasks;
  std::vector<AutomationCall> mAutomation;
  std::vector<EditNotice> mEdits;
  std::vector<SentEvent> mSent;
};

}  // namespace qvtest
