#include "tools/render/PluginHost.h"

#include <dlfcn.h>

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
constexpr int32_t kHostVstVersion = 2400;
constexpr int32_t kHostVendorVersion = 10001;
constexpr const char* kHostVendor = "Havrik";
constexpr const char* kHostProduct = "quorvel-render";

void CopyBounded(char* dst, size_t size, const char* src)
{
  if (!dst || size == 0) return;
  size_t n = std::strlen(src);
  if (n >= size) n = size - 1;
  std::memcpy(dst, src, n);
  dst[n] = '\0';
}

// What the renderer answers whether or not it knows which instance asks
// (plug-ins call during VSTPluginMain, before the record is linked to us).
bool AnswerWithoutInstance(int32_t opcode, void* ptr, intptr_t* result)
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
    case kMasterGetLanguage:
      *result = 1;
      return true;  // English
    case kMasterGetAutomationState:
      *result = 1;
      return true;  // automation off
    case audioMasterGetCurrentProcessLevel:
      *result = kVstProcessLevelOffline;
      return true;
    case kMasterCanDo:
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
      return false;
  }
}

}  // namespace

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

PluginHost::~PluginHost()
{
  Close();
}

intptr_t PluginHost::HostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
  PluginHost* host = effect ? static_cast<PluginHost*>(effect->user) : nullptr;
  if (host && host->mEffect == effect) return host->OnHostCall(opcode, index, value, ptr, opt);
  intptr_t r = 0;
  AnswerWithoutInstance(opcode, ptr, &r);
  return r;
}

intptr_t PluginHost::OnHostCall(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
  (void)index;
  (void)value;
  (void)opt;
  intptr_t r = 0;
  if (AnswerWithoutInstance(opcode, ptr, &r)) return r;
  switch (opcode)
  {
    case audioMasterAutomate:
      ++mAutomationNotices;
      return 0;
    case audioMasterWantMidi:
      return 1;
    case audioMasterGetTime:
      ++mTimeQueries;
      return mTransport ? reinterpret_cast<intptr_t>(mTransport->TimeInfo()) : 0;
    case kMasterGetSampleRate:
      return static_cast<intptr_t>(mSampleRate);
    case kMasterGetBlockSize:
      return mBlockSize;
    case audioMasterProcessEvents:
      return 0;  // MIDI out goes nowhere in an offline render
    case kMasterIOChanged:
      return 0;  // the channel layout is fixed for the whole render
    default:
      return 0;
  }
}

bool PluginHost::Load(const std::string& path, std::string* error)
{
  Close();
  dlerror();
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module)
  {
    const char* why = dlerror();
    *error = "cannot load plug-in '" + path + "': " + (why ? why : "unknown reason");
    return false;
  }
  auto entry = reinterpret_cast<VstPluginMainProc>(dlsym(module, "VSTPluginMain"));
  // Older plug-ins (and some current Linux builds) export the entry only
  // under its original name.
  if (!entry) entry = reinterpret_cast<VstPluginMainProc>(dlsym(module, "main"));
  if (!entry)
  {
    dlclose(module);
    *error = "'" + path + "' is not a VST 2 plug-in (it has no VSTPluginMain)";
    return false;
  }
  AEffect* effect = entry(&PluginHost::HostCallback);
  if (!effect)
  {
    dlclose(module);
    *error = "plug-in '" + path + "' refused to create an instance (VSTPluginMain returned null)";
    return false;
  }
  std::string bad;
  if (effect->magic != kEffectMagic)
    bad = "its effect record has a wrong magic number";
  else if (!effect->dispatcher)
    bad = "its effect record has no dispatcher";
  else if (effect->numInputs < 0 || effect->numInputs > kMaxPluginChannels || effect->numOutputs < 0 ||
           effect->numOutputs > kMaxPluginChannels)
    bad = "it reports " + std::to_string(effect->numInputs) + " inputs and " + std::to_string(effect->numOutputs) +
          " outputs";
  else if (effect->numParams < 0 || effect->numParams > kMaxPluginParams)
    bad = "it reports " + std::to_string(effect->numParams) + " parameters";
  if (!bad.empty())
  {
    // A record we cannot trust is not closed through its dispatcher either.
    dlclose(module);
    *error = "plug-in '" + path + "' is unusable: " + bad;
    return false;
  }
  // A negative or absurd program count is read as "no programs".
  if (effect->numPrograms < 0 || effect->numPrograms > kMaxPluginPrograms) effect->numPrograms = 0;
  effect->user = this;
  mModule = module;
  mEffect = effect;
  mPath = path;
  mRunning = false;
  return true;
}

void PluginHost::Open(double sampleRate, int blockSize)
{
  if (!mEffect) return;
  mSampleRate = sampleRate;
  mBlockSize = blockSize;
  Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
  Dispatch(effSetBlockSize, 0, blockSize);
  Dispatch(effOpen);
  Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
  Dispatch(effSetBlockSize, 0, blockSize);
}

void PluginHost::Close()
{
  if (mEffect)
  {
    if (mRunning) Suspend();
    // effClose ends the instance; the record must not be touched afterwards.
    mEffect->dispatcher(mEffect, effClose, 0, 0, nullptr, 0.0f);
    mEffect = nullptr;
  }
  // The module itself stays mapped until the process ends: plug-ins commonly
  // keep process-wide state (caches, worker threads, atexit handlers) that
  // does not survive being unloaded, and a renderer ends soon after anyway.
  // dlopen counts references, so loading the same module again reuses it.
  mModule = nullptr;
  mRunning = false;
}

intptr_t PluginHost::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
  if (!mEffect || !mEffect->dispatcher) return 0;
  return mEffect->dispatcher(mEffect, opcode, index, value, ptr, opt);
}

std::string PluginHost::ReadText(int32_t opcode, int32_t index, size_t bound)
{
  char buf[kTextBuffer];
  std::memset(buf, 0, sizeof buf);
  Dispatch(opcode, index, 0, buf);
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
  return (r >= 0 && r < NumPrograms()) ? static_cast<int>(r) : 0;
}

void PluginHost::SetProgram(int index)
{
  if (index < 0 || index >= NumPrograms()) return;
  Dispatch(kEffBeginSetProgram);
  Dispatch(effSetProgram, 0, index);
  Dispatch(kEffEndSetProgram);
}

void PluginHost::SetProgramName(const std::string& name)
{
  // The interface's program-name field holds 24 bytes with the terminator.
  char buf[kVstMaxProgNameLen];
  CopyBounded(buf, sizeof buf, name.c_str());
  Dispatch(effSetProgramName, 0, 0, buf);
}

float PluginHost::GetParameter(int index)
{
  if (!mEffect || !mEffect->getParameter || index < 0 || index >= NumParams()) return 0.0f;
  return mEffect->getParameter(mEffect, index);
}

void PluginHost::SetParameter(int index, float value)
{
  if (!mEffect || !mEffect->setParameter || index < 0 || index >= NumParams()) return;
  mEffect->setParameter(mEffect, index, value);
}

bool PluginHost::String2Parameter(int index, const std::string& text)
{
  if (index < 0 || index >= NumParams()) return false;
  std::vector<char> buf(text.begin(), text.end());
  buf.resize(std::max<size_t>(buf.size() + 1, 256), '\0');
  return Dispatch(effString2Parameter, index, 0, buf.data()) != 0;
}

intptr_t PluginHost::CanDo(const char* what)
{
  std::vector<char> buf(what, what + std::strlen(what) + 1);
  return Dispatch(effCanDo, 0, 0, buf.data());
}

bool PluginHost::GetChunk(bool program, std::vector<uint8_t>* bytes)
{
  void* data = nullptr;
  const intptr_t size = Dispatch(effGetChunk, program ? 1 : 0, 0, &data);
  // Chunks beyond a gigabyte are a broken answer, not a state.
  if (size <= 0 || size > (intptr_t(1) << 30) || !data) return false;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  bytes->assign(p, p + size);
  return true;
}

bool PluginHost::SetChunk(bool program, const std::vector<uint8_t>& bytes)
{
  if (bytes.empty()) return false;
  std::vector<uint8_t> copy(bytes);  // the plug-in may keep or scribble on what it is given
  return Dispatch(effSetChunk, program ? 1 : 0, static_cast<intptr_t>(copy.size()), copy.data()) != 0;
}

void PluginHost::SetMonoArrangement()
{
  VstSpeakerArrangement in, out;
  std::memset(&in, 0, sizeof in);
  std::memset(&out, 0, sizeof out);
  in.type = out.type = kSpeakerArrMono;
  in.numChannels = out.numChannels = 1;
  Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&in), &out);
}

void PluginHost::Resume()
{
  if (!mEffect || mRunning) return;
  Dispatch(effMainsChanged, 0, 1);
  Dispatch(kEffStartProcess);
  mRunning = true;
}

void PluginHost::Suspend()
{
  if (!mEffect || !mRunning) return;
  Dispatch(kEffStopProcess);
  Dispatch(effMainsChanged, 0, 0);
  mRunning = false;
}

void PluginHost::SendMidi(const TimedMidiEvent* events, int count, int64_t blockStart)
{
  if (count <= 0) return;
  mMidiEvents.assign(static_cast<size_t>(count), VstMidiEvent{});
  mEventPtrs.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
  {
    VstMidiEvent& e = mMidiEvents[i];
    e.type = kVstMidiType;
    e.byteSize = sizeof(VstMidiEvent);
    e.deltaFrames = static_cast<int32_t>(events[i].frame - blockStart);
    e.flags = 0;  // from a sequence, not played live
    for (int k = 0; k < 3; ++k) e.midiData[k] = static_cast<char>(events[i].bytes[k]);
    mEventPtrs[i] = reinterpret_cast<VstEvent*>(&e);
  }
  // VstEvents is declared with two pointers and used with numEvents of them:
  // lay it out by hand in pointer-aligned storage.
  const size_t words = 2 + static_cast<size_t>(std::max(count, 2));
  mEventList.assign(words, 0);
  auto* list = reinterpret_cast<VstEvents*>(mEventList.data());
  list->numEvents = count;
  list->reserved = 0;
  std::memcpy(reinterpret_cast<char*>(mEventList.data()) + offsetof(VstEvents, events), mEventPtrs.data(),
              sizeof(VstEvent*) * static_cast<size_t>(count));
  Dispatch(effProcessEvents, 0, 0, list);
}

}  // namespace qvrender
