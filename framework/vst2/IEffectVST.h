#pragma once
// The VST 2 binding: the plug-in base as a VST 2 effect. It owns the effect
// record the host drives, answers the host's dispatcher requests, runs the three
// processing callbacks and get/set parameter, and implements the base's
// host-facing operations (automation and edit notices, time and transport
// queries, host identification, MIDI and SysEx out) through the host callback.
//
// Every entry from the host (dispatcher, processing, get/set parameter) holds the
// instance mutex for its whole duration, with two exceptions: close releases it
// before the instance is deleted, and the editor's opening and closing run with
// it let go (a window backend's own thread may be waiting for it, and opening or
// closing waits for that thread). No exception leaves an entry point: a request that fails answers
// its failure value (0) and leaves the instance usable.
//
// The processing callbacks are the base's process frame (IEffectBase::
// ProcessBlock): denormals are flushed (FTZ and DAZ) while the render loop runs
// and the host's floating-point state is restored afterwards, so a plug-in's
// render loop needs no guard of its own. The host's 32-bit input reaches the
// render loop exactly (every float is a normal double); 32-bit output is never
// subnormal; 64-bit output is the render loop's, untouched.
//
// In builds with host checks, every entry also checks the host's side of the
// threading contract (framework/HostContract.h), and a call on a closed instance
// is reported instead of reaching freed memory.
//
// Texts written into host buffers are always cut to these sizes, NUL included,
// whatever the source holds (hosts pass buffers at least this large):
//   program names (effGetProgramName, effGetProgramNameIndexed)   24 bytes
//   parameter name, label and display (6, 7, 8; vendor 50/7)       32 bytes
//   effect name (45)                                               32 bytes
//   vendor and product strings (47, 48)                            64 bytes
//   pin labels (33, 34: the record's label field)                  64 bytes
//   MIDI key names (66: the record's keyName field)                64 bytes
// The interface's nominal 8 bytes for parameter texts would cut almost every
// name; 32 is the smallest buffer a known Linux host passes.

#include <cstdint>
#include <mutex>

#include "framework/ByteChunk.h"
#include "framework/IEffectBase.h"
#include "framework/vst2/vst2_abi.h"

constexpr int kVSTProgramNameBytes = kVstMaxProgNameLen;  // 24
constexpr int kVSTParamTextBytes = 32;
constexpr int kVSTEffectNameBytes = kVstMaxEffectNameLen;     // 32
constexpr int kVSTVendorStringBytes = kVstMaxVendorStrLen;    // 64
constexpr int kVSTProductStringBytes = kVstMaxProductStrLen;  // 64
constexpr int kVSTPinLabelBytes = kVstMaxLabelLen;            // 64
constexpr int kVSTKeyNameBytes = kVstMaxNameLen;              // 64
// The buffer handed to the host for its product string.
constexpr int kVSTHostProductBytes = 256;
// Largest block size the host may announce (effSetBlockSize); larger requests are
// refused rather than letting a damaged value allocate gigabytes.
constexpr int kVSTMaxBlockSize = 1 << 20;
// Largest state chunk the host may hand over (effSetChunk). A bank of this
// framework's parameter states is kilobytes; a larger size is a damaged value,
// refused before the host's buffer is read.
constexpr intptr_t kVSTMaxChunkBytes = intptr_t(64) << 20;

// What the entry point hands to a new instance.
struct IInstanceInfo
{
  audioMasterCallback mVSTHostCallback = nullptr;
};

class IEffectVST : public IEffectBase
{
public:
  // Everything but the instance info and plugScChans goes to the base (API VST 2).
  IEffectVST(IInstanceInfo instanceInfo, int nParams, const char* channelIOStr, int nPresets, const char* effectName,
             const char* productName, const char* mfrName, int vendorVersion, int uniqueID, int mfrID, int latency,
             bool plugDoesMidi, bool plugDoesChunks, bool plugIsInst, int plugScChans);
  ~IEffectVST() override;

  // ---- Host-facing operations of the base ----------------------------------------
  void BeginInformHostOfParamChange(int paramIdx) override;
  void InformHostOfParamChange(int paramIdx, double normalizedValue) override;
  void EndInformHostOfParamChange(int paramIdx) override;
  void InformHostOfProgramChange() override;
  // True only while the host renders offline (process level 4).
  bool IsRenderingOffline() override;
  // The host's sample position rounded to an integer (saturated), 0 without one.
  int GetSamplePos() override;
  // The host's tempo when it reports a valid one, else 0.0.
  double GetTempo() override;
  // Both 0 unless the host reports a valid time signature.
  void GetTimeSig(int* pNum, int* pDenom) override;
  // One host query; fields the host does not report keep their values.
  void GetTime(ITimeInfo* pTimeInfo) override;
  // Identifies the host from its product string and version on first use.
  EHost GetHost() override;
  void ResizeGraphics(int w, int h) override;
  // Once per instance, from effOpen.
  void HostSpecificInit() override;
  void AttachGraphics(IGraphics* pGraphics) override;
  void SetLatency(int samples) override;
  bool SendMidiMsg(IMidiMsg* pMsg) override;
  bool SendSysEx(ISysEx* pSysEx) override;

  // One event to the host as a one-event list; true when the host accepted it.
  bool SendVSTEvent(VstEvent* pEvent);
  audioMasterCallback GetHostCallback() const { return mHostCallback; }
  AEffect* GetAEffect() { return &mAEffect; }
  // Bit 1: the host asked "hasVendorExtensions"; bit 2: "hasVendorViewAsConfig".
  int GetHostExtensions() const { return mHostExtensions; }

  // ---- Entries of the effect record ------------------------------------------------
  static intptr_t VSTDispatcher(AEffect* pEffect, int32_t opCode, int32_t idx, intptr_t value, void* ptr, float opt);
  // The accumulating call (deprecated by the interface, still made by old hosts).
  static void VSTProcess(AEffect* pEffect, float** inputs, float** outputs, int32_t nFrames);
  static void VSTProcessReplacing(AEffect* pEffect, float** inputs, float** outputs, int32_t nFrames);
  static void VSTProcessDoubleReplacing(AEffect* pEffect, double** inputs, double** outputs, int32_t nFrames);
  static float VSTGetParameter(AEffect* pEffect, int32_t idx);
  static void VSTSetParameter(AEffect* pEffect, int32_t idx, float value);

  // nchan below 3 gives nchan - 1 (empty, mono, stereo); more is user-defined.
  static int VSTSpkrArrType(int nchan);

private:
  // The instance behind a record the host hands over, or null (no record, or a
  // record without instance). A record the host has closed is reported in builds
  // with host checks, before anything of it is read.
  static IEffectVST* FromRecord(AEffect* pEffect);
  // One process call through the base's frame, after telling the host (again)
  // that MIDI is wanted.
  template <typename T, EProcessOutput kOutput>
  static void VSTProcessBlock(AEffect* pEffect, T** inputs, T** outputs, int32_t nFrames);
  // effClose: the mutex lives in the instance, so it is released before the
  // instance is deleted.
  void CloseFromHost();
  // One request, with the instance mutex held.
  intptr_t Dispatch(int32_t opCode, int32_t idx, intptr_t value, void* ptr, float opt);
  intptr_t GetChunk(int32_t idx, void* ptr);
  intptr_t SetChunk(int32_t idx, intptr_t size, void* ptr);
  intptr_t ProcessEvents(void* ptr);
  intptr_t String2Parameter(int32_t idx, void* ptr);
  intptr_t GetPinProperties(int32_t idx, void* ptr, bool input);
  intptr_t SetSpeakerArrangement(intptr_t value, void* ptr);
  intptr_t VendorSpecific(int32_t idx, intptr_t value, void* ptr, float opt);
  intptr_t CanDo(const char* text);
  // effEditOpen and effEditClose; they let the instance mutex go around the
  // window's opening and closing.
  intptr_t EditWindow(int32_t opCode, void* ptr, std::unique_lock<std::recursive_mutex>* pLock);

  intptr_t CallHost(int32_t opcode, int32_t idx = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);
  // A time record, or null: the host's answer to audioMasterGetTime with the mask.
  const VstTimeInfo* HostTime(int32_t mask);
  void InitSpeakerArrangement(VstSpeakerArrangement* pArr, int nChannels);

  // Editor glue: the only code of the binding that touches the editor's type.
  bool GUIOpenWindow(void* pParent);
  void GUICloseWindow();
  // The host's idle request reached the plug-in (the editor's timer stands in
  // for it while a host sends none).
  void GUIHostIdle();
  void GUISetParameterFromPlug(int paramIdx, double value, bool normalized);
  void GUIEditRect();

  ERect mEditRect;
  audioMasterCallback mHostCallback;
  VstSpeakerArrangement mInputSpkrArr;
  VstSpeakerArrangement mOutputSpkrArr;
  bool mHostSpecificInitDone = false;
  int mHostExtensions = 0;
  ByteChunk mProgramState;  // program chunk exchanged with the host
  ByteChunk mBankState;     // bank chunk exchanged with the host
  AEffect mAEffect;
};

// Defined once by every plug-in module: constructs the module's plug-in for the
// host callback in instanceInfo. The entry point calls it under the process-wide
// creation mutex, then fills the presets the plug-in left free ("Empty"), recalls
// preset 0 so the program the host shows is the one heard, and returns the
// instance's effect record. Return null when the instance cannot be made.
IEffectVST* CreatePluginInstance(IInstanceInfo instanceInfo);
