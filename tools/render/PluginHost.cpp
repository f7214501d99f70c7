/*
 * Wraps Vst2Host for an offline render. It answers the plug-in's callbacks with fixed facts from
 * FixedAnswer, plus the sample rate, block size and transport time, and counts automation notices
 * and time queries. Load rejects plug-ins whose reported counts are out of range. The getters and
 * setters check indices and read text into bounded buffers. The expected order is Load, Open, then
 * Resume and Suspend as tracked by mRunning, and Close always suspends first. MIDI for each block
 * is converted into member arrays that SendEvents then reads.
 */
#include "tools/render/PluginHost.h"

#include <algorithm>
#include <cstring>

#include "tools/render/Transport.h"

namespace qvrender
{
namespace
{

// Texts come back in buffers much larger than the interface's nominal sizes:
// plug-ins routinely write past those, and a generous buffer absorbs that.
constexpr size_t kTextBuffer = 1024;
// Handed to the plug-in as they stand, through audioMasterVersion and audioMasterGetVendorVersion.
constexpr int32_t kHostVstVersion = 2400;
constexpr int32_t kHostVendorVersion = 10001;
constexpr const char* kHostVendor = "Havrik";
constexpr const char* kHostProduct = "quorvel-render";

// Copies at most size - 1 bytes and always terminates: a 100-byte source into 64 bytes keeps 63. A
// null or zero-size destination is left alone; src must not be null.
void CopyBounded(char* dst, size_t size, const char* src)
{
  if (!dst || size == 0) return;
  size_t n = std::strlen(src);
  if (n >= size) n = size - 1;
  std::memcpy(dst, src, n);
  dst[n] = '\0';
}

// The renderer's answers that do not depend on the render: its identity, its
// language and automation state, an offline process level, what it can do.
bool FixedAnswer(int32_t opcode, void* ptr, intptr_t* result)
{
  switch (opcode)
  {
    case audioMasterVersion:
      *result = kHostVstVersion;
      return true;
    case audioMasterGetVendorString:
      CopyBounded(static_cast<char*>(ptr), kVstMaxVendorStrLen, kHostVendor);
      *result = ptr ? 1 : 0;
      return true;
    case audioMasterGetProductString:
      CopyBounded(static_cast<char*>(ptr), kVstMaxProductStrLen, kHostProduct);
      *result = ptr ? 1 : 0;
      return true;
    case audioMasterGetVendorVersion:
      *result = kHostVendorVersion;
      return true;
    case audioMasterGetLanguage:
      *result = kVstLangEnglish;
      return true;
    case audioMasterGetAutomationState:
      *result = kVstAutomationOff;
      return true;
    case audioMasterGetCurrentProcessLevel:
      *result = kVstProcessLevelOffline;
      return true;
    case audioMasterCanDo:
    {
      static const char* const kYes[] = {"sendVstEvents",    "sendVstMidiEvent",    "sendVstTimeInfo",
                                         "receiveVstEvents", "receiveVstMidiEvent", "offline"};
      *result = 0;
      if (ptr)
        for (const char* s : kYes)
          if (std::strcmp(static_cast<const char*>(ptr), s) == 0) *result = 1;
      return true;
    }
    default:
      // Not a fixed answer: OnPluginCall handles it from the render's state.
      return false;
  }
}

}  // namespace

// Most significant byte first, with unprintable bytes shown as '.': 0x41424344 gives "ABCD".
std::string FourCharCode(int32_t id)
{
  const uint32_t u = static_cast<uint32_t>(id);
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8)
  {
    const char c = static_cast<char>((u >> shift) & 0xFF);
    s += (c >= 0x20 && c < 0x7F) ? c : '.';
  }
  return s;
}

PluginHost::PluginHost()
{
  KeepModuleLoaded();
}

PluginHost::~PluginHost()
{
  // The plug-in may call its host while it closes: close while this host answers.
  Close();
}

intptr_t PluginHost::OnPluginCall(int32_t opcode, int32_t, intptr_t, void* ptr, float)
{
  intptr_t r = 0;
  if (FixedAnswer(opcode, ptr, &r)) return r;
  switch (opcode)
  {
    case audioMasterAutomate:
      ++mAutomationNotices;
      return 0;
    case audioMasterWantMidi:
      return 1;
    case audioMasterGetTime:
      ++mTimeQueries;
      // The time info is passed as an integer-sized pointer, or 0 while no transport is set.
      return mTransport ? reinterpret_cast<intptr_t>(mTransport->TimeInfo()) : 0;
    case audioMasterGetSampleRate:
      // Truncated to a whole number: 22050.5 is reported as 22050.
      return static_cast<intptr_t>(mSampleRate);
    case audioMasterGetBlockSize:
      return mBlockSize;
    case audioMasterProcessEvents:
      return 0;  // MIDI out goes nowhere in an offline render
    case audioMasterIOChanged:
      return 0;  // the channel layout is fixed for the whole render
    default:
      return 0;
  }
}

bool PluginHost::Load(const std::string& path, std::string* error)
{
  // A plug-in already loaded is suspended and closed before it is replaced.
  Close();
  if (!Vst2Host::Load(path, error)) return false;
  AEffect* effect = Effect();
  std::string bad;
  // Counts are checked before anything relies on them; a failure abandons the record rather than
  // closing it.
  if (effect->numInputs < 0 || effect->numInputs > kMaxPluginChannels || effect->numOutputs < 0 ||
      effect->numOutputs > kMaxPluginChannels)
    bad = "it reports " + std::to_string(effect->numInputs) + " inputs and " + std::to_string(effect->numOutputs) +
          " outputs";
  else if (effect->numParams < 0 || effect->numParams > kMaxPluginParams)
    bad = "it reports " + std::to_string(effect->numParams) + " parameters";
  if (!bad.empty())
  {
    // A record we cannot trust is not closed through its dispatcher either.
    Abandon();
    *error = "plug-in '" + path + "' is unusable: " + bad;
    return false;
  }
  // A negative or absurd program count is read as "no programs".
  if (effect->numPrograms < 0 || effect->numPrograms > kMaxPluginPrograms) effect->numPrograms = 0;
  // A new plug-in starts suspended, so the first Resume switches it on.
  mRunning = false;
  return true;
}

void PluginHost::Open(double sampleRate, int blockSize)
{
  if (!IsLoaded()) return;
  mSampleRate = sampleRate;
  mBlockSize = blockSize;
  // Rate and block size go out before effOpen, for plug-ins that read them while opening, and
  // again after it, in case opening reset them.
  Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
  Dispatch(effSetBlockSize, 0, blockSize);
  Dispatch(effOpen);
  Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
  Dispatch(effSetBlockSize, 0, blockSize);
}

void PluginHost::Close()
{
  // The plug-in gets effStopProcess and mains-off before it is closed.
  if (mRunning) Suspend();
  Vst2Host::Close();
  mRunning = false;
}

std::string PluginHost::ReadText(int32_t opcode, int32_t index, size_t bound)
{
  char buf[kTextBuffer];
  // Zeroed so a plug-in that writes nothing yields an empty string.
  std::memset(buf, 0, sizeof buf);
  Dispatch(opcode, index, 0, buf);
  // Forced terminator in case the plug-in filled the whole buffer; the length is then capped at
  // bound, which is 255 for every caller here.
  buf[sizeof buf - 1] = '\0';
  std::string s(buf, strnlen(buf, std::min(bound, sizeof buf - 1)));
  return s;
}

std::string PluginHost::EffectName()
{
  return ReadText(effGetEffectName, 0, 255);
}
std::string PluginHost::VendorString()
{
  return ReadText(effGetVendorString, 0, 255);
}
std::string PluginHost::ProductString()
{
  return ReadText(effGetProductString, 0, 255);
}

std::string PluginHost::ParamName(int index)
{
  if (index < 0 || index >= NumParams()) return "";
  return ReadText(effGetParamName, index, 255);
}
std::string PluginHost::ParamLabel(int index)
{
  if (index < 0 || index >= NumParams()) return "";
  return ReadText(effGetParamLabel, index, 255);
}
std::string PluginHost::ParamDisplay(int index)
{
  if (index < 0 || index >= NumParams()) return "";
  return ReadText(effGetParamDisplay, index, 255);
}

std::string PluginHost::ProgramNameIndexed(int index)
{
  if (index < 0 || index >= NumPrograms()) return "";
  char buf[kTextBuffer];
  std::memset(buf, 0, sizeof buf);
  const intptr_t r = Dispatch(effGetProgramNameIndexed, index, -1, buf);
  buf[sizeof buf - 1] = '\0';
  // The text counts when the call reports success or writes anything. Otherwise only the current
  // program can be named, through effGetProgramName; others come back empty.
  if (r != 0 || buf[0] != '\0') return std::string(buf, strnlen(buf, 255));
  if (index == CurrentProgram()) return CurrentProgramName();
  return "";
}

std::string PluginHost::CurrentProgramName()
{
  return ReadText(effGetProgramName, 0, 255);
}

int PluginHost::CurrentProgram()
{
  const intptr_t r = Dispatch(effGetProgram);
  // A negative or out-of-range answer is read as program 0.
  return (r >= 0 && r < NumPrograms()) ? static_cast<int>(r) : 0;
}

void PluginHost::SetProgram(int index)
{
  if (index < 0 || index >= NumPrograms()) return;
  Dispatch(effBeginSetProgram);
  Dispatch(effSetProgram, 0, index);
  Dispatch(effEndSetProgram);
}

void PluginHost::SetProgramName(const std::string& name)
{
  // The interface's program-name field holds 24 bytes with the terminator.
  char buf[kVstMaxProgNameLen];
  // A longer name is cut to 23 bytes.
  CopyBounded(buf, sizeof buf, name.c_str());
  Dispatch(effSetProgramName, 0, 0, buf);
}

bool PluginHost::String2Parameter(int index, const std::string& text)
{
  if (index < 0 || index >= NumParams()) return false;
  std::vector<char> buf(text.begin(), text.end());
  // A writable, zero-padded copy of at least 256 bytes; a nonzero reply means the plug-in
  // converted the text.
  buf.resize(std::max<size_t>(buf.size() + 1, 256), '\0');
  return Dispatch(effString2Parameter, index, 0, buf.data()) != 0;
}

float PluginHost::GetParameter(int index)
{
  if (index < 0 || index >= NumParams()) return 0.0f;
  return Vst2Host::GetParameter(index);
}

void PluginHost::SetParameter(int index, float value)
{
  if (index < 0 || index >= NumParams()) return;
  Vst2Host::SetParameter(index, value);
}

intptr_t PluginHost::CanDo(const char* what)
{
  // A writable copy including the terminator.
  std::vector<char> buf(what, what + std::strlen(what) + 1);
  return Dispatch(effCanDo, 0, 0, buf.data());
}

bool PluginHost::SetChunk(bool program, const std::vector<uint8_t>& bytes)
{
  // An empty chunk is refused without calling the plug-in.
  return !bytes.empty() && Vst2Host::SetChunk(program, bytes) != 0;
}

void PluginHost::SetMonoArrangement()
{
  VstSpeakerArrangement in, out;
  std::memset(&in, 0, sizeof in);
  std::memset(&out, 0, sizeof out);
  in.type = out.type = kSpeakerArrMono;
  in.numChannels = out.numChannels = 1;
  // Input and output are both declared as one mono channel: input as the value argument, output as
  // the pointer.
  Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&in), &out);
}

void PluginHost::Resume()
{
  // Does nothing when already running, so mains-on and effStartProcess are sent once; Suspend
  // undoes them in reverse order.
  if (!IsLoaded() || mRunning) return;
  Dispatch(effMainsChanged, 0, 1);
  Dispatch(effStartProcess);
  mRunning = true;
}

void PluginHost::Suspend()
{
  if (!IsLoaded() || !mRunning) return;
  Dispatch(effStopProcess);
  Dispatch(effMainsChanged, 0, 0);
  mRunning = false;
}

void PluginHost::SendBlockMidi(const TimedMidiEvent* events, int count, int64_t blockStart)
{
  if (count <= 0) return;
  // Resized before the pointers are taken, so each pointer refers to the current storage of
  // mMidiEvents.
  mMidiEvents.resize(static_cast<size_t>(count));
  mEventPtrs.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
  {
    // From a sequence, not played live: flags 0.
    mMidiEvents[i] = MakeVstMidiEvent(static_cast<int32_t>(events[i].frame - blockStart), events[i].bytes[0],
                                      events[i].bytes[1], events[i].bytes[2]);
    mEventPtrs[i] = reinterpret_cast<VstEvent*>(&mMidiEvents[i]);
  }
  SendEvents(mEventPtrs.data(), count);
}

}  // namespace qvrender
