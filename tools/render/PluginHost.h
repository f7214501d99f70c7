#pragma once
// One VST 2 plug-in instance loaded into the renderer: the shared host library
// (module, entry point, dispatcher, process calls, event lists) with the
// renderer's answers to the plug-in (identity, the transport it reads, an offline
// process level). Every call into the plug-in goes through here, with the
// answers checked: the renderer must survive a plug-in that returns null, odd
// counts or unterminated texts.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/vst2/host/Vst2Host.h"
#include "tools/render/MidiInput.h"

namespace qvrender
{

class Transport;

// Bounds on what a sane effect record reports; beyond them the record is
// treated as damaged rather than trusted with allocations.
constexpr int kMaxPluginChannels = 1024;
constexpr int kMaxPluginParams = 100000;
constexpr int kMaxPluginPrograms = 100000;

class PluginHost : public qvhost::Vst2Host
{
public:
  PluginHost();
  ~PluginHost() override;

  // dlopen + VSTPluginMain (or main), and a record whose counts are believable.
  // On failure: false and a one-line reason.
  bool Load(const std::string& path, std::string* error);
  // effOpen, preceded by the sample rate and block size so a plug-in that
  // reads them while opening sees the render's values; both are sent again
  // after opening for plug-ins that only take them from then on.
  void Open(double sampleRate, int blockSize);
  // effMainsChanged(0) if running, effClose. The module stays mapped (see
  // Vst2Host::KeepModuleLoaded). Safe to call twice.
  void Close();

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

  // The parameter callbacks, for an index among the plug-in's parameters only.
  float GetParameter(int index);
  void SetParameter(int index, float value);
  // effString2Parameter; true when the plug-in took the text.
  bool String2Parameter(int index, const std::string& text);
  intptr_t CanDo(const char* what);

  // effSetChunk (program or bank): true when the plug-in took a chunk that is not
  // empty. Reading one is Vst2Host::GetChunk.
  bool SetChunk(bool program, const std::vector<uint8_t>& bytes);

  // Runs the plug-in mono-in/mono-out through effSetSpeakerArrangement.
  void SetMonoArrangement();

  void Resume();   // effMainsChanged(1), effStartProcess
  void Suspend();  // effStopProcess, effMainsChanged(0)

  // Hands one block's events to the plug-in (deltaFrames relative to the block).
  void SendBlockMidi(const TimedMidiEvent* events, int count, int64_t blockStart);

  // The transport the plug-in sees through audioMasterGetTime (may be null: no time info).
  void SetTransport(Transport* transport) { mTransport = transport; }
  double SampleRate() const { return mSampleRate; }
  int BlockSize() const { return mBlockSize; }

  // Counters of what the plug-in asked, for tests and diagnostics.
  int TimeQueries() const { return mTimeQueries; }
  int AutomationNotices() const { return mAutomationNotices; }

protected:
  intptr_t OnPluginCall(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;

private:
  std::string ReadText(int32_t opcode, int32_t index, size_t bound);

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
};

// The four characters of a unique ID ("Rizi"), with unprintable bytes as '.'.
std::string FourCharCode(int32_t id);

}  // namespace qvrender
