// A pass-through effect on the plug-in framework, built into its own module the
// way a product is, so the binding can be tested through dlopen like any host
// would see it. Audio passes unchanged. The effect is shaped like a product (42
// parameters of every kind, 30 programs, stereo and mono I/O, MIDI) and has texts
// longer than the host's fields, to exercise every bound.
//
// It shows what happened inside it through the interface itself:
// - MIDI in is echoed out (the base's MIDI thru), SysEx in is echoed out;
// - control change 20 (value = parameter index) moves that parameter as an
//   editor gesture would (begin edit, value 0.5, end edit); control change 21
//   announces a program change to the host; control change 22 makes the next
//   block's render loop allocate (what a real-time plug-in must never do);
// - effGetMidiKeyName answers "Key N" for notes 0-127, and for the negative key
//   numbers of EDiag a text describing its state (see below).

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/TextCopy.h"
#include "framework/vst2/IEffectVST.h"

namespace
{

// Formats into a key-name buffer; the binding cuts what it passes on to 64 bytes.
void Say(char* buf, const char* format, ...)
{
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, 64, format, args);
  va_end(args);
}

constexpr int kNumParams = 42;
constexpr int kNumPresets = 30;
constexpr int kUniqueID = 0x51765074;  // 'QvPt'
constexpr int kMfrID = 0x56617A61;     // 'Vaza'

enum EParams
{
  kFirstDouble = 0,  // 0-36: plain doubles 0..1, step 0.001
  kGainDb = 37,      // -24..24 dB, step 0.1
  kSteps = 38,       // int 1..16
  kOddOnly = 39,     // double with shape 2
  kMute = 40,        // bool
  kMode = 41         // enum "Low" / "Mid" / "High"
};

// Diagnostic key numbers for effGetMidiKeyName.
enum EDiag
{
  kDiagLifecycle = -1,     // event letters: H identified, R reset, A/a activate on/off, P presets changed
  kDiagParamChanges = -2,  // number of OnParamChange calls
  kDiagHost = -3,          // "host hostVersion" (packed version, decimal)
  kDiagTimeA = -4,         // GetTime: "tempo samplePos ppqPos lastBar"
  kDiagTimeB = -5,         // GetTime: "cycleStart cycleEnd num den running loop"
  kDiagQueries = -6,       // "GetTempo GetTimeSig-num GetTimeSig-den GetSamplePos"
  kDiagRate = -7,          // "sampleRate blockSize"
  kDiagExtensions = -8,    // host extension bits
  kDiagOffline = -9,       // IsRenderingOffline() now
  kDiagBlocks = -10,       // "blocks lastFrames"
  kDiagIdle = -11,         // OnIdle calls
  kDiagRenderFlush = -12   // flush-to-zero and denormals-are-zero bits while the last block rendered
};

class PassThroughEffect : public IEffectVST
{
public:
  explicit PassThroughEffect(IInstanceInfo info)
      : IEffectVST(info, kNumParams, "1-1 2-2", kNumPresets,
                   "Quorvel Binding Pass-Through Test Effect",  // 40 characters
                   "", "Havrik Test Laboratories for Plug-in Bindings and Their Host Interfaces", 0x10203, kUniqueID,
                   kMfrID, 0, true, false, false, 0)
  {
    // Presets first, while the parameters are still blank, as a product does: every
    // value is then read as a double, and the parameters not named store 0.0. Steps
    // (1..16) is named in each, so every stored value lies in its range and a bank
    // reads back exactly as it was written.
    MakePresetFromNamedParams("Unity", 3, 0, 0.25, kMode, 1.0, kSteps, 4.0);
    MakePresetFromNamedParams("Second", 3, 1, 0.75, kMute, 1.0, kSteps, 2.0);
    MakePresetFromNamedParams("A Preset Name Longer Than Twenty-Four", 1, kSteps, 9.0);

    for (int i = kFirstDouble; i < kGainDb; ++i)
    {
      char name[64];
      std::snprintf(name, sizeof(name), "Param %d", i);
      GetParam(i)->InitDouble(name, 0.5, 0.0, 1.0, 0.001, "%");
    }
    // Longer than a parameter name field: the base cuts it to 31 characters.
    GetParam(0)->InitDouble("A Parameter Name Of Forty Characters Long", 0.5, 0.0, 1.0, 0.001, "%");
    GetParam(kGainDb)->InitDouble("Gain", 0.0, -24.0, 24.0, 0.1, "dB");
    GetParam(kSteps)->InitInt("Steps", 4, 1, 16, "steps");
    GetParam(kOddOnly)->InitDouble("Shaped", 0.5, 0.0, 1.0, 0.001, "", "", 2.0);
    GetParam(kMute)->InitBool("Mute", false);
    GetParam(kMode)->InitEnum("Mode", 0, 3);
    GetParam(kMode)->SetDisplayText(0, "Low");
    GetParam(kMode)->SetDisplayText(1, "Mid");
    GetParam(kMode)->SetDisplayText(2, "High");
  }

  void Reset() override
  {
    IEffectBase::Reset();
    Log('R');
  }

  void OnActivate(bool active) override
  {
    IEffectBase::OnActivate(active);
    Log(active ? 'A' : 'a');
  }

  void OnHostIdentified() override { Log('H'); }
  void PresetsChangedByHost() override { Log('P'); }
  void OnIdle() override { ++mIdleCount; }

  void OnParamChange(int paramIdx) override
  {
    IEffectBase::OnParamChange(paramIdx);
    ++mParamChanges;
  }

  void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) override
  {
    // The host queries a product makes once per block, each on its own.
    GetTime(&mTime);
    mTempo = GetTempo();
    GetTimeSig(&mNum, &mDenom);
    mSamplePos = GetSamplePos();
    ++mBlocks;
    mLastFrames = nFrames;
#if defined(__SSE__) || defined(__x86_64__)
    mRenderFlush = static_cast<int>(_mm_getcsr() & 0x8040u);
#endif
    if (mAllocateInRenderLoop)
    {
      mAllocateInRenderLoop = false;
      mHeld.push_back(static_cast<double>(nFrames));
    }
    IEffectBase::ProcessDoubleReplacing(inputs, outputs, nFrames);
  }

  void ProcessMidiMsg(IMidiMsg* pMsg) override
  {
    if (pMsg->StatusMsg() == IMidiMsg::kControlChange && pMsg->mData1 == 20)
    {
      const int idx = pMsg->mData2;
      if (idx < NParams())
      {
        BeginInformHostOfParamChange(idx);
        SetParameterFromGUI(idx, 0.5);
        EndInformHostOfParamChange(idx);
      }
      return;
    }
    if (pMsg->StatusMsg() == IMidiMsg::kControlChange && pMsg->mData1 == 21)
    {
      InformHostOfProgramChange();
      return;
    }
    if (pMsg->StatusMsg() == IMidiMsg::kControlChange && pMsg->mData1 == 22)
    {
      mAllocateInRenderLoop = true;
      return;
    }
    IEffectBase::ProcessMidiMsg(pMsg);
  }

  void ProcessSysEx(ISysEx* pSysEx) override
  {
    SendSysEx(pSysEx);
  }

  bool MidiNoteName(int noteNumber, char* buf) override
  {
    if (noteNumber >= 0 && noteNumber < 128)
    {
      Say(buf, "Key %d", noteNumber);
      return true;
    }
    switch (noteNumber)
    {
      case kDiagLifecycle:
        Say(buf, "%s", mLifecycle.c_str());
        return true;
      case kDiagParamChanges:
        Say(buf, "%d", mParamChanges);
        return true;
      case kDiagHost:
        Say(buf, "%d %d", static_cast<int>(KnownHost()), KnownHostVersion());
        return true;
      case kDiagTimeA:
        Say(buf, "%.10g %.10g %.10g %.10g", mTime.tempo, mTime.samplePos, mTime.ppqPos, mTime.lastBar);
        return true;
      case kDiagTimeB:
        Say(buf, "%.10g %.10g %d %d %d %d", mTime.cycleStart, mTime.cycleEnd, mTime.numerator, mTime.denominator,
            mTime.transportIsRunning ? 1 : 0, mTime.transportLoopEnabled ? 1 : 0);
        return true;
      case kDiagQueries:
        Say(buf, "%.10g %d %d %d", mTempo, mNum, mDenom, mSamplePos);
        return true;
      case kDiagRate:
        Say(buf, "%.10g %d", GetSampleRate(), GetBlockSize());
        return true;
      case kDiagExtensions:
        Say(buf, "%d", GetHostExtensions());
        return true;
      case kDiagOffline:
        Say(buf, "%d", IsRenderingOffline() ? 1 : 0);
        return true;
      case kDiagBlocks:
        Say(buf, "%d %d", mBlocks, mLastFrames);
        return true;
      case kDiagIdle:
        Say(buf, "%d", mIdleCount);
        return true;
      case kDiagRenderFlush:
        Say(buf, "%d", mRenderFlush);
        return true;
      default:
        return IEffectBase::MidiNoteName(noteNumber, buf);
    }
  }

private:
  void Log(char c)
  {
    // Bounded: the newest events are the interesting ones.
    if (mLifecycle.size() >= 60) mLifecycle.erase(0, 1);
    mLifecycle.push_back(c);
  }

  std::string mLifecycle;
  int mParamChanges = 0;
  int mIdleCount = 0;
  ITimeInfo mTime;
  double mTempo = -1.0;
  int mNum = -1;
  int mDenom = -1;
  int mSamplePos = -1;
  int mBlocks = 0;
  int mLastFrames = 0;
  int mRenderFlush = -1;
  bool mAllocateInRenderLoop = false;
  std::vector<double> mHeld;
};

}  // namespace

IEffectVST* CreatePluginInstance(IInstanceInfo instanceInfo)
{
  return new PassThroughEffect(instanceInfo);
}
