#pragma once
// One Quorvel instance inside this process, driven as a host drives it: created
// through its VST 2 entry point, configured, played and idled through the
// effect record, its editor opened and closed through the dispatcher. The
// editor is the headless one, so the session can also play mouse gestures on
// it, run its redraw cycle (a tick at a time) and save what it shows.
//
// The program linking this must link the plug-in itself (quorvel_inprocess),
// which brings VSTPluginMain and the bitmaps.

#include <mutex>
#include <string>
#include <vector>

#include "framework/vst2/vst2_abi.h"
#include "tools/snapshot/SnapshotOptions.h"

class IEffectBase;
class IGraphicsHeadless;

namespace snapshot
{

// What the plug-in told the host: automation, and the begin and end of an edit.
struct HostNotice
{
  enum EKind
  {
    kAutomate,
    kBeginEdit,
    kEndEdit
  };
  EKind kind;
  int index;
  float value;  // automation only
};

class EditorSession
{
public:
  static constexpr double kTempo = 120.0;

  EditorSession() = default;
  ~EditorSession();
  EditorSession(const EditorSession&) = delete;
  EditorSession& operator=(const EditorSession&) = delete;

  // Creates the instance and opens it as hosts do (open, sample rate, block
  // size, processing on). False when the plug-in gives no instance.
  bool Create(float sampleRate = 44100.0f, int blockSize = 512);
  AEffect* Effect() const { return mEffect; }
  // The instance and its editor (null without an instance, or when its editor is
  // not the headless one).
  IEffectBase* Plug() const;
  IGraphicsHeadless* Editor() const;

  // Dispatcher and record calls.
  intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);
  int NumPrograms() const { return mEffect ? mEffect->numPrograms : 0; }
  std::string ProgramName(int idx);
  bool SetProgram(int idx);
  float GetParameter(int idx);
  void SetParameter(int idx, float normalized);

  // A program or parameter by name (as the host sees it) or by index; -1 when
  // there is none.
  int FindProgram(const std::string& nameOrIndex);
  int FindParam(const std::string& nameOrIndex);
  // Sets a parameter as the host does (a normalised value through the record).
  // The value is a number or one of the parameter's display texts; unless
  // normalized it is the value as shown, and must lie within the parameter's
  // range. False with *pError set otherwise.
  bool ApplySetting(const ParamSetting& setting, std::string* pError);

  // One block of silence with the transport running at this position (kTempo,
  // 4/4), as the host's process call.
  void PlayAt(double quarters, int frames = 64);
  // The host's idle call for an open editor (the step lights follow the sequencer).
  void Idle() { Dispatch(effEditIdle); }

  bool OpenEditor();
  void CloseEditor();
  bool EditorOpen() const { return mEditorOpen; }
  // Timer ticks until nothing is left to draw; the number of ticks that drew.
  int Redraw();
  // Plays a gesture on the open editor (no redraw).
  bool Play(const Gesture& gesture);
  // Writes what the editor last presented as a PNG.
  bool SavePNG(const std::string& path, std::string* pError);

  std::vector<HostNotice> Notices() const;
  void ClearNotices();

private:
  static intptr_t HostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
  intptr_t Answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

  AEffect* mEffect = nullptr;
  bool mEditorOpen = false;
  float mSampleRate = 44100.0f;
  VstTimeInfo mTime = {};
  bool mHasTime = false;
  mutable std::mutex mNoticeLock;  // the plug-in may notify from any thread
  std::vector<HostNotice> mNotices;
};

}  // namespace snapshot
