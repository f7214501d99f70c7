/*
 * Hosts the plug-in linked into this program in-process, through its VST 2 entry point, to drive
 * its headless editor without a window. Create opens and resumes the effect, and the destructor
 * closes any open editor, then suspends and closes the effect. Programs and parameters are found
 * by index or name and set through the effect's own calls. PlayAt hands over a song position in
 * 4/4 and processes one block of silence. Play sends mouse gestures to the open editor, Redraw
 * ticks the editor until it settles, and SavePNG writes its last presented frame. HostCallback
 * routes the plug-in's calls to Answer, which records automation and edit notices under a lock.
 */
#include "tools/snapshot/EditorSession.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/IEffectBase.h"
#include "framework/IParam.h"
#include "framework/graphics/platform/IGraphicsHeadless.h"
#include "framework/vst2/IEffectVST.h"

// The plug-in linked into this program.
extern "C" AEffect* VSTPluginMain(audioMasterCallback hostCallback);

namespace snapshot
{
namespace
{

// The VST version reported both before and after effect->user is set.
constexpr intptr_t kHostVstVersion = 2400;
// More ticks than any change needs (a control is drawn on two ticks after a change).
constexpr int kMaxRedrawTicks = 64;

// Only plain digits are accepted, at most nine so atoi cannot overflow. An index at or above count
// is refused, so "12" with 8 entries is then looked up as a name.
bool ParseIndex(const std::string& text, int count, int* pIdx)
{
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  const int idx = std::atoi(text.c_str());
  if (idx >= count) return false;
  *pIdx = idx;
  return true;
}

// Translates gesture flags into editor modifier flags; kRight is not translated, because Play uses
// it to choose the mouse button.
int Mods(int mods)
{
  int m = IGraphicsHeadless::kModNone;
  if (mods & Gesture::kShift) m |= IGraphicsHeadless::kModShift;
  if (mods & Gesture::kControl) m |= IGraphicsHeadless::kModControl;
  if (mods & Gesture::kAlt) m |= IGraphicsHeadless::kModAlt;
  return m;
}

}  // namespace

// The editor is closed before the effect is suspended and closed. Clearing mEffect afterwards
// turns any later Dispatch into a no-op.
EditorSession::~EditorSession()
{
  if (!mEffect) return;
  CloseEditor();
  Dispatch(effMainsChanged, 0, 0);
  Dispatch(effClose);
  mEffect = nullptr;
}

// Repeated calls keep the open effect. user is set before the first dispatch so that callbacks
// made during effOpen reach Answer. The sample rate is kept for PlayAt.
bool EditorSession::Create(float sampleRate, int blockSize)
{
  if (mEffect) return true;
  mEffect = VSTPluginMain(&EditorSession::HostCallback);
  if (!mEffect) return false;
  mEffect->user = this;
  mSampleRate = sampleRate;
  Dispatch(effOpen);
  Dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
  Dispatch(effSetBlockSize, 0, blockSize);
  Dispatch(effMainsChanged, 0, 1);
  return true;
}

IEffectBase* EditorSession::Plug() const
{
  // Assumes the plug-in is built on this framework, so its object is an IEffectVST.
  return mEffect ? static_cast<IEffectVST*>(mEffect->object) : nullptr;
}

IGraphicsHeadless* EditorSession::Editor() const
{
  IEffectBase* pPlug = Plug();
  // Null when the plug-in has no GUI or its GUI is not the headless one.
  return pPlug ? dynamic_cast<IGraphicsHeadless*>(pPlug->GetGUI()) : nullptr;
}

intptr_t EditorSession::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
  return mEffect ? mEffect->dispatcher(mEffect, opcode, index, value, ptr, opt) : 0;
}

std::string EditorSession::ProgramName(int idx)
{
  char name[256] = {};
  Dispatch(effGetProgramNameIndexed, idx, 0, name);
  // Terminated in case the plug-in fills all 256 bytes.
  name[sizeof(name) - 1] = '\0';
  return name;
}

bool EditorSession::SetProgram(int idx)
{
  if (!mEffect || idx < 0 || idx >= NumPrograms()) return false;
  Dispatch(effSetProgram, 0, idx);
  return true;
}

float EditorSession::GetParameter(int idx)
{
  return mEffect ? mEffect->getParameter(mEffect, idx) : 0.0f;
}

void EditorSession::SetParameter(int idx, float normalized)
{
  if (mEffect) mEffect->setParameter(mEffect, idx, normalized);
}

int EditorSession::FindProgram(const std::string& nameOrIndex)
{
  int idx = -1;
  // An index is tried first. Otherwise the first program with a matching name wins.
  if (ParseIndex(nameOrIndex, NumPrograms(), &idx)) return idx;
  for (int i = 0; i < NumPrograms(); ++i)
    if (ProgramName(i) == nameOrIndex) return i;
  return -1;
}

int EditorSession::FindParam(const std::string& nameOrIndex)
{
  IEffectBase* pPlug = Plug();
  if (!pPlug) return -1;
  int idx = -1;
  if (ParseIndex(nameOrIndex, pPlug->NParams(), &idx)) return idx;
  for (int i = 0; i < pPlug->NParams(); ++i)
    if (nameOrIndex == pPlug->GetParam(i)->GetNameForHost()) return i;
  return -1;
}

// The value counts as a number only if the whole text parses to a finite double, so "inf" is
// treated as text. Text is mapped through the parameter's display texts, which is allowed only for
// plain (not normalized) values. Plain values must lie within min..max and are converted with
// GetNormalized; normalized values must lie in 0..1.
bool EditorSession::ApplySetting(const ParamSetting& setting, std::string* pError)
{
  const int idx = FindParam(setting.param);
  if (idx < 0)
  {
    *pError = "no parameter '" + setting.param + "'";
    return false;
  }
  const IParam* pParam = Plug()->GetParam(idx);
  double v = 0.0;
  int textValue = 0;
  char* end = nullptr;
  v = std::strtod(setting.value.c_str(), &end);
  const bool isNumber = end != setting.value.c_str() && *end == '\0' && std::isfinite(v);
  if (!isNumber)
  {
    if (setting.normalized || !pParam->MapDisplayText(setting.value.c_str(), &textValue))
    {
      *pError = "'" + setting.value + "' is no value of \"" + pParam->GetNameForHost() + "\"";
      return false;
    }
    // The index of the matched display text becomes the plain value and passes the same range
    // check.
    v = textValue;
  }
  double normalized = v;
  if (!setting.normalized)
  {
    if (v < pParam->GetMin() || v > pParam->GetMax())
    {
      char range[96];
      std::snprintf(range, sizeof(range), " (from %g to %g)", pParam->GetMin(), pParam->GetMax());
      *pError = "\"" + std::string(pParam->GetNameForHost()) + "\" cannot be " + setting.value + range;
      return false;
    }
    normalized = pParam->GetNormalized(v);
  }
  else if (v < 0.0 || v > 1.0)
  {
    *pError = "a normalized value lies from 0 to 1, not " + setting.value;
    return false;
  }
  SetParameter(idx, static_cast<float>(normalized));
  return true;
}

// Fills the time record for the given quarter-note position; for example, 6 quarters gives a bar
// start of 4. It then processes one block of silence, so the plug-in reads that position through
// audioMasterGetTime. Once mHasTime is set, every later GetTime request is answered.
void EditorSession::PlayAt(double quarters, int frames)
{
  if (!mEffect || frames < 1) return;
  const double samplesPerQuarter = 60.0 / kTempo * mSampleRate;
  mTime = VstTimeInfo{};
  mTime.sampleRate = mSampleRate;
  mTime.samplePos = quarters * samplesPerQuarter;
  mTime.ppqPos = quarters;
  mTime.tempo = kTempo;
  mTime.barStartPos = std::floor(quarters / 4.0) * 4.0;
  mTime.timeSigNumerator = 4;
  mTime.timeSigDenominator = 4;
  mTime.flags = kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;
  mHasTime = true;

  // Both inputs share one silent buffer; the output is thrown away.
  std::vector<float> silence(static_cast<size_t>(frames), 0.0f), outL(silence), outR(silence);
  float* in[2] = {silence.data(), silence.data()};
  float* out[2] = {outL.data(), outR.data()};
  mEffect->processReplacing(mEffect, in, out, frames);
}

bool EditorSession::OpenEditor()
{
  if (mEditorOpen) return true;
  // A headless editor needs no parent window.
  mEditorOpen = Dispatch(effEditOpen) != 0;
  return mEditorOpen;
}

void EditorSession::CloseEditor()
{
  if (!mEditorOpen) return;
  Dispatch(effEditClose);
  mEditorOpen = false;
}

// Returns the number of ticks that drew something, stopping at the first idle tick or after
// kMaxRedrawTicks ticks.
int EditorSession::Redraw()
{
  IGraphicsHeadless* pEditor = Editor();
  if (!pEditor) return 0;
  int drawn = 0;
  while (drawn < kMaxRedrawTicks && pEditor->Tick()) ++drawn;
  return drawn;
}

bool EditorSession::Play(const Gesture& g)
{
  IGraphicsHeadless* pEditor = Editor();
  // Returns false when there is no headless editor or it has not been opened with OpenEditor.
  if (!pEditor || !mEditorOpen) return false;
  const EMouseButton button = (g.mods & Gesture::kRight) ? kMouseButtonRight : kMouseButtonLeft;
  const int mods = Mods(g.mods);
  switch (g.kind)
  {
    case Gesture::kPress:
      pEditor->MouseDown(g.x, g.y, button, mods);
      break;
    case Gesture::kDrag:
      pEditor->MouseDrag(g.x, g.y, button, mods);
      break;
    case Gesture::kRelease:
      pEditor->MouseUp(g.x, g.y, button, mods);
      break;
    case Gesture::kClick:
      pEditor->Click(g.x, g.y, button, mods);
      break;
    case Gesture::kDoubleClick:
      pEditor->DoubleClick(g.x, g.y, mods);
      break;
    case Gesture::kWheel:
      pEditor->MouseWheel(g.x, g.y, static_cast<float>(g.notches), mods);
      break;
  }
  return true;
}

bool EditorSession::SavePNG(const std::string& path, std::string* pError)
{
  IGraphicsHeadless* pEditor = Editor();
  if (!pEditor)
  {
    *pError = "the plug-in has no headless editor";
    return false;
  }
  // Needs at least one presented frame, so Redraw must have run since the editor was opened.
  if (pEditor->PresentedFrames() == 0)
  {
    *pError = "the editor has not drawn anything yet";
    return false;
  }
  if (!pEditor->SavePresentedPNG(path.c_str()))
  {
    *pError = "cannot write " + path;
    return false;
  }
  return true;
}

std::vector<HostNotice> EditorSession::Notices() const
{
  // A copy taken under the same lock that Answer appends under.
  std::lock_guard<std::mutex> lock(mNoticeLock);
  return mNotices;
}

void EditorSession::ClearNotices()
{
  std::lock_guard<std::mutex> lock(mNoticeLock);
  mNotices.clear();
}

intptr_t EditorSession::HostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                     float opt)
{
  // Before the entry point has returned the record is not ours yet.
  EditorSession* self = effect ? static_cast<EditorSession*>(effect->user) : nullptr;
  if (self) return self->Answer(opcode, index, value, ptr, opt);
  // Before effect->user is set, only the version request is answered.
  return opcode == audioMasterVersion ? kHostVstVersion : 0;
}

intptr_t EditorSession::Answer(int32_t opcode, int32_t index, intptr_t, void* ptr, float opt)
{
  switch (opcode)
  {
    case audioMasterVersion:
      return kHostVstVersion;
    case audioMasterGetTime:
      // Zero, meaning no time information, until PlayAt has run once.
      return mHasTime ? reinterpret_cast<intptr_t>(&mTime) : 0;
    case audioMasterGetProductString:
      if (ptr) std::strncpy(static_cast<char*>(ptr), "quorvel-snapshot", kVstMaxProductStrLen - 1);
      return ptr ? 1 : 0;
    case audioMasterAutomate:
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
    {
      const HostNotice::EKind kind = opcode == audioMasterAutomate    ? HostNotice::kAutomate
                                     : opcode == audioMasterBeginEdit ? HostNotice::kBeginEdit
                                                                      : HostNotice::kEndEdit;
      std::lock_guard<std::mutex> lock(mNoticeLock);
      // The value is recorded only for automation; begin and end edits carry 0.
      mNotices.push_back({kind, index, opcode == audioMasterAutomate ? opt : 0.0f});
      return 1;
    }
    default:
      return 0;
  }
}

}  // namespace snapshot
