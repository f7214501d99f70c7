#include "Quorvel/Quorvel.h"

#include <mutex>
#include <new>

#include "Quorvel/HostNumbers.h"

namespace
{
constexpr int kUniqueID = 0x52697A69;  // 'Rizi'
constexpr int kMfrID = 0x56617A61;     // 'Vaza'
constexpr int kVersion = 0x10001;      // 1.0.1
}  // namespace

Quorvel::Quorvel(IInstanceInfo instanceInfo)
    : IEffectBinding(instanceInfo, kNumParams, "1-1 2-2", kNumPrograms, "Quorvel", "", "Havrik", kVersion, kUniqueID,
                     kMfrID, 0, true, false, false, 0)
{
  // The sequencer must be able to count before the first block, even for a host
  // that processes without opening the instance first.
  if (IsUsableSampleRate(GetSampleRate())) mSeqSampleRate = TruncToInt32(GetSampleRate());
  mTempo = mTimeInfo.tempo;

  // The presets are made while the parameters are still blank, so every value
  // of the preset table goes in as a double.
  CreatePresets();
  CreateParams();
  CreateGraphics();

  mMIDIReceiver.mNoteOn.Connect(this, &Quorvel::onNoteOn);
  mMIDIReceiver.mNoteOff.Connect(this, &Quorvel::onNoteOff);

  mFilterLFO.setFrequency(6.0);
  mFilterLFO.setMuted(false);
  mAmpLFO.setFrequency(6.0);
  mAmpLFO.setMuted(false);

  mCurrentStep = 0;
  mStepTriggered = false;
  mRetrigger = false;
  mReleased = false;
  mFade = 1.0f;
  updateStepTiming();

  // Allocated here, never on the audio thread. Without it the sines are
  // computed as they come.
  mSineStore.reset(new (std::nothrow) float[kSineStoreSize]);
}

Quorvel::~Quorvel() = default;

void Quorvel::Reset()
{
  std::lock_guard<std::recursive_mutex> lock(GetMutex());
  applySampleRate();
}

void Quorvel::applySampleRate()
{
  // Every sample-based part follows the host's rate, so the gate stays locked to
  // the beat and the envelopes and LFOs keep their times at any rate. A rate the
  // sequencer cannot count in (zero, negative, not a number) is ignored.
  const double rate = GetSampleRate();
  if (!IsUsableSampleRate(rate)) return;
  mAmpEnv.setSampleRate(rate);
  mFilterEnv.setSampleRate(rate);
  mFilterLFO.setSampleRate(rate);
  mAmpLFO.setSampleRate(rate);
  mSeqSampleRate = TruncToInt32(rate);
  updateStepTiming();
}

void Quorvel::OnHostIdentified()
{
  if (IsUsableSampleRate(GetSampleRate())) mSeqSampleRate = TruncToInt32(GetSampleRate());
  GetTime(&mTimeInfo);
  mTempo = mTimeInfo.tempo;
  updateStepTiming();
}

void Quorvel::ProcessMidiMsg(IMidiMsg* pMsg)
{
  if (pMsg) mMIDIReceiver.onMessageReceived(*pMsg);
}

void Quorvel::onNoteOn(int, int)
{
  mAmpEnv.enterStage(kStageAttack);
  mFilterEnv.enterStage(kStageAttack);
}

void Quorvel::onNoteOff(int, int)
{
  mAmpEnv.enterStage(kStageRelease);
  mFilterEnv.enterStage(kStageRelease);
}

IEffectBinding* CreatePluginInstance(IInstanceInfo instanceInfo)
{
  return new (std::nothrow) Quorvel(instanceInfo);
}
