// The host's single request entry: configuration, queries, programs, state
// chunks, events, editor and close. Every request runs under the instance mutex;
// anything a host hands over (indexes, sizes, pointers, lists) is checked before
// it is used, and a request that cannot be served answers 0 without effect.

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <locale.h>

#include "framework/Log.h"
#include "framework/TextCopy.h"
#include "framework/vst2/IEffectVST.h"
#include "framework/vst2/VSTOpcodeNames.h"

namespace
{

constexpr intptr_t kIdentifyTag = 0x4E764566;  // 'NvEf'
constexpr intptr_t kVendorSpecificTag = 0xBEEF;
constexpr intptr_t kVendorExtensionsTag = 0xBEEF0000;
constexpr intptr_t kVstVersion = 2400;
constexpr int kFrameworkVersionWithBanks = 0x10000;
constexpr int kHostAskedVendorExtensions = 1;
constexpr int kHostAskedVendorViewAsConfig = 2;
// Longest text handed to a plug-in's MidiNoteName before it is cut for the host.
constexpr int kNoteNameScratchBytes = 256;

// Exact, case-sensitive comparison that reads no more of the host's text than the
// known text and its terminator.
bool TextIs(const char* hostText, const char* known)
{
  return std::strncmp(hostText, known, std::strlen(known) + 1) == 0;
}

// The leading decimal number of a text, 0 when there is none; independent of the
// host's locale, so "0.5" means one half in every host.
double ParseLeadingNumber(const char* text)
{
  static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  if (!cLocale) return std::strtod(text, nullptr);
  return strtod_l(text, nullptr, cLocale);
}

#if QV_HOST_CHECKS
// Requests that belong to the host's main thread: they reconfigure processing,
// open or close the editor, or end the instance. A host must not make them from
// inside a process call (from a host callback the render loop makes).
bool IsMainThreadRequest(int32_t opCode)
{
  switch (opCode)
  {
    case effOpen:
    case effClose:
    case effSetSampleRate:
    case effSetBlockSize:
    case effMainsChanged:
    case effEditOpen:
    case effEditClose:
    case effSetSpeakerArrangement:
      return true;
    default:
      return false;
  }
}

void CheckMainThreadRequest(const IHostContract& contract, int32_t opCode)
{
  if (!IsMainThreadRequest(opCode)) return;
  char what[96];
  std::snprintf(what, sizeof(what), "dispatcher request %d came from inside a process call", opCode);
  contract.CheckNotFromProcess(what);
}
#else
void CheckMainThreadRequest(const IHostContract&, int32_t) {}
#endif

}  // namespace

intptr_t IEffectVST::VSTDispatcher(AEffect* pEffect, int32_t opCode, int32_t idx, intptr_t value, void* ptr, float opt)
{
  IEffectVST* _this = FromRecord(pEffect);
  if (!_this) return 0;
  try
  {
    if (opCode == effClose)
    {
      _this->CloseFromHost();
      return 0;
    }
    IHostContract::Entry entry(_this->HostContract());
    std::unique_lock<std::recursive_mutex> lock(_this->GetMutex());
    // Idle requests come from whichever thread the host idles on.
    if (opCode == effIdle || opCode == effEditIdle)
    {
      _this->OnIdle();
      _this->GUIHostIdle();
      return 0;
    }
    Trace(__func__, __LINE__, "%d(%s):%d:%d", opCode, VSTOpcodeStr(opCode), idx, static_cast<int>(value));
    if (opCode >= effNumOpcodes) return 0;
    CheckMainThreadRequest(_this->HostContract(), opCode);
    if (opCode == effEditOpen || opCode == effEditClose) return _this->EditWindow(opCode, ptr, &lock);
    return _this->Dispatch(opCode, idx, value, ptr, opt);
  }
  catch (...)
  {
    return 0;
  }
}

void IEffectVST::CloseFromHost()
{
  {
    // Waits for an entry that is running on another thread; a host that still
    // has one in flight (or waiting) is about to call into freed memory.
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    Trace(__func__, __LINE__, "%d(%s):%d:%d", effClose, VSTOpcodeStr(effClose), 0, 0);
    CheckMainThreadRequest(HostContract(), effClose);
    HostContract().CheckNoEntryInFlight("the instance was closed while another entry was running or waiting");
  }
  // An editor window the host left open is closed while the whole plug-in still
  // exists, with the mutex let go: a window backend's thread may be waiting for
  // it to finish a gesture, and closing waits for that thread.
  GUICloseWindow();
  delete this;
}

intptr_t IEffectVST::EditWindow(int32_t opCode, void* ptr, std::unique_lock<std::recursive_mutex>* pLock)
{
  // A window backend may run the editor on a thread of its own that calls the
  // plug-in (under this mutex) for every gesture; opening and closing wait for
  // that thread, so they run with the mutex let go. The plug-in's own
  // notifications stay under it. The host's entry stays counted throughout, so
  // closing the instance meanwhile is still reported.
  if (!GetGUI()) return 0;
  if (opCode == effEditClose)
  {
    OnGUIClose();
    pLock->unlock();
    GUICloseWindow();
    return 1;
  }
  pLock->unlock();
  const bool opened = GUIOpenWindow(ptr);
  pLock->lock();
  if (!opened) return 0;
  OnGUIOpen();
  return 1;
}

intptr_t IEffectVST::Dispatch(int32_t opCode, int32_t idx, intptr_t value, void* ptr, float opt)
{
  char* text = static_cast<char*>(ptr);
  IParam* param = (idx >= 0 && idx < NParams()) ? GetParam(idx) : nullptr;

  switch (opCode)
  {
    case effOpen:
      HostSpecificInit();
      OnParamReset();
      return 0;

    case effSetProgram:
      if (value < 0 || value >= NPresets()) return 0;
      if (!DoesChunks()) ModifyCurrentPreset();
      RestorePreset(static_cast<int>(value));
      return 0;

    case effGetProgram:
      return GetCurrentPresetIdx();

    case effSetProgramName:
      if (text)
      {
        ModifyCurrentPreset(text);
        PresetsChangedByHost();
      }
      return 0;

    case effGetProgramName:
      if (text) CopyText(text, kVSTProgramNameBytes, GetPresetName(GetCurrentPresetIdx()));
      return 0;

    case effGetParamLabel:
      if (param && text) CopyText(text, kVSTParamTextBytes, param->GetLabelForHost());
      return 0;

    case effGetParamDisplay:
      if (param && text) param->GetDisplayForHost(param->Value(), false, text, true, kVSTParamTextBytes);
      return 0;

    case effGetParamName:
      if (param && text) CopyText(text, kVSTParamTextBytes, param->GetNameForHost());
      return 0;

    case effSetSampleRate:
      // A rate that is not a positive number would poison every time constant.
      if (!(opt > 0.0f) || !std::isfinite(opt)) return 0;
      SetSampleRate(static_cast<double>(opt));
      Reset();
      return 0;

    case effSetBlockSize:
      if (value < 0 || value > kVSTMaxBlockSize) return 0;
      SetBlockSize(static_cast<int>(value));
      Reset();
      return 0;

    case effMainsChanged:
      if (value)
        OnActivate(true);
      else
      {
        OnActivate(false);
        Reset();
      }
      return 0;

    case effEditGetRect:
      if (ptr && GetGUI())
      {
        *static_cast<ERect**>(ptr) = &mEditRect;
        return 1;
      }
      return 0;

    case effIdentify:
      return kIdentifyTag;

    case effGetChunk:
      return GetChunk(idx, ptr);

    case effSetChunk:
      return SetChunk(idx, value, ptr);

    case effProcessEvents:
      return ProcessEvents(ptr);

    case effCanBeAutomated:
      return 1;

    case effString2Parameter:
      return String2Parameter(idx, ptr);

    case effGetProgramNameIndexed:
      // An index outside the presets has the empty name.
      if (!text) return 0;
      CopyText(text, kVSTProgramNameBytes, GetPresetName(idx));
      return text[0] != '\0' ? 1 : 0;

    case effGetInputProperties:
      return GetPinProperties(idx, ptr, true);

    case effGetOutputProperties:
      return GetPinProperties(idx, ptr, false);

    case effGetPlugCategory:
      return IsInst() ? kPlugCategSynth : kPlugCategEffect;

    case effSetSpeakerArrangement:
      return SetSpeakerArrangement(value, ptr);

    case effGetEffectName:
      if (!text) return 0;
      CopyText(text, kVSTEffectNameBytes, GetEffectName());
      return 1;

    case effGetVendorString:
      if (!text) return 0;
      CopyText(text, kVSTVendorStringBytes, GetMfrName());
      return 1;

    case effGetProductString:
      if (!text) return 0;
      CopyText(text, kVSTProductStringBytes, GetProductName());
      return 1;

    case effGetVendorVersion:
      return GetEffectVersion(true);

    case effVendorSpecific:
      return VendorSpecific(idx, value, ptr, opt);

    case effCanDo:
      return CanDo(text);

    case effGetTailSize:
      return GetTailSize();

    case effGetVstVersion:
      return kVstVersion;

    case effGetMidiKeyName:
    {
      if (!ptr) return 0;
      MidiKeyName* key = static_cast<MidiKeyName*>(ptr);
      // The plug-in writes into a roomy scratch buffer; the host's field gets a
      // bounded copy.
      char name[kNoteNameScratchBytes] = {};
      const bool named = MidiNoteName(key->thisKeyNumber, name);
      name[sizeof(name) - 1] = '\0';
      CopyText(key->keyName, sizeof(key->keyName), name);
      return named ? 1 : 0;
    }

    case effGetSpeakerArrangement:
      if (value) *reinterpret_cast<VstSpeakerArrangement**>(value) = &mInputSpkrArr;
      if (ptr) *static_cast<VstSpeakerArrangement**>(ptr) = &mOutputSpkrArr;
      return 1;

    default:
      // Bypass, process precision, start/stop, offline and MIDI program requests
      // and everything unknown: not handled.
      return 0;
  }
}

intptr_t IEffectVST::GetChunk(int32_t idx, void* ptr)
{
  if (!ptr) return 0;
  const bool program = idx != 0;
  ByteChunk* pChunk = program ? &mProgramState : &mBankState;
  InitChunkWithFrameworkVer(pChunk);
  bool ok;
  if (program)
    ok = SerializeState(pChunk);
  else
  {
    ModifyCurrentPreset();
    ok = SerializePresets(pChunk);
  }
  if (!ok || pChunk->Size() <= 0) return 0;
  // The bytes stay ours, valid until the next chunk request.
  *static_cast<void**>(ptr) = pChunk->GetBytesPtr();
  return pChunk->Size();
}

intptr_t IEffectVST::SetChunk(int32_t idx, intptr_t size, void* ptr)
{
  // A size that no chunk can have is refused before a byte is read: the host's
  // buffer is only as long as it says, so an absurd size would read far past it.
  if (!ptr || size < 0 || size > kVSTMaxChunkBytes) return 0;
  const bool program = idx != 0;
  ByteChunk* pChunk = program ? &mProgramState : &mBankState;
  const int n = static_cast<int>(size);
  // A host may hand back the very bytes GetChunk gave it, which live in this
  // chunk: they are moved to its front (never copied onto themselves, never
  // freed by a resize before they are read), and a size that runs past what
  // this chunk holds is refused.
  const uintptr_t src = reinterpret_cast<uintptr_t>(ptr);
  const uintptr_t own = reinterpret_cast<uintptr_t>(pChunk->GetBytesPtr());
  const uintptr_t ownEnd = own + static_cast<uintptr_t>(pChunk->Size());
  if (own != 0 && src >= own && src < ownEnd)
  {
    if (static_cast<uintptr_t>(n) > ownEnd - src) return 0;
    std::memmove(pChunk->GetBytesPtr(), ptr, static_cast<size_t>(n));
    pChunk->Resize(n);
  }
  else
  {
    if (pChunk->Resize(n) != n) return 0;
    if (n > 0) std::memcpy(pChunk->GetBytesPtr(), ptr, static_cast<size_t>(n));
  }

  // What the instance holds now, so a chunk that turns out damaged halfway
  // changes nothing: neither the parameters nor any stored preset.
  ByteChunk stateBefore;
  ByteChunk presetsBefore;
  SerializeState(&stateBefore);

  int pos = 0;
  const int version = GetFrameworkVerFromChunk(pChunk, &pos);
  const bool bank = !program && version >= kFrameworkVersionWithBanks;
  if (bank)
  {
    SerializePresets(&presetsBefore);
    pos = UnserializePresets(pChunk, pos);
  }
  else
    pos = UnserializeState(pChunk, pos);

  if (pos < 0)
  {
    if (bank) UnserializePresets(&presetsBefore, 0);
    UnserializeState(&stateBefore, 0);
    return 0;
  }
  if (!bank) ModifyCurrentPreset();
  RedrawParamControls();
  return 1;
}

intptr_t IEffectVST::ProcessEvents(void* ptr)
{
  const VstEvents* list = static_cast<const VstEvents*>(ptr);
  if (!list || list->numEvents < 0) return 0;
  // Entries that cannot be read (a null pointer, a record shorter than its
  // type's, a SysEx dump that is not there or has a negative size) are skipped
  // and the list is answered as damaged; the readable events around them still
  // arrive, in order.
  bool damaged = false;
  // The record declares two entries but the host's list has numEvents of them:
  // they are read through a pointer to the first, never by indexing the
  // declared array past its size.
  const VstEvent* const* entries = list->events;
  // The count is read again before every event: a plug-in's handler may not
  // change it, but a host's list is the host's.
  for (int32_t i = 0; i < list->numEvents; ++i)
  {
    const VstEvent* ev = entries[i];
    if (!ev)
    {
      damaged = true;
      continue;
    }
    // A record shorter than its type's is damaged: its fields lie beyond what
    // the host gave.
    if ((ev->type == kVstMidiType && ev->byteSize < static_cast<int32_t>(sizeof(VstMidiEvent))) ||
        (ev->type == kVstSysExType && ev->byteSize < static_cast<int32_t>(sizeof(VstMidiSysexEvent))))
    {
      damaged = true;
      continue;
    }
    if (ev->type == kVstMidiType)
    {
      const VstMidiEvent* midi = reinterpret_cast<const VstMidiEvent*>(ev);
      IMidiMsg msg(midi->deltaFrames, static_cast<uint8_t>(midi->midiData[0]), static_cast<uint8_t>(midi->midiData[1]),
                   static_cast<uint8_t>(midi->midiData[2]));
      ProcessMidiMsg(&msg);
    }
    else if (ev->type == kVstSysExType)
    {
      const VstMidiSysexEvent* sysex = reinterpret_cast<const VstMidiSysexEvent*>(ev);
      if (sysex->dumpBytes < 0 || (sysex->dumpBytes > 0 && !sysex->sysexDump))
      {
        damaged = true;
        continue;
      }
      ISysEx msg(sysex->deltaFrames, reinterpret_cast<const uint8_t*>(sysex->sysexDump), sysex->dumpBytes);
      ProcessSysEx(&msg);
    }
  }
  return damaged ? 0 : 1;
}

intptr_t IEffectVST::String2Parameter(int32_t idx, void* ptr)
{
  if (idx < 0 || idx >= NParams()) return 0;
  if (!ptr) return 1;
  const char* text = static_cast<const char*>(ptr);
  IParam* param = GetParam(idx);
  double v;
  if (param->GetNDisplayTexts() > 0)
  {
    int i = 0;
    if (!param->MapDisplayText(text, &i)) return 0;
    v = i;
  }
  else
  {
    v = ParseLeadingNumber(text);
    if (param->GetNegateDisplay()) v = -v;
  }
  // "nan" typed by a user is no value; an infinite one is merely out of range and
  // is clamped like any other.
  if (std::isnan(v)) return 0;
  GUISetParameterFromPlug(idx, v, false);
  param->Set(v);
  OnParamChange(idx);
  return 1;
}

intptr_t IEffectVST::GetPinProperties(int32_t idx, void* ptr, bool input)
{
  if (idx < 0 || !ptr) return 0;
  const int nChannels = input ? NInChannels() : NOutChannels();
  if (idx >= nChannels) return 0;
  VstPinProperties* pin = static_cast<VstPinProperties*>(ptr);
  pin->flags = kVstPinIsActive;
  if (idx % 2 == 0 && idx + 1 < nChannels) pin->flags |= kVstPinIsStereo;
  const char* label = input ? GetInputLabel(idx) : GetOutputLabel(idx);
  if (label && label[0])
    CopyText(pin->label, sizeof(pin->label), label);
  else
    std::snprintf(pin->label, sizeof(pin->label), "%s %d", input ? "Input" : "Output", idx + 1);
  return 1;
}

intptr_t IEffectVST::SetSpeakerArrangement(intptr_t value, void* ptr)
{
  const VstSpeakerArrangement* in = reinterpret_cast<const VstSpeakerArrangement*>(value);
  const VstSpeakerArrangement* out = static_cast<const VstSpeakerArrangement*>(ptr);
  // An arrangement with more channels than the plug-in has cannot be served; it
  // is refused as a whole, before any connection changes.
  if (in && (in->numChannels < 0 || in->numChannels > NInChannels())) return 0;
  if (out && (out->numChannels < 0 || out->numChannels > NOutChannels())) return 0;
  if (in)
  {
    const int n = in->numChannels;
    SetInputChannelConnections(0, n, true);
    SetInputChannelConnections(n, NInChannels() - n, false);
  }
  if (out)
  {
    const int n = out->numChannels;
    SetOutputChannelConnections(0, n, true);
    SetOutputChannelConnections(n, NOutChannels() - n, false);
  }
  return 1;
}

intptr_t IEffectVST::VendorSpecific(int32_t idx, intptr_t value, void* ptr, float opt)
{
  const bool validParam = value >= 0 && value < NParams();
  if (idx == 7 && ptr)
  {
    // The display text of a normalised value, without changing the parameter.
    if (validParam)
      GetParam(static_cast<int>(value))
          ->GetDisplayForHost(static_cast<double>(opt), true, static_cast<char*>(ptr), true, kVSTParamTextBytes);
    return kVendorSpecificTag;
  }
  if (idx == 8)
  {
    // Stepped parameters: the host may offer their values as a list.
    if (!validParam) return 0;
    return GetParam(static_cast<int>(value))->Type() == IParam::kTypeDouble ? 0 : kVendorSpecificTag;
  }
  return 0;
}

intptr_t IEffectVST::CanDo(const char* text)
{
  if (!text) return 0;
  Trace(__func__, __LINE__, "VSTCanDo(%s)", text);
  if (TextIs(text, "receiveVstTimeInfo")) return 1;
  if (DoesMIDI() && (TextIs(text, "sendVstEvents") || TextIs(text, "sendVstMidiEvent") ||
                     TextIs(text, "receiveVstEvents") || TextIs(text, "receiveVstMidiEvent")))
    return 1;
  if (TextIs(text, "hasVendorExtensions"))
  {
    mHostExtensions |= kHostAskedVendorExtensions;
    return kVendorExtensionsTag;
  }
  if (TextIs(text, "hasVendorViewAsConfig"))
  {
    mHostExtensions |= kHostAskedVendorViewAsConfig;
    return kVendorExtensionsTag;
  }
  return 0;
}
