#pragma once
// The integration tests' host: the shared host library (framework/vst2/host)
// with a callback that answers the queries a plug-in makes (version, time info,
// product string, vendor version, process level) from values the test sets, and
// records every notice the plug-in sends back (automation, begin/end edit,
// program-change display updates, outgoing MIDI and SysEx).
//
// Usage:
//
//   #include "tests/host/VstTestHost.h"
//
//   qvtest::VstTestHost host;
//   ASSERT_TRUE(host.Load(QV_PLUGIN_PATH)) << host.LastError();
//   host.SetProductString("REAPER");            // optional: host identity
//   host.SetVendorVersion(40512);
//   host.Start(48000.0f, 256);                   // effOpen, rate, block size, mains on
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

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "framework/vst2/host/Vst2Host.h"

namespace qvtest
{

template <typename T>
using AudioBuffers = qvhost::AudioBuffers<T>;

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

class VstTestHost : public qvhost::Vst2Host
{
public:
  VstTestHost() = default;
  ~VstTestHost() override;

  // dlopen + VSTPluginMain (or the symbol given) with this host's callback.
  // False, with LastError() set, if the module, the symbol or the record is missing.
  bool Load(const std::string& path, const char* entrySymbol = "VSTPluginMain");
  const std::string& LastError() const { return mError; }
  void* ModuleHandle() const { return Module(); }

  // Lifecycle helpers.
  intptr_t Open() { return Dispatch(effOpen); }
  intptr_t SetSampleRate(float rate) { return Dispatch(effSetSampleRate, 0, 0, nullptr, rate); }
  intptr_t SetBlockSize(int32_t frames) { return Dispatch(effSetBlockSize, 0, frames); }
  intptr_t Resume() { return Dispatch(effMainsChanged, 0, 1); }
  intptr_t Suspend() { return Dispatch(effMainsChanged, 0, 0); }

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
  using Vst2Host::SetChunk;

  // ---- What the host callback answers ----
  // audioMasterGetTime: the record, or no record at all (answer 0).
  void SetTime(const VstTimeInfo& t);
  void SetNoTime();
  // A mask-aware host leaves the validity bits (0x100-0x8000) the plug-in did not
  // ask for out of the answer's flags; transport bits are always kept. Default on.
  void SetTimeMaskAware(bool on);
  void SetProductString(const std::string& s);  // audioMasterGetProductString
  void SetVendorVersion(intptr_t v);            // audioMasterGetVendorVersion
  void SetProcessLevel(intptr_t level);         // audioMasterGetCurrentProcessLevel
  void SetAcceptEvents(bool accept);            // audioMasterProcessEvents answer 1 or 0
  // Off: the callback answers but records nothing (benchmarks, long runs).
  void SetRecording(bool on);
  // Called (outside the records' lock, before the answer) whenever the plug-in
  // makes this call to its host, on the thread that makes it: with it a test has
  // the host call back into the instance from inside one of its entries (from a
  // time query inside a process call, say). An empty hook: nothing.
  void OnHostCall(int32_t opcode, std::function<void()> hook);

  // ---- What the plug-in told the host ----
  std::vector<HostCall> Calls() const;
  int CountCalls(int32_t opcode) const;
  std::vector<intptr_t> TimeRequestMasks() const;
  std::vector<AutomationCall> Automation() const;
  std::vector<EditNotice> EditNotices() const;
  std::vector<SentEvent> SentEvents() const;
  int DisplayUpdates() const { return CountCalls(audioMasterUpdateDisplay); }
  void ClearRecords();

protected:
  intptr_t OnPluginCall(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;

private:
  intptr_t Answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
  std::string TextQuery(int32_t opcode, int32_t index, int bufferSize, intptr_t* result = nullptr);

  std::string mError;
  bool mTextOverrun = false;

  mutable std::mutex mLock;  // guards everything below, and the base's time record
  bool mTimeMaskAware = true;
  VstTimeInfo mTimeAnswer{};  // the record handed out; stays valid until the next query
  std::string mProduct;
  intptr_t mVendorVersion = 0;
  intptr_t mProcessLevel = kVstProcessLevelRealtime;
  bool mAcceptEvents = true;
  bool mRecording = true;
  std::atomic<bool> mHasHook{false};
  int32_t mHookOpcode = -1;
  std::function<void()> mHook;
  std::vector<HostCall> mCalls;
  std::vector<intptr_t> mTimeMasks;
  std::vector<AutomationCall> mAutomation;
  std::vector<EditNotice> mEdits;
  std::vector<SentEvent> mSent;
};

}  // namespace qvtest
