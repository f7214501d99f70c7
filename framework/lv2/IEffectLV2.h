#pragma once
// The LV2 binding: the plug-in base as an LV2 plug-in. It connects the ports
// (one control input per parameter, stereo audio in and out, an atom input for
// MIDI and the host's transport; framework/lv2/LV2Ports.h), runs the base's
// render loop from the host's run calls, and saves and restores the plug-in's
// program chunk through the state extension. It implements the base's
// host-facing operations from what LV2 hosts provide: the transport from
// time:Position (LV2Transport), the rest as the format allows (see below).
//
// Parameters. The host owns the control ports; at the start of each run every
// port whose value has changed since the last run reaches the plug-in through
// the same path as host automation under VST 2 (the parameter's value, then
// OnParamChange), in parameter order, clamped to the parameter's range and, for
// the stepped kinds, rounded to the step as a normalised value is. Ports carry
// 32-bit floats, parameters doubles: a port that holds exactly the float of
// the parameter's value leaves the parameter alone, so defaults, presets and
// restored states keep their exact values as long as the host does not move
// the port.
//
// Transport. Events in the atom sequence are taken in order; a time:Position
// inside the block splits the block there, so the render loop, which reads the
// host's position once at the start of each call, starts afresh at that frame.
// MIDI events reach ProcessMidiMsg with their offset in the part of the block
// they fall into.
//
// Every entry from the host holds the instance mutex for its whole duration, as
// under VST 2; no exception leaves an entry point. Each part of a run is the
// base's process frame (IEffectBase::ProcessBlock): denormals are flushed while
// the render loop runs and the host's floating-point state is restored after;
// in builds with host checks the entries check the host's threading contract
// and the render loop traps allocation.
//
// The editor's host. Only a plug-in UI can change the host's control ports:
// the X11 UI (framework/lv2/LV2UI.h) shows the instance's editor, and while it
// is attached the editor's gestures and the values it sets are kept here, per
// parameter, until the UI's next idle call hands them to the host (touch and
// the write function, on the host's UI thread). The host then moves the port,
// and the run that sees it finds the parameter already there. A port that
// passes through values the editor wrote earlier, while the host catches up
// with a drag, leaves the parameter alone; any other value is the host's own
// (automation, its generic controls) and reaches the parameter.
//
// What LV2 has no counterpart for: the host cannot be identified (it is
// "unknown"), there is no MIDI output port, changes the plug-in makes itself
// reach the host only through an open UI, and program changes are the host's
// business (presets are applied through the ports and the state).

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include "framework/ByteChunk.h"
#include "framework/IEffectBase.h"
#include "framework/lv2/LV2Ports.h"
#include "framework/lv2/LV2Transport.h"

// Largest state chunk taken from a host's restore; a parameter state is
// kilobytes, so anything larger is a damaged value.
constexpr uint32_t kLV2MaxChunkBytes = uint32_t(64) << 20;
// Block size assumed until the host tells its own through the options feature.
constexpr int kLV2DefaultBlockSize = 1024;
// Largest block size taken from the host's options.
constexpr int kLV2MaxBlockSize = 1 << 20;

// How many values the editor wrote to a port are remembered while the host
// catches up with them (a drag writes one per UI idle call).
constexpr int kLV2UIEchoDepth = 16;

class IEffectLV2;

// What an attached UI holds of its instance: the instance, until the instance
// goes (a host must close the UI first; one that does not finds the UI inert
// instead of an instance freed under it). mMutex is held around every use of
// mPlug, and taken before the instance mutex, never after it.
struct LV2UILink
{
  std::mutex mMutex;
  IEffectLV2* mPlug = nullptr;
};

// One change the UI passes on to the host.
struct LV2UIChange
{
  enum EKind : uint8_t
  {
    kGrab,    // a gesture on the port begins (ui:touch)
    kValue,   // the port's new value
    kRelease  // the gesture ends
  };
  EKind mKind;
  uint32_t mPort;
  float mValue;
};

// What the entry point hands to a new instance. A null feature list (the Turtle
// generator makes instances so) gives an instance that can describe itself but
// not talk to a host.
struct IInstanceInfo
{
  double mSampleRate = 44100.0;
  const char* mPluginURI = nullptr;
  const LV2_Feature* const* mFeatures = nullptr;
};

class IEffectLV2 : public IEffectBase
{
public:
  // Everything but the instance info and plugScChans goes to the base.
  IEffectLV2(IInstanceInfo instanceInfo, int nParams, const char* channelIOStr, int nPresets, const char* effectName,
             const char* productName, const char* mfrName, int vendorVersion, int uniqueID, int mfrID, int latency,
             bool plugDoesMidi, bool plugDoesChunks, bool plugIsInst, int plugScChans);
  ~IEffectLV2() override;

  // ---- Host-facing operations of the base ----------------------------------------
  // Kept for the attached UI (nothing without one). A program change is a new
  // value of every parameter.
  void BeginInformHostOfParamChange(int paramIdx) override;
  void InformHostOfParamChange(int paramIdx, double normalizedValue) override;
  void EndInformHostOfParamChange(int paramIdx) override;
  void InformHostOfProgramChange() override;
  int GetSamplePos() override;
  double GetTempo() override;
  void GetTimeSig(int* pNum, int* pDenom) override;
  void GetTime(ITimeInfo* pTimeInfo) override;
  // LV2 hosts do not name themselves: the host is unknown from the start.
  EHost GetHost() override;
  void ResizeGraphics(int, int) override {}
  // Once per instance, when the instance is made (LV2's counterpart of effOpen).
  void HostSpecificInit() override;
  bool SendMidiMsg(IMidiMsg*) override { return false; }

  const LV2PortLayout& Ports() const { return mPorts; }
  // Whether the host maps URIs (urid:map). A host that does not (a plain file
  // processor) gets the audio and the control ports only: the atom port is not
  // read and the state cannot be saved or restored.
  bool HasURIDMap() const { return mMap != nullptr; }

  // ---- The host's calls (the descriptor's functions forward here) ------------------
  // After the plug-in's constructor: identifies the host, sets the rate and the
  // block size and passes every parameter through OnParamChange.
  void Open();
  // The host's cleanup: deletes the instance (after the host-contract checks).
  void CloseFromHost();
  void ConnectPort(uint32_t port, void* data);
  void Activate();
  void Deactivate();
  void Run(uint32_t nFrames);
  LV2_State_Status SaveState(LV2_State_Store_Function store, LV2_State_Handle handle);
  LV2_State_Status RestoreState(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

  // ---- The UI's calls (framework/lv2/LV2UI.h) -----------------------------------------
  // Attaches the UI that shows the editor: null when the instance has no editor
  // or another UI shows it already. Changes from before are dropped.
  std::shared_ptr<LV2UILink> AttachUI();
  // The UI is gone (its link is let go); safe without one.
  void DetachUI();
  // Appends the changes kept since the last call to *pOut, per parameter in
  // order: grab, value (the parameter's value now, in the port's units),
  // release. Allocates only when *pOut has less room than three changes per
  // parameter.
  void TakeUIChanges(std::vector<LV2UIChange>* pOut);

  // The program chunk the state extension stores: framework header and state.
  bool GetProgramChunk(ByteChunk* pChunk);
  // Reads a program chunk as the VST 2 binding reads one from effSetChunk, and
  // stores it into the current preset. A chunk that fails to read leaves the
  // parameters as they were.
  bool SetProgramChunk(const void* data, uint32_t size);

private:
  struct URIDs
  {
    LV2_URID atomBlank = 0, atomObject = 0, atomSequence = 0, atomChunk = 0, atomFrameTime = 0;
    LV2_URID atomFloat = 0, atomDouble = 0, atomInt = 0, atomLong = 0;
    LV2_URID midiEvent = 0;
    LV2_URID timePosition = 0, timeBar = 0, timeBarBeat = 0, timeBeat = 0, timeBeatsPerBar = 0, timeBeatUnit = 0,
             timeBeatsPerMinute = 0, timeSpeed = 0, timeFrame = 0;
    LV2_URID programChunk = 0;
    LV2_URID maxBlockLength = 0, nominalBlockLength = 0;
  };

  void MapURIs(const char* pluginURI);
  void ReadOptions(const LV2_Feature* const* features);
  // Every control port that moved reaches its parameter.
  void ApplyControlPorts();
  // Whether v is a value the editor wrote to the port that the host is passing
  // through; forgets it and every older one.
  bool TakeUIEcho(int paramIdx, float v);
  void KeepUIChange(int paramIdx, uint8_t flag);
  // Editor glue (LV2UI.cpp): closes the editor's window, with the mutex let go.
  void CloseEditorWindow();
  void ApplyControl(int paramIdx, float portValue);
  // After the parameters changed by other means (state, presets): the ports that
  // hold the float of a parameter's value leave it alone.
  void SyncControlShadows();
  void ReadPosition(const LV2_Atom_Object* pObj);
  bool ReadNumber(const LV2_Atom* pAtom, double* pValue) const;
  // The render loop over frames [start, start + n) of the host's buffers.
  void RenderPart(uint32_t start, uint32_t n);

  LV2PortLayout mPorts;
  LV2_URID_Map* mMap = nullptr;
  URIDs mURIDs;
  std::vector<const float*> mControlPorts;
  std::vector<float> mControlShadow;  // the port value each parameter last followed
  // The UI's side, under the instance mutex.
  std::shared_ptr<LV2UILink> mUILink;  // while a UI is attached
  std::vector<uint8_t> mUIChanges;     // per parameter: kUIGrab | kUIValue | kUIRelease
  std::vector<float> mUIEchoes;        // per parameter kLV2UIEchoDepth values, oldest first
  std::vector<uint8_t> mUIEchoCount;   // per parameter
  std::vector<const float*> mAudioInPorts;
  std::vector<float*> mAudioOutPorts;
  std::vector<float*> mInPart;  // the host's buffers at a part's first frame
  std::vector<float*> mOutPart;
  const LV2_Atom_Sequence* mEventPort = nullptr;
  LV2Transport mTransport;
  ByteChunk mStateChunk;  // what save hands to the host, what restore reads
  double mInstanceRate = 44100.0;
  int mHostBlockSize = kLV2DefaultBlockSize;
  bool mHostSpecificInitDone = false;
};

// Defined once by every plug-in module: constructs the module's plug-in. The
// entry point calls it under the process-wide creation mutex, fills the presets
// the plug-in left free ("Empty") and opens the instance. Return null when the
// instance cannot be made.
IEffectLV2* CreatePluginInstance(IInstanceInfo instanceInfo);
