/*
 * Answers the plug-in's host calls and keeps the test's records. Callbacks arrive through
 * OnPluginCall, which first runs any hook registered for that opcode outside the lock and then
 * calls Answer. Answer, under mLock, appends the raw call and any automation, edit, time-mask or
 * event record, and picks its reply from the values the setters stored. The setters and readers
 * take the same mutex and the readers return copies, so a test may read records while another
 * thread drives the instance. Text queries run against a buffer followed by guard bytes so
 * overruns show.
 */
#include "tests/host/VstTestHost.h"

#include <algorithm>
#include <cstring>

namespace qvtest
{

namespace
{

constexpr unsigned char kGuard = 0xA5;
constexpr int kGuardBytes = 64;
// These are the validity bits of the time record's flags; bits outside this mask always pass
// through to the answer unchanged.
constexpr int32_t kValidityBits = 0xFF00;

}  // namespace

VstTestHost::~VstTestHost()
{
  // The plug-in may call its host while it closes: close while this host answers.
  Close();
}

bool VstTestHost::Load(const std::string& path, const char* entrySymbol)
{
  // Failure text goes straight into mError, which LastError returns.
  return Vst2Host::Load(path, &mError, entrySymbol);
}

std::string VstTestHost::TextQuery(int32_t opcode, int32_t index, int bufferSize, intptr_t* result)
{
  mTextOverrun = false;
  // A size below 1 is raised to 1, so the buffer always has room for the preset empty string.
  if (bufferSize < 1) bufferSize = 1;
  std::vector<unsigned char> buf(static_cast<size_t>(bufferSize) + kGuardBytes, kGuard);
  buf[0] = 0;  // hosts commonly hand over an empty string
  intptr_t r = Dispatch(opcode, index, 0, buf.data());
  if (result) *result = r;
  const unsigned char* end = buf.data() + bufferSize;
  // Any changed guard byte means the plug-in wrote past bufferSize.
  const bool guardIntact = std::all_of(end, end + kGuardBytes, [](unsigned char c) { return c == kGuard; });
  const void* nul = std::memchr(buf.data(), 0, static_cast<size_t>(bufferSize));
  // Both a write past the buffer and a text with no NUL inside it count as an overrun; in the
  // second case all bufferSize bytes are returned. Example: with bufferSize 8, if the plug-in
  // writes "Gain" and a NUL, the NUL is at 4, the guard is intact, and the result is "Gain" with
  // no overrun.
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
  std::vector<uint8_t> bytes;
  // The base call's result is ignored; an empty vector stands for no chunk.
  Vst2Host::GetChunk(program, &bytes);
  return bytes;
}

void VstTestHost::SetTime(const VstTimeInfo& t)
{
  // The lock is taken because Answer reads the base's time record under this same mutex.
  std::lock_guard<std::mutex> g(mLock);
  Vst2Host::SetTime(t);
}

void VstTestHost::SetNoTime()
{
  std::lock_guard<std::mutex> g(mLock);
  Vst2Host::SetNoTime();
}

void VstTestHost::SetTimeMaskAware(bool on)
{
  std::lock_guard<std::mutex> g(mLock);
  mTimeMaskAware = on;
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

void VstTestHost::OnHostCall(int32_t opcode, std::function<void()> hook)
{
  std::lock_guard<std::mutex> g(mLock);
  mHookOpcode = opcode;
  // The flag is atomic so OnPluginCall can test it without the lock; an empty hook clears it.
  mHasHook = static_cast<bool>(hook);
  mHook = std::move(hook);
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

intptr_t VstTestHost::OnPluginCall(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
  // Without a hook the call costs what a plain answer costs: no second lock.
  if (mHasHook)
  {
    // The hook is copied under the lock and run after the lock is released. A hook that calls into
    // the instance, which may in turn call the host, therefore does not block on the non-recursive
    // mLock.
    std::function<void()> hook;
    {
      std::lock_guard<std::mutex> g(mLock);
      if (opcode == mHookOpcode) hook = mHook;
    }
    if (hook) hook();
  }
  return Answer(opcode, index, value, ptr, opt);
}

intptr_t VstTestHost::Answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
  std::lock_guard<std::mutex> g(mLock);
  // With recording off no list grows, but the answers stay the same.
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
      const VstTimeInfo* time = TimeRecord();
      if (!time) return 0;
      // Copying into mTimeAnswer keeps the returned pointer valid after the lock is released,
      // until the next time query overwrites it.
      mTimeAnswer = *time;
      if (mTimeMaskAware)
        mTimeAnswer.flags =
            (time->flags & ~kValidityBits) | (time->flags & kValidityBits & static_cast<int32_t>(value));
      return reinterpret_cast<intptr_t>(&mTimeAnswer);
    }
    case audioMasterProcessEvents:
    {
      const VstEvents* list = static_cast<const VstEvents*>(ptr);
      if (!list) return 0;
      // Each event's fields are copied during the call; null entries are skipped, and with
      // recording off no event is read.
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
          // The declared dumpBytes is kept even when the dump pointer is null, in which case sysex
          // stays empty.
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
      // At most kVstMaxProductStrLen - 1 characters plus a NUL are written, whatever buffer the
      // plug-in passed; the answer is 1 only for a non-empty string.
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
