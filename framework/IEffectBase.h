#pragma once
// The host-independent base of every plug-in instance: identity, channel
// configuration, the buffers through which host audio reaches the render loop,
// parameters, presets and persisted state, the attached editor, and the instance
// mutex that serialises every entry from the host and the editor.
//
// A host binding derives from it and implements the host-facing slots (the pure
// virtual ones); the plug-in derives from the binding and overrides the render
// loop and the notifications it cares about. The render loop always works in
// double precision on one pointer array per direction; the process frame
// (ProcessBlock, the one every binding calls for a host's process call) turns
// whatever the host hands over (32 or 64-bit buffers, connected or unconnected
// channels) into those arrays and back.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/ByteChunk.h"
#include "framework/HostContract.h"
#include "framework/Hosts.h"
#include "framework/IFxFileCodec.h"
#include "framework/IMidiMsg.h"
#include "framework/IParam.h"
#include "framework/IPreset.h"
#include "framework/IPresetBank.h"
#include "framework/IProcessFrame.h"
#include "framework/ITimeInfo.h"

class IGraphics;

constexpr int kMaxEffectNameLen = 128;  // effect, product and manufacturer names, terminator included

// What a 32-bit process call does with the host's output buffers.
enum class EProcessOutput
{
  kReplacing,    // overwrites them
  kAccumulating  // adds to what they hold (the old accumulating call)
};

class IEffectBase
{
public:
  using ChannelIO = IProcessFrame::ChannelIO;
  using InChannel = IProcessFrame::InChannel;
  using OutChannel = IProcessFrame::OutChannel;

  // channelIOStr: legal configurations "nIn-nOut" separated by spaces; the channel
  // counts are the largest nIn and nOut. vendorVersion is packed (0x10001 = 1.0.1).
  IEffectBase(int nParams, const char* channelIOStr, int nPresets, const char* effectName, const char* productName,
              const char* mfrName, int vendorVersion, int uniqueID, int mfrID, int latency, bool plugDoesMidi,
              bool plugDoesChunks, bool plugIsInst, EAPI plugAPI);
  // Deletes the editor, then parameters, presets, channels and labels.
  virtual ~IEffectBase();

  IEffectBase(const IEffectBase&) = delete;
  IEffectBase& operator=(const IEffectBase&) = delete;

  // ---- Virtual slots, in their fixed order ---------------------------------------
  // Plug-in notifications; the base versions of Reset, OnParamChange and OnActivate
  // only take and release the (recursive) instance mutex.
  virtual void Reset();
  virtual void OnParamChange(int paramIdx);
  // Base: pass-through (output i = input i, remaining outputs silent).
  virtual void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames);
  virtual void ProcessSingleReplacing(float** inputs, float** outputs, int nFrames);
  virtual void OnGUIOpen() {}
  virtual void OnGUIClose() {}
  virtual void OnIdle() {}
  virtual void OnActivate(bool active);
  // Base: MIDI through (forwards to SendMidiMsg).
  virtual void ProcessMidiMsg(IMidiMsg* pMsg);
  virtual void ProcessSysEx(ISysEx* pSysEx);
  // Base: writes "" into buf (when given) and returns false.
  virtual bool MidiNoteName(int noteNumber, char* buf);
  // State: by default the real values of all parameters.
  virtual bool SerializeState(ByteChunk* pChunk);
  virtual int UnserializeState(ByteChunk* pChunk, int startPos);
  // True when every parameter, as a 32-bit float, is within 1e-5 of the float of
  // the double stored at byte startPos + 8 * i of data. data must hold
  // startPos + 8 * NParams() bytes.
  virtual bool CompareState(const unsigned char* data, int startPos);
  virtual void OnWindowResize() {}
  virtual bool HostRequestingAboutBox() { return false; }
  virtual void OnHostIdentified() {}
  virtual void PopupHostContextMenuForParam(int paramIdx, int x, int y);
  // An editor control moved: stores the value, tells the host, notifies the plug-in.
  virtual void SetParameterFromGUI(int paramIdx, double normalizedValue);
  // Host-facing slots, implemented by the binding.
  virtual void BeginInformHostOfParamChange(int paramIdx) = 0;
  virtual void InformHostOfParamChange(int paramIdx, double normalizedValue) = 0;
  virtual void EndInformHostOfParamChange(int paramIdx) = 0;
  virtual void InformHostOfProgramChange() = 0;
  virtual bool IsRenderingOffline() { return false; }
  virtual int GetSamplePos() = 0;
  virtual double GetTempo() = 0;
  virtual void GetTimeSig(int* pNum, int* pDenom) = 0;
  virtual void GetTime(ITimeInfo* pTimeInfo) = 0;
  virtual EHost GetHost() { return mHost; }
  virtual EAPI GetAPI() { return mAPI; }
  virtual void ResizeGraphics(int w, int h) = 0;
  virtual void HostSpecificInit() {}
  // Takes ownership of the editor: pushes every parameter's normalised value into
  // it, lets it prepare drawing and stores it. Null does nothing. An editor that is
  // already attached is replaced (and deleted).
  virtual void AttachGraphics(IGraphics* pGraphics);
  virtual void SetLatency(int samples);
  virtual bool SendMidiMsg(IMidiMsg* pMsg) = 0;
  virtual bool SendSysEx(ISysEx* pSysEx);
  // Shows every parameter's real value in the editor; nothing without an editor.
  virtual void RedrawParamControls();
  virtual void DirtyPTCompareState() {}
  virtual void PresetsChangedByHost() {}
  // Sizes every scratch buffer to blockSize samples and zeroes them (nothing when the
  // size is unchanged). A negative size counts as 0.
  virtual void SetBlockSize(int blockSize);

  // ---- Identity --------------------------------------------------------------------
  const char* GetEffectName() const { return mEffectName; }
  const char* GetProductName() const { return mProductName; }
  const char* GetMfrName() const { return mMfrName; }
  int GetUniqueID() const { return mUniqueID; }
  int GetMfrID() const { return mMfrID; }
  bool DoesMIDI() const { return mDoesMIDI; }
  bool DoesChunks() const { return mDoesChunks; }
  bool IsInst() const { return mIsInst; }
  int GetLatency() const { return mLatency; }
  int GetTailSize() const { return mTailSize; }

  // ---- Host, versions, API ---------------------------------------------------------
  // Identifies the host from its product name and stores its packed version.
  void SetHost(const char* name, int version);
  // Identifies the host first (GetHost), then the host's version, decimal or packed.
  int GetHostVersion(bool decimal);
  // str holds at least kMaxVersionStrLen characters.
  void GetHostVersionStr(char* str);
  int GetEffectVersion(bool decimal) const;
  void GetEffectVersionStr(char* str) const;
  const char* GetAPIString() const;
  const char* GetArchString() const;

  // ---- Channels --------------------------------------------------------------------
  int NInChannels() const { return mFrame.NInChannels(); }
  int NOutChannels() const { return mFrame.NOutChannels(); }
  int NChannelIO() const { return mFrame.NChannelIO(); }
  // A negative argument matches any count: LegalIO(1, -1) asks for mono input.
  bool LegalIO(int nIn, int nOut);
  // Inputs from index 2 on are disconnected, outputs from index 2 on connected.
  void LimitToStereoIO();
  // The range idx .. min(idx + n, count) - 1. A disconnected input reads its scratch
  // buffer, cleared so no earlier block's audio shows through; a disconnected
  // output is written to its scratch buffer and never reaches the host.
  void SetInputChannelConnections(int idx, int n, bool connected);
  void SetOutputChannelConnections(int idx, int n, bool connected);
  bool IsInChannelConnected(int chIdx) const;
  bool IsOutChannelConnected(int chIdx) const;
  void SetInputLabel(int idx, const char* label);
  void SetOutputLabel(int idx, const char* label);
  const char* GetInputLabel(int idx) const;  // "" outside the channels
  const char* GetOutputLabel(int idx) const;
  // Buses 0 and 1 only; an existing label is replaced.
  void SetInputBusLabel(int idx, const char* label);
  void SetOutputBusLabel(int idx, const char* label);
  const char* GetInputBusLabel(int idx) const;  // "" when not set
  const char* GetOutputBusLabel(int idx) const;

  // ---- Process frame ---------------------------------------------------------------
  // One process call of a host, as every binding makes it: holds the instance
  // mutex for the whole call; attaches the host's buffers to all channels; runs
  // the render loop with denormals flushed (FTZ and DAZ, the host's floating-point
  // mode restored afterwards) and, in builds with host checks, with allocation
  // trapped and the host's threading contract checked; then hands 32-bit output
  // back to the host. A negative frame count is an empty block (the render loop
  // still runs, touching no sample). No exception leaves it.
  template <typename T, EProcessOutput kOutput = EProcessOutput::kReplacing>
  void ProcessBlock(T** inputs, T** outputs, int nFrames) noexcept;

  // The steps of that call, for a binding or a test that drives them one by one.
  // Channel range idx .. min(idx + n, count) - 1; one host pointer is consumed per
  // connected channel, in channel order. A host that hands over more frames than
  // the last block size grows the scratch buffers first (the output is what it
  // would have been had the host announced the larger size); a null host pointer
  // counts as silence on input and as a discarded output.
  void AttachInputBuffers(int idx, int n, double** ppData, int nFrames);
  void AttachInputBuffers(int idx, int n, float** ppData, int nFrames);
  void AttachOutputBuffers(int idx, int n, double** ppData);
  void AttachOutputBuffers(int idx, int n, float** ppData);
  // The render loop on the attached buffers and the conversion back, as in
  // ProcessBlock but without lock or attachment. The leading argument only
  // selects the host's sample type.
  void ProcessBuffers(double, int nFrames);
  void ProcessBuffers(float, int nFrames);
  // As ProcessBuffers(float, ...), adding to what the host's output buffers hold.
  void ProcessBuffersAccumulating(float, int nFrames);
  void PassThroughBuffers(double, int nFrames);
  void PassThroughBuffers(float, int nFrames);
  void ZeroScratchBuffers();
  // The arrays handed to the render loop (one entry per channel).
  double** GetInData() { return mFrame.InData(); }
  double** GetOutData() { return mFrame.OutData(); }

  // ---- Rate and size ---------------------------------------------------------------
  void SetSampleRate(double sampleRate) { mSampleRate = sampleRate; }
  double GetSampleRate() const { return mSampleRate; }
  int GetBlockSize() const { return mFrame.GetBlockSize(); }
  // sampleRate * 60 / tempo, or 0 when the host's tempo is not positive.
  double GetSamplesPerBeat();

  // ---- MIDI ------------------------------------------------------------------------
  // Sends every message in order, also after a failure; true when all succeeded.
  bool SendMidiMsgs(std::vector<IMidiMsg>* pMsgs);

  // ---- Parameters ------------------------------------------------------------------
  int NParams() const { return static_cast<int>(mParams.size()); }
  // Null for an index outside the parameters.
  IParam* GetParam(int idx);
  const IParam* GetParam(int idx) const;
  // OnParamChange for every parameter in index order; takes no lock itself.
  void OnParamReset();
  // Tells the host every parameter's normalised value, under the instance mutex.
  void DirtyParameters();

  // ---- Presets ---------------------------------------------------------------------
  // The Make* calls fill the first preset that holds no state yet, and do nothing
  // when there is none. MakePreset takes NParams() values, each an int for bool, int
  // and enum parameters and a double otherwise.
  void MakePreset(const char* name, ...);
  // nParamsNamed pairs (parameter index, value typed as for MakePreset); parameters
  // not named keep their current value. An index outside the parameters ends the
  // list (its value's type is unknown, so nothing after it can be read).
  void MakePresetFromNamedParams(const char* name, int nParamsNamed, ...);
  void MakePresetFromChunk(const char* name, ByteChunk* pChunk);
  // Decodes the Base64 blob into exactly sizeOfChunk bytes (zero-padded) and stores
  // them. A negative size does nothing.
  void MakePresetFromBlob(const char* name, const char* blob, int sizeOfChunk);
  // nPresets times: the next free preset gets the current state, named name or
  // "Empty" when name is null.
  void MakeDefaultPreset(const char* name, int nPresets);
  // Every free preset gets the current state under the name "Empty".
  void EnsureDefaultPreset();
  void PruneUninitializedPresets();
  int NPresets() const { return mBank.NPresets(); }
  int GetCurrentPresetIdx() const { return mBank.CurrentIdx(); }
  // Null for an index outside the presets.
  IPreset* GetPreset(int idx);
  // Applies the preset's state and makes it current. A preset without state gets the
  // current state and a "user preset N" name instead.
  bool RestorePreset(int idx);
  // The first preset with exactly this name; false for a null or empty name.
  bool RestorePreset(const char* name);
  // "" for an index outside the presets.
  const char* GetPresetName(int idx) const;
  // Stores the current state into the current preset and, when name is given and
  // not empty, renames it.
  void ModifyCurrentPreset(const char* name = nullptr);
  // "user preset N" with N one more than the number of names containing "user preset".
  static void MakeDefaultUserPresetName(const std::vector<std::unique_ptr<IPreset>>* pPresets, char* out,
                                        int outSize = kMaxPresetNameLen);

  // ---- State chunks ----------------------------------------------------------------
  bool SerializeParams(ByteChunk* pChunk);
  // Reads NParams() doubles from pos, clamping each into its range; when the data
  // ends early the first parameter without data becomes 0.0 clamped into its range
  // and the result is -1. Always ends with OnParamReset.
  int UnserializeParams(ByteChunk* pChunk, int startPos);
  // The bank body: per preset its name (PutStr), the initialised byte and, when set,
  // its stored state.
  bool SerializePresets(ByteChunk* pChunk);
  int UnserializePresets(ByteChunk* pChunk, int startPos);
  // Clears the chunk and writes the magic and the framework version.
  void InitChunkWithFrameworkVer(ByteChunk* pChunk);
  // The framework version of a chunk that starts with the header at *pPos (and *pPos
  // moves past it); 0 with *pPos unchanged when there is no header there, 0 with
  // *pPos = -1 when the version is cut off.
  int GetFrameworkVerFromChunk(ByteChunk* pChunk, int* pPos);

  // ---- Developer dumps (text files of source code; a file that cannot be created
  // is not written) ----
  void DumpPresetSrcCode(const char* path, const char** paramEnumNames);
  void DumpPresetBlob(const char* path);
  void DumpBankBlob(const char* path);

  // ---- Program and bank files (FXP, FXB; big-endian) --------------------------------
  bool SaveProgramAsFXP(const std::string* pFile);
  bool SaveBankAsFXB(const std::string* pFile);
  bool LoadProgramFromFXP(const std::string* pFile);
  bool LoadBankFromFXB(const std::string* pFile);
  // The same operations on file contents in memory (the file functions read or
  // write whole files through these).
  void MakeFXP(ByteChunk* pOut);
  void MakeFXB(ByteChunk* pOut);
  bool LoadFXP(const ByteChunk& data);
  bool LoadFXB(const ByteChunk& data);

  // ---- Editor and lock ---------------------------------------------------------------
  IGraphics* GetGUI() { return mGraphics.get(); }
  // Recursive: the owning thread may take it again.
  std::recursive_mutex& GetMutex() { return mMutex; }

protected:
  // The host as identified so far (kHostUninit before GetHost asked) and its
  // packed version, without identifying it.
  EHost KnownHost() const { return mHost; }
  int KnownHostVersion() const { return mHostVersion; }
  // The threading contract the binding's entries check (see HostContract.h).
  IHostContract& HostContract() { return mContract; }

private:
  template <typename T, EProcessOutput kOutput>
  void RenderAttachedBuffers(int nFrames);
  // Editor glue: the only code that touches the editor's type.
  void PushParamToGUI(int paramIdx, double value, bool normalized);

  std::recursive_mutex mMutex;
  IHostContract mContract;
  IProcessFrame mFrame;
  char mEffectName[kMaxEffectNameLen];
  char mProductName[kMaxEffectNameLen];
  char mMfrName[kMaxEffectNameLen];
  int mUniqueID;
  int mMfrID;
  int mVersion;
  EAPI mAPI;
  EHost mHost = kHostUninit;
  int mHostVersion = 0;
  bool mDoesChunks;
  bool mIsInst;
  bool mDoesMIDI;
  double mSampleRate = 44100.0;
  int mLatency;
  int mTailSize = 0;
  std::unique_ptr<IGraphics> mGraphics;  // reached only through its virtual operations
  std::vector<std::unique_ptr<IParam>> mParams;
  IPresetBank mBank;
  IFxFileCodec mFiles;
};
