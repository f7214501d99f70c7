// Construction of the effect record, and the base's host-facing operations:
// everything the instance tells or asks the host goes through the host callback
// stored at construction, always with this instance's effect record.

#include "framework/vst2/IEffectVST.h"

#include <climits>
#include <cstring>

#include "framework/Log.h"
#include "framework/TextCopy.h"
#include "framework/vst2/VSTClosedRecords.h"
#include "framework/vst2/VSTEvents.h"

// Builds the effect record the host will drive. Every callback in the record is a static entry
// that finds this instance again through its object field.
IEffectVST::IEffectVST(IInstanceInfo instanceInfo, int nParams, const char* channelIOStr, int nPresets,
                       const char* effectName, const char* productName, const char* mfrName, int vendorVersion,
                       int uniqueID, int mfrID, int latency, bool plugDoesMidi, bool plugDoesChunks, bool plugIsInst,
                       int /*plugScChans: no side-chain buses in VST 2*/)
    : IEffectBase(nParams, channelIOStr, nPresets, effectName, productName, mfrName, vendorVersion, uniqueID, mfrID,
                  latency, plugDoesMidi, plugDoesChunks, plugIsInst, kAPIVST2),
      mHostCallback(instanceInfo.mVSTHostCallback)
{
  Trace(__func__, __LINE__, "%s", effectName);

  // Zeroing first leaves every record field not set below, such as reserved ones, at 0.
  std::memset(&mAEffect, 0, sizeof(mAEffect));
  mAEffect.magic = kEffectMagic;
  mAEffect.dispatcher = VSTDispatcher;
  mAEffect.getParameter = VSTGetParameter;
  mAEffect.setParameter = VSTSetParameter;
  mAEffect.numPrograms = nPresets;
  mAEffect.numParams = nParams;
  mAEffect.numInputs = NInChannels();
  mAEffect.numOutputs = NOutChannels();
  mAEffect.uniqueID = uniqueID;
  mAEffect.version = GetEffectVersion(true);
  mAEffect.ioRatio = 1.0f;
  mAEffect.process = VSTProcess;
  mAEffect.processReplacing = VSTProcessReplacing;
  mAEffect.processDoubleReplacing = VSTProcessDoubleReplacing;
  mAEffect.initialDelay = latency;
  // Both replacing callbacks are always offered, and the accumulating one is filled in as well.
  mAEffect.flags = effFlagsCanReplacing | effFlagsCanDoubleReplacing;
  if (plugDoesChunks) mAEffect.flags |= effFlagsProgramChunks;
  if (LegalIO(1, -1)) mAEffect.flags |= effFlagsCanMono;
  if (plugIsInst) mAEffect.flags |= effFlagsIsSynth;
  // FromRecord casts this pointer back, so it must be set before the record reaches the host.
  mAEffect.object = this;

  std::memset(&mEditRect, 0, sizeof(mEditRect));
  InitSpeakerArrangement(&mInputSpkrArr, NInChannels());
  InitSpeakerArrangement(&mOutputSpkrArr, NOutChannels());

  // All channels start connected, so processing has buffers before the host reports its own
  // connections.
  SetInputChannelConnections(0, NInChannels(), true);
  SetOutputChannelConnections(0, NOutChannels(), true);

  SetBlockSize(1024);
  // NoteRecordOpen is paired with NoteRecordClosed in the destructor, which is how FromRecord can
  // recognise a record used after close.
  NoteRecordOpen(&mAEffect);
}

IEffectVST::~IEffectVST()
{
  NoteRecordClosed(&mAEffect);
  mProgramState.Clear();
  mBankState.Clear();
}

IEffectVST* IEffectVST::FromRecord(AEffect* pEffect)
{
  if (!pEffect) return nullptr;
  // The closed check runs before object is read, because the instance behind a closed record may
  // already be gone.
  if (IsClosedRecord(pEffect)) ContractViolation("host", "a call reached an instance after the host closed it");
  return static_cast<IEffectVST*>(pEffect->object);
}

int IEffectVST::VSTSpkrArrType(int nchan)
{
  return nchan < 3 ? nchan - 1 : kSpeakerArrUserDefined;
}

void IEffectVST::InitSpeakerArrangement(VstSpeakerArrangement* pArr, int nChannels)
{
  std::memset(pArr, 0, sizeof(*pArr));
  pArr->type = VSTSpkrArrType(nChannels);
  // The record describes at most 8 speakers; a host reads numChannels of them.
  constexpr int kMaxSpeakers = static_cast<int>(sizeof(pArr->speakers) / sizeof(pArr->speakers[0]));
  // A bus wider than the record's speaker array keeps its user-defined type, but numChannels is
  // clamped to the array size.
  pArr->numChannels = nChannels < kMaxSpeakers ? nChannels : kMaxSpeakers;
}

intptr_t IEffectVST::CallHost(int32_t opcode, int32_t idx, intptr_t value, void* ptr, float opt)
{
  // Without a callback every query answers 0. HostTime then yields null, and IsRenderingOffline
  // yields false.
  if (!mHostCallback) return 0;
  return mHostCallback(&mAEffect, opcode, idx, value, ptr, opt);
}

// ---- Informing the host ----------------------------------------------------------

void IEffectVST::BeginInformHostOfParamChange(int paramIdx)
{
  CallHost(audioMasterBeginEdit, paramIdx);
}

void IEffectVST::InformHostOfParamChange(int paramIdx, double normalizedValue)
{
  CallHost(audioMasterAutomate, paramIdx, 0, nullptr, static_cast<float>(normalizedValue));
}

void IEffectVST::EndInformHostOfParamChange(int paramIdx)
{
  CallHost(audioMasterEndEdit, paramIdx);
}

void IEffectVST::InformHostOfProgramChange()
{
  CallHost(audioMasterUpdateDisplay);
}

bool IEffectVST::IsRenderingOffline()
{
  return CallHost(audioMasterGetCurrentProcessLevel) == kVstProcessLevelOffline;
}

// ---- Time and transport ------------------------------------------------------------

const VstTimeInfo* IEffectVST::HostTime(int32_t mask)
{
  // The host returns the record's address as an integer. It is null when the host has none or
  // there is no callback.
  return reinterpret_cast<const VstTimeInfo*>(CallHost(audioMasterGetTime, 0, mask));
}

int IEffectVST::GetSamplePos()
{
  const VstTimeInfo* t = HostTime(0);
  // The negated comparison also rejects NaN, which a plain samplePos < 0.0 test would let through.
  if (!t || !(t->samplePos >= 0.0)) return 0;
  // Rounded; a position beyond the int range saturates instead of overflowing.
  const double rounded = t->samplePos + 0.5;
  // For example, 41.6 gives 42, and 3e9 gives INT_MAX instead of an undefined conversion.
  if (rounded >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(rounded);
}

double IEffectVST::GetTempo()
{
  if (!mHostCallback) return 0.0;
  const VstTimeInfo* t = HostTime(kVstTempoValid);
  // Without the valid flag, tempo may hold anything, so it is not read. A negative tempo counts as
  // none.
  if (t && (t->flags & kVstTempoValid) && t->tempo >= 0.0) return t->tempo;
  return 0.0;
}

void IEffectVST::GetTimeSig(int* pNum, int* pDenom)
{
  // Zeroed first, so every early way out leaves both outputs at 0.
  if (pNum) *pNum = 0;
  if (pDenom) *pDenom = 0;
  const VstTimeInfo* t = HostTime(kVstTimeSigValid);
  if (t && (t->flags & kVstTimeSigValid) && t->timeSigNumerator >= 0 && t->timeSigDenominator >= 0)
  {
    if (pNum) *pNum = t->timeSigNumerator;
    if (pDenom) *pDenom = t->timeSigDenominator;
  }
}

void IEffectVST::GetTime(ITimeInfo* pTimeInfo)
{
  constexpr int32_t kWanted = kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstCyclePosValid | kVstTimeSigValid;
  const VstTimeInfo* t = HostTime(kWanted);
  // When none of the wanted flags is set, pTimeInfo is left entirely untouched.
  if (!pTimeInfo || !t || !(t->flags & kWanted)) return;

  // The sample position is copied without a flag check. Every other field is copied only when its
  // flag is set and its value is in range.
  pTimeInfo->samplePos = t->samplePos;
  if ((t->flags & kVstPpqPosValid) && t->ppqPos >= 0.0) pTimeInfo->ppqPos = t->ppqPos;
  if ((t->flags & kVstTempoValid) && t->tempo > 0.0) pTimeInfo->tempo = t->tempo;
  if ((t->flags & kVstBarsValid) && t->barStartPos >= 0.0) pTimeInfo->lastBar = t->barStartPos;
  if ((t->flags & kVstCyclePosValid) && t->cycleStartPos >= 0.0 && t->cycleEndPos >= 0.0)
  {
    pTimeInfo->cycleStart = t->cycleStartPos;
    pTimeInfo->cycleEnd = t->cycleEndPos;
  }
  if ((t->flags & kVstTimeSigValid) && t->timeSigNumerator > 0 && t->timeSigDenominator > 0)
  {
    pTimeInfo->numerator = t->timeSigNumerator;
    pTimeInfo->denominator = t->timeSigDenominator;
  }
  // The transport flags are always written, as false when absent.
  pTimeInfo->transportIsRunning = (t->flags & kVstTransportPlaying) != 0;
  pTimeInfo->transportLoopEnabled = (t->flags & kVstTransportCycleActive) != 0;
}

// ---- Host identification -----------------------------------------------------------

EHost IEffectVST::GetHost()
{
  // The answer is cached after the first call, so the host is asked for its product at most once
  // per instance.
  if (KnownHost() != kHostUninit) return KnownHost();

  char product[kVSTHostProductBytes];
  // The buffer is zeroed so that a host writing nothing leaves an empty string, which skips the
  // version query.
  std::memset(product, 0, sizeof(product));
  int version = 0;
  CallHost(audioMasterGetProductString, 0, 0, product);
  product[sizeof(product) - 1] = '\0';  // a host that filled the whole buffer
  if (product[0] != '\0')
  {
    // Decimal 40512 is 4.5.12. Computed without shifting a negative number; a
    // negative or absurd answer is no version at all.
    const intptr_t v = CallHost(audioMasterGetVendorVersion);
    if (v > 0 && v <= INT_MAX)
    {
      // For example, 40512 gives (4 << 16) + (5 << 8) + 12 = 263436.
      const int64_t packed = ((v / 10000) << 16) + (((v % 10000) / 100) << 8) + v % 100;
      version = static_cast<int>(static_cast<uint32_t>(packed));
    }
  }
  // SetHost is called even with an empty product and version 0, which fills the cache with
  // whatever host that maps to.
  SetHost(product, version);
  return KnownHost();
}

void IEffectVST::HostSpecificInit()
{
  if (mHostSpecificInitDone) return;
  mHostSpecificInitDone = true;
  const EHost host = GetHost();
  // LimitToStereoIO may change the channel counts. The speaker arrangements and the record's
  // counts are therefore rebuilt after it, not before.
  if (host == kHostForte || host == kHostAudition || host == kHostOrion || host == kHostSAWStudio) LimitToStereoIO();
  InitSpeakerArrangement(&mInputSpkrArr, NInChannels());
  InitSpeakerArrangement(&mOutputSpkrArr, NOutChannels());
  mAEffect.numInputs = NInChannels();
  mAEffect.numOutputs = NOutChannels();
  // OnHostIdentified runs last, so it sees the final channel counts.
  OnHostIdentified();
}

// ---- Editor --------------------------------------------------------------------------

void IEffectVST::AttachGraphics(IGraphics* pGraphics)
{
  if (!pGraphics) return;
  IEffectBase::AttachGraphics(pGraphics);
  // The record advertises an editor only once a non-null graphics object is attached.
  mAEffect.flags |= effFlagsHasEditor;
  GUIEditRect();
}

void IEffectVST::ResizeGraphics(int, int)
{
  // Without an attached editor, a resize request does nothing.
  if (!GetGUI()) return;
  GUIEditRect();
  OnWindowResize();
}

void IEffectVST::SetLatency(int samples)
{
  // The record's initialDelay is what the host reads, so it is kept equal to the base's latency.
  mAEffect.initialDelay = samples;
  IEffectBase::SetLatency(samples);
}

// ---- MIDI and SysEx out --------------------------------------------------------------

bool IEffectVST::SendVSTEvent(VstEvent* pEvent)
{
  // The list and the event it points to live on the stack, so the host must consume them during
  // the call.
  VstEvents events;
  std::memset(&events, 0, sizeof(events));
  events.numEvents = 1;
  events.reserved = 0;
  events.events[0] = pEvent;
  // Any host answer other than 1, including 0 when there is no callback, counts as refused.
  return CallHost(audioMasterProcessEvents, 0, 0, &events) == 1;
}

bool IEffectVST::SendMidiMsg(IMidiMsg* pMsg)
{
  if (!pMsg) return false;
  VstMidiEvent ev = MakeVstMidiEvent(pMsg->mOffset, pMsg->mStatus, pMsg->mData1, pMsg->mData2);
  return SendVSTEvent(reinterpret_cast<VstEvent*>(&ev));
}

bool IEffectVST::SendSysEx(ISysEx* pSysEx)
{
  // A dump the host could not read is not sent.
  if (!pSysEx || pSysEx->mSize < 0 || (pSysEx->mSize > 0 && !pSysEx->mData)) return false;
  // The event is built from the dump's fields. Its size and data were checked above.
  VstMidiSysexEvent ev = MakeVstSysExEvent(pSysEx->mOffset, pSysEx->mData, pSysEx->mSize);
  return SendVSTEvent(reinterpret_cast<VstEvent*>(&ev));
}
