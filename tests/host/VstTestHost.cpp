#include "tests/host/VstTestHost.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

namespace qvtest
{

namespace
{

// The instance being created: the record's user field is not set yet while
// VSTPluginMain runs, so a plug-in that asks its host something during
// construction is answered by the host on this thread.
thread_local VstTestHost* tLoadingHost = nullptr;

constexpr unsigned char kGuard = 0xA5;
constexpr int kGuardBytes = 64;
constexpr int32_t kValidityBits = 0xFF00;

}  // namespace

VstTestHost::VstTestHost()
{
  std::memset(&mTime, 0, sizeof(mTime));
  mTime = MakeTime(120.0, 4, 4);
  std::memset(&mTimeAnswer, 0, sizeof(mTimeAnswer));
}

VstTestHost::~VstTestHost()
{
  Close();
  if (mModule) dlclose(mModule);
}

bool VstTestHost::Load(const std::string& path, const char* entrySymbol)
{
  if (mModule || mEffect)
  {
    mError = "this host already holds a plug-in";
    return false;
  }
  mModule = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!mModule)
  {
    const char* e = dlerror();
    mError = std::string("dlopen failed: ") + (e ? e : "unknown error");
    return false;
  }
  void* sym = dlsym(mModule, entrySymbol);
  if (!sym)
  {
    mError = std::string("no entry symbol ") + entrySymbol;
    return false;
  }
  VstPluginMainProc entry = reinterpret_cast<VstPluginMainProc>(sym);
  tLoadingHost = this;
  AEffect* effect = entry(&VstTestHost::HostCallback);
  tLoadingHost = nullptr;
  if (!effect)
  {
    mError = "the entry point returned no effect record";
    return false;
  }
  if (effect->magic != kEffectMagic)
  {
    mError = "the effect record has a wrong magic number";
    return false;
  }
  effect->user = this;
  mEffect = effect;
  return true;
}

intptr_t VstTestHost::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
  if (!mEffect) return 0;
  return mEffect->dispatcher(mEffect, opcode, index, value, ptr, opt);
}

void VstTestHost::Close()
{
  if (!mEffect) return;
  AEffect* e = mEffect;
  mEffect = nullptr;
  e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
}

void VstTestHost::Start(float rate, int32_t blockSize)
{
  Open();
  SetSampleRate(rate);
  SetBlockSize(blockSize);
  Resume();
}

std::string VstTestHost::TextQuery(int32_t opcode, int32_t index, int bufferSize, intptr_t* result)
{
  mTextOverrun = false;
  if (bufferSize < 1) bufferSize = 1;
  std::vector<unsigned char> buf(static_cast<size_t>(bufferSize) + kGuardBytes, kGuard);
  buf[0] = 0;  // hosts commonly hand over an empty string
  intptr_t r = Dispatch(opcode, index, 0, buf.data());
  if (result) *result = r;
  const unsigned char* end = buf.data() + bufferSize;
  const bool guardIntact = std::all_of(end, end + kGuardBytes, [](unsigned char c) { return c == kGuard; });
  const void* nul = std::memchr(buf.data(), 0, static_cast<size_t>(bufferSize));
  mTextOverrun = !guardIntact || nul == nullptr;
  size_t len = nul ? static_cast<const unsigned char*>(nul) - buf.data() : static_cast<size_t>(bufferSize);
  return std::string(reinterpret_cast<const char*>(buf.data()), len);
}

std::string VstTestHost::ParamName(int idx, int bufferSize)
{
  return TextQuery(effGetParamName, idx, bufferSize);
}
std::string VstTestHost::ParamLabel(int idx, int bufferSize)
{
  return TextQuery(effGetParamLabel, idx, bufferSize);
}
std::string VstTestHost::ParamDisplay(int idx, int bufferSize)
{
  return TextQuery(effGetParamDisplay, idx, bufferSize);
}
std::string VstTestHost::ProgramName(int bufferSize)
{
  return TextQuery(effGetProgramName, 0, bufferSize);
}
std::string VstTestHost::ProgramNameIndexed(int idx, intptr_t* result, int bufferSize)
{
  return TextQuery(effGetProgramNameIndexed, idx, bufferSize, result);
}
std::string VstTestHost::EffectName(int bufferSize)
{
  return TextQuery(effGetEffectName, 0, bufferSize);
}
std::string VstTestHost::VendorString(int bufferSize)
{
  return TextQuery(effGetVendorString, 0, bufferSize);
}
std::string VstTestHost::ProductString(int bufferSize)
{
  return TextQuery(effGetProductString, 0, bufferSize);
}

std::vector<uint8_t> VstTestHost::GetChunk(bool program)
{
  void* data = nullptr;
  intptr_t size = Dispatch(effGetChunk, program ? 1 : 0, 0, &data);
  if (size <= 0 || !data) return {};
  const uint8_t* p = static_cast<const uint8_t*>(data);
  return std::vector<uint8_t>(p, p + size);
}

intptr_t VstTestHost::SetChunk(bool program, const std::vector<uint8_t>& bytes)
{
  // A copy, so the plug-in cannot rely on the test's vector staying alive.
  std::vector<uint8_t> copy(bytes);
  return Dispatch(effSetChunk, program ? 1 : 0, static_cast<intptr_t>(copy.size()),
                  copy.empty() ? nullptr : copy.data());
}

void VstTestHost::ProcessReplacing(AudioBuffers<float>& in, AudioBuffers<float>& out)
{
  ProcessReplacing(in, out, in.Frames());
}

void VstTestHost::ProcessAccumulating(AudioBuffers<float>& in, AudioBuffers<float>& out)
{
  ProcessAccumulating(in, out, in.Frames());
}

void VstTestHost::ProcessDouble(AudioBuffers<double>& in, AudioBuffers<double>& out)
{
  ProcessDouble(in, out, in.Frames());
}

void VstTestHost::ProcessReplacing(AudioBuffers<float>& in, AudioBuffers<float>& out, int32_t frames)
{
  if (mEffect) mEffect->processReplacing(mEffect, in.Pointers(), out.Pointers(), frames);
}

void VstTestHost::ProcessAccumulating(AudioBuffers<float>& in, AudioBuffers<float>& out, int32_t frames)
{
  if (mEffect) mEffect->process(mEffect, in.Pointers(), out.Pointers(), frames);
}

void VstTestHost::ProcessDouble(AudioBuffers<double>& in, AudioBuffers<double>& out, int32_t frames)
{
  if (mEffect) mEffect->processDoubleReplacing(mEffect, in.Pointers(), out.Pointers(), frames);
}

intptr_t VstTestHost::SendMidi(int32_t deltaFrames, uint8_t status, uint8_t data1, uint8_t data2)
{
  VstMidiEvent ev;
  std::memset(&ev, 0, sizeof(ev));
  ev.type = kVstMidiType;
  ev.byteSize = sizeof(VstMidiEvent);
  ev.deltaFrames = deltaFrames;
  ev.midiData[0] = static_cast<char>(status);
  ev.midiData[1] = static_cast<char>(data1);
  ev.midiData[2] = static_cast<char>(data2);
  return SendEvents({reinterpret_cast<VstEvent*>(&ev)});
}

intptr_t VstTestHost::SendEvents(const std::vector<VstEvent*>& events)
{
  // The list is variable-length: header, then numEvents pointers.
  const size_t n = events.size();
  const size_t bytes = offsetof(VstEvents, events) + std::max<size_t>(n, 2) * sizeof(VstEvent*);
  std::vector<uint64_t> storage((bytes + 7) / 8, 0);
  VstEvents* list = reinterpret_cast<VstEvents*>(storage.data());
  list->numEvents = static_cast<int32_t>(n);
  list->reserved = 0;
  for (size_t i = 0; i < n; ++i) list->events[i] = events[i];
  return Dispatch(effProcessEvents, 0, 0, list);
}

void VstTestHost::SetTime(const VstTimeInfo& t)
{
  std::lock_guard<std::mutex> g(mLock);
  mTime = t;
  mHasTime = true;
}

void VstTestHost::SetNoTime()
{
  std::lock_guard<std::mutex> g(mLock);
  mHasTime = false;
}

void VstTestHost::SetTimeMaskAware(bool on)
{
  std::lock_guard<std::mutex> g(mLock);
  mTimeMaskAware = on;
}

VstTimeInfo VstTestHost::MakeTime(double tempo, int num, int denom, double samplePos, double ppqPos, double sampleRate)
{
  VstTimeInfo t;
  std::memset(&t, 0, sizeof(t));
  t.samplePos = samplePos;
  t.sampleRate = sampleRate;
  t.ppqPos = ppqPos;
  t.tempo = tempo;
  t.timeSigNumerator = num;
  t.timeSigDenominator = denom;
  t.flags = kVstTempoValid | kVstTimeSigValid | kVstPpqPosValid;
  return t;
}

void VstTestHost::SetProductString(const std::string& s)
{
  std::lock_guard<std::mutex> g(mLock);
  mProduct = s;
}

void VstTestHost::SetVendorVersion(intptr_t v)
{
  std::lock_guard<std::mutex> g(mLock);
  mVendorVersion = v;
}

void VstTestHost::SetProcessLevel(intptr_t level)
{
  std::lock_guard<std::mutex> g(mLock);
  mProcessLevel = level;
}

void VstTestHost::SetAcceptEvents(bool accept)
{
  std::lock_guard<std::mutex> g(mLock);
  mAcceptEvents = accept;
}

void VstTestHost::SetRecording(bool on)
{
  std::lock_guard<std::mutex> g(mLock);
  mRecording = on;
}

std::vector<HostCall> VstTestHost::Calls() const
{
  std::lock_guard<std::mutex> g(mLock);
  return mCalls;
}

int VstTestHost::CountCalls(int32_t opcode) const
{
  std::lock_guard<std::mutex> g(mLock);
  return static_cast<int>(
      std::count_if(mCalls.begin(), mCalls.end(), [opcode](const HostCall& c) { return c.opcode == opcode; }));
}

std::vector<intptr_t> VstTestHost::TimeRequestMasks() const
{
  std::lock_guard<std::mutex> g(mLock);
  return mTimeMasks;
}

std::vector<AutomationCall> VstTestHost::Automation() const
{
  std::lock_guard<std::mutex> g(mLock);
  return mAutomation;
}

std::vector<EditNotice> VstTestHost::EditNotices() const
{
  std::lock_guard<std::mutex> g(mLock);
  return mEdits;
}

std::vector<SentEvent> VstTestHost::SentEvents() const
{
  std::lock_guard<std::mutex> g(mLock);
  return mSent;
}

void VstTestHost::ClearRecords()
{
  std::lock_guard<std::mutex> g(mLock);
  mCalls.clear();
  mTimeMasks.clear();
  mAutomation.clear();
  mEdits.clear();
  mSent.clear();
}

intptr_t VstTestHost::HostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
  VstTestHost* host = effect && effect->user ? static_cast<VstTestHost*>(effect->user) : tLoadingHost;
  if (!host) return opcode == audioMasterVersion ? kHostVstVersion : 0;
  return host->Answer(opcode, index, value, ptr, opt);
}

intptr_t VstTestHost::Answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
  std::lock_guard<std::mutex> g(mLock);
  if (mRecording) mCalls.push_back(HostCall{opcode, index, value, ptr != nullptr, opt});
  switch (opcode)
  {
    case audioMasterVersion:
      return kHostVstVersion;
    case audioMasterAutomate:
      if (mRecording) mAutomation.push_back(AutomationCall{index, opt});
      return 0;
    case audioMasterBeginEdit:
      if (mRecording) mEdits.push_back(EditNotice{index, true});
      return 0;
    case audioMasterEndEdit:
      if (mRecording) mEdits.push_back(EditNotice{index, false});
      return 0;
    case audioMasterGetTime:
    {
      if (mRecording) mTimeMasks.push_back(value);
      if (!mHasTime) return 0;
      mTimeAnswer = mTime;
      if (mTimeMaskAware)
        mTimeAnswer.flags =
            (mTime.flags & ~kValidityBits) | (mTime.flags & kValidityBits & static_cast<int32_t>(value));
      return reinterpret_cast<intptr_t>(&mTimeAnswer);
    }
    case audioMasterProcessEvents:
    {
      const VstEvents* list = static_cast<const VstEvents*>(ptr);
      if (!list) return 0;
      for (int32_t i = 0; mRecording && i < list->numEvents; ++i)
      {
        const VstEvent* e = list->events[i];
        if (!e) continue;
        SentEvent s;
        s.type = e->type;
        s.byteSize = e->byteSize;
        s.deltaFrames = e->deltaFrames;
        if (e->type == kVstMidiType)
        {
          const VstMidiEvent* m = reinterpret_cast<const VstMidiEvent*>(e);
          for (int k = 0; k < 4; ++k) s.midi[k] = static_cast<uint8_t>(m->midiData[k]);
        }
        else if (e->type == kVstSysExType)
        {
          const VstMidiSysexEvent* x = reinterpret_cast<const VstMidiSysexEvent*>(e);
          s.dumpBytes = x->dumpBytes;
          if (x->sysexDump && x->dumpBytes > 0)
            s.sysex.assign(reinterpret_cast<const uint8_t*>(x->sysexDump),
                           reinterpret_cast<const uint8_t*>(x->sysexDump) + x->dumpBytes);
        }
        mSent.push_back(std::move(s));
      }
      return mAcceptEvents ? 1 : 0;
    }
    case audioMasterGetCurrentProcessLevel:
      return mProcessLevel;
    case audioMasterGetProductString:
    {
      // The nominal size of a product string, whatever the plug-in passed.
      if (!ptr) return 0;
      char* out = static_cast<char*>(ptr);
      const size_t n = std::min(mProduct.size(), static_cast<size_t>(kVstMaxProductStrLen - 1));
      std::memcpy(out, mProduct.data(), n);
      out[n] = 0;
      return n > 0 ? 1 : 0;
    }
    case audioMasterGetVendorVersion:
      return mVendorVersion;
    default:
      return 0;  // audioMasterWantMidi, audioMasterUpdateDisplay and the rest: recorded only
  }
}

}  // namespace qvtest
