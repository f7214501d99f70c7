#pragma once
// One VST 2 plug-in instance loaded into the renderer: the module, its effect
// record and the host side of the interface (the callback the plug-in calls,
// the transport it reads). Every call into the plug-in goes through here, with
// the answers checked: the renderer must survive a plug-in that returns null,
// odd counts or unterminated texts.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/vst2/vst2_abi.h"
#include "tools/render/MidiInput.h"

namespace qvrender
{

class Transport;

// Opcodes the renderer uses beyond those our interface header declares.
enum EHostExtraOpcodes : int32_t
{
  kEffBeginSetProgram = 67,
  kEffEndSetProgram = 68,
  kEffStartProcess = 71,
  kEffStopProcess = 72,
  kEffSetProcessPrecision = 77,
  kMasterIOChanged = 13,
  kMasterSizeWindow = 15,
  kMasterGetSampleRate = 16,
  kMasterGetBlockSize = 17,
  kMasterGetInputLatency = 18,
  kMasterGetOutputLatency = 19,
  kMasterGetAutomationState = 24,
  kMasterCanDo = 37,
  kMasterGetLanguage = 38,
};

// Bounds on what a sane effect record reports; beyond them the record is
// treated as damaged rather than trusted with allocations.
constexpr int kMaxPluginChannels = 1024;
constexpr int kMaxPluginParams = 100000;
constexpr int kMaxPluginPrograms = 100000;

class PluginHost
{
public:
  PluginHost() = default;
  ~PluginHost();
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;

  // dlopen + VSTPluginMain. On failure: false and a one-line reason.
  bool Load(const std::string& path, std::string* error);
  // effOpen, preceded by the sample rate and block size so a plug-in that
  // reads them while opening sees the render's values; both are sent again
  // after opening for plug-ins that only take them from then on.
  void Open(double sampleRate, int blockSize);
  // effMainsChanged(0) if running, effClose, dlclose. Safe to call twice.
  void Close();

  bool IsLoaded() const { return mEffect != nullptr; }
  const std::string& Path() const { return mPath; }
  AEffect* Effect() const { return mEffect; }

  // The record's fields, as validated at load time.
  int NumInputs() const { return mEffect ? mEffect->numInputs : 0; }
  int NumOutputs() const { return mEffect ? mEffect->numOutputs : 0; }
  int NumParams() const { return mEffect ? mEffect->numParams : 0; }
  int NumPrograms() const { return mEffect ? mEffect->numPrograms : 0; }
  int Flags() const { return mEffect ? mEffect->flags : 0; }
  bool HasFlag(int32_t flag) const { return (Flags() & flag) != 0; }
  int32_t UniqueID() const { return mEffect ? mEffect->uniqueID : 0; }
  int32_t Version() const { return mEffect ? mEffect->version : 0; }
  int InitialDelay() const { return mEffect ? mEffect->initialDelay : 0; }

  intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);

  // Texts the plug-in writes into a buffer, cut at the bound and always terminated.
  std::string EffectName();
  std::string VendorString();
  std::string ProductString();
  std::string ParamName(int index);
  std::string ParamLabel(int index);
  std::string ParamDisplay(int index);
  // effGetProgramNameIndexed, or (for plug-ins that do not answer it) the name
  // of the current program when index is the current one; "" otherwise.
  std::string ProgramNameIndexed(int index);
  std::string CurrentProgramName();
  int CurrentProgram();
  void SetProgram(int index);
  void SetProgramName(const std::string& name);

  float GetParameter(int index);
  void SetParameter(int index, float value);
  // effString2Parameter; true when the plug-in took the text.
  bool String2Parameter(int index, const std::string& text);
  intptr_t CanDo(const char* what);

  // effGetChunk / effSetChunk: program (true) or bank (false).
  bool GetChunk(bool program, std::vector<uint8_t>* bytes);
  bool SetChunk(bool program, const std::vector<uint8_t>& bytes);

  // Runs the plug-in mono-in/mono-out through effSetSpeakerArrangement.
  void SetMonoArrangement();

  void Resume();   // effMainsChanged(1), effStartProcess
  void Suspend();  // effStopProcess, effMainsChanged(0)

  // Hands one block's events to the plug-in (deltaFrames relative to the block).
  void SendMidi(const TimedMidiEvent* events, int count, int64_t blockStart);

  // The transport the plug-in sees through audioMasterGetTime (may be null: no time info).
  void SetTransport(Transport* transport) { mTransport = transport; }
  double SampleRate() const { return mSampleRate; }
  int BlockSize() const { return mBlockSize; }

  // Counters of what the plug-in asked, for tests and diagnostics.
  int TimeQueries() const { return mTimeQueries; }
  int AutomationNotices() const { return mAutomationNotices; }

private:
  static intptr_t HostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
  intptr_t OnHostCall(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
  std::string ReadText(int32_t opcode, int32_t index, size_t bound);

  void* mModule = nullptr;
  AEffect* mEffect = nullptr;
  std::string mPath;
  Transport* mTransport = nullptr;
  double mSampleRate = 44100.0;
  int mBlockSize = 512;
  bool mRunning = false;
  int mTimeQueries = 0;
  int mAutomationNotices = 0;

  // One block's MIDI, kept between calls: the plug-in may hold the pointers
  // until the next process call returns.
  std::vector<VstMidiEvent> mMidiEvents;
  std::vector<VstEvent*> mEventPtrs;
  std::vector<intptr_t> mEventList;
};

// The four characters of a unique ID ("Rizi"), with unprintable bytes as '.'.
std::string FourCharCode(int32_t id);

}  // namespace qvrender
