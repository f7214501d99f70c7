// Construction, identity, channels, the process frame and the base behaviours of
// the virtual slots.

#include "framework/IEffectBase.h"

#include <cstdio>
#include <cstring>

#include "framework/Log.h"
#include "framework/TextCopy.h"
#include "framework/Versions.h"

IEffectBase::IEffectBase(int nParams, const char* channelIOStr, int nPresets, const char* effectName,
                         const char* productName, const char* mfrName, int vendorVersion, int uniqueID, int mfrID,
                         int latency, bool plugDoesMidi, bool plugDoesChunks, bool plugIsInst, EAPI plugAPI)
    : mUniqueID(uniqueID),
      mMfrID(mfrID),
      mVersion(vendorVersion),
      mAPI(plugAPI),
      mDoesChunks(plugDoesChunks),
      mIsInst(plugIsInst),
      mDoesMIDI(plugDoesMidi),
      mLatency(latency)
{
  Trace(__func__, __LINE__, "%s:%s", effectName ? effectName : "", CurrentTime());

  for (int i = 0; i < nParams; ++i) mParams.push_back(std::make_unique<IParam>());
  for (int i = 0; i < nPresets; ++i) mPresets.push_back(std::make_unique<IPreset>());

  CopyText(mEffectName, effectName);
  CopyText(mProductName, productName);
  CopyText(mMfrName, mfrName);

  ParseChannelIO(channelIOStr);
}

void IEffectBase::ParseChannelIO(const char* channelIOStr)
{
  int maxIn = 0, maxOut = 0;
  if (channelIOStr)
  {
    const char* p = channelIOStr;
    for (;;)
    {
      auto pair = std::make_unique<ChannelIO>();
      int nIn = 0, nOut = 0;
      // A token that does not parse leaves its pair at (0, 0).
      if (std::sscanf(p, "%d-%d", &nIn, &nOut) != 2)
      {
        if (std::sscanf(p, "%d", &nIn) != 1) nIn = 0;
        nOut = 0;
      }
      // The pair keeps what the string says; only the channel counts, which are
      // sizes, ignore a negative entry (the maxima start at none).
      pair->mIn = nIn;
      pair->mOut = nOut;
      if (nIn > maxIn) maxIn = nIn;
      if (nOut > maxOut) maxOut = nOut;
      mChannelIO.push_back(std::move(pair));
      const char* space = std::strchr(p, ' ');
      if (!space) break;
      p = space + 1;
    }
  }

  mInData.assign(static_cast<size_t>(maxIn), nullptr);
  mOutData.assign(static_cast<size_t>(maxOut), nullptr);
  for (int i = 0; i < maxIn; ++i)
  {
    auto ch = std::make_unique<InChannel>();
    ch->mSrc = &mInData[static_cast<size_t>(i)];
    mInChannels.push_back(std::move(ch));
  }
  for (int i = 0; i < maxOut; ++i)
  {
    auto ch = std::make_unique<OutChannel>();
    ch->mDest = &mOutData[static_cast<size_t>(i)];
    mOutChannels.push_back(std::move(ch));
  }
}

IEffectBase::~IEffectBase()
{
  DeleteGraphics();
  mParams.clear();
  while (!mPresets.empty()) mPresets.pop_back();
  mInChannels.clear();
  mOutChannels.clear();
  mChannelIO.clear();
  mInBusLabels.clear();
  mOutBusLabels.clear();
}

// ---- Base behaviours of the virtual slots -------------------------------------------

void IEffectBase::Reset()
{
  std::lock_guard<std::recursive_mutex> lock(mMutex);
}

void IEffectBase::OnParamChange(int)
{
  std::lock_guard<std::recursive_mutex> lock(mMutex);
}

void IEffectBase::OnActivate(bool)
{
  std::lock_guard<std::recursive_mutex> lock(mMutex);
}

namespace
{

// The base's render loop: each output carries its input, or silence where there is
// none. memmove, since a host may process in place.
template <class T>
void PassThrough(T** inputs, T** outputs, int nIn, int nOut, int nFrames)
{
  if (!outputs || nFrames <= 0) return;
  const size_t bytes = sizeof(T) * static_cast<size_t>(nFrames);
  for (int i = 0; i < nOut; ++i)
  {
    if (!outputs[i]) continue;
    if (i < nIn && inputs && inputs[i])
    {
      if (inputs[i] != outputs[i]) std::memmove(outputs[i], inputs[i], bytes);
    }
    else
      std::memset(outputs[i], 0, bytes);
  }
}

}  // namespace

void IEffectBase::ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames)
{
  PassThrough(inputs, outputs, NInChannels(), NOutChannels(), nFrames);
}

void IEffectBase::ProcessSingleReplacing(float** inputs, float** outputs, int nFrames)
{
  PassThrough(inputs, outputs, NInChannels(), NOutChannels(), nFrames);
}

void IEffectBase::ProcessMidiMsg(IMidiMsg* pMsg)
{
  if (pMsg) SendMidiMsg(pMsg);
}

void IEffectBase::ProcessSysEx(ISysEx*) {}

bool IEffectBase::MidiNoteName(int, char* buf)
{
  if (buf) *buf = '\0';
  return false;
}

void IEffectBase::PopupHostContextMenuForParam(int, int, int) {}

bool IEffectBase::SendSysEx(ISysEx*)
{
  return false;
}

void IEffectBase::SetLatency(int samples)
{
  mLatency = samples;
}

void IEffectBase::SetBlockSize(int blockSize)
{
  if (blockSize < 0) blockSize = 0;
  if (blockSize == mBlockSize) return;
  // Zero-filled buffers of the new size; the array entries that pointed at the old
  // storage move with it (an unconnected channel's entry is its scratch).
  for (auto& ch : mInChannels)
  {
    const bool onScratch = *ch->mSrc == ch->mScratch.data() || !ch->mConnected;
    ch->mScratch.assign(static_cast<size_t>(blockSize), 0.0);
    if (onScratch) *ch->mSrc = ch->mScratch.data();
  }
  for (auto& ch : mOutChannels)
  {
    const bool onScratch = *ch->mDest == ch->mScratch.data() || !ch->mConnected;
    ch->mScratch.assign(static_cast<size_t>(blockSize), 0.0);
    if (onScratch) *ch->mDest = ch->mScratch.data();
  }
  mBlockSize = blockSize;
}

// ---- Host, versions, API -------------------------------------------------------------

void IEffectBase::SetHost(const char* name, int version)
{
  mHost = LookUpHost(name);
  mHostVersion = version;
  char versionStr[kMaxVersionStrLen];
  GetVersionStr(version, versionStr);
  Trace(__func__, __LINE__, "host_%sknown:%s:%s", mHost == kHostUnknown ? "un" : "", name ? name : "", versionStr);
}

int IEffectBase::GetHostVersion(bool decimal)
{
  GetHost();
  return decimal ? GetDecimalVersion(mHostVersion) : mHostVersion;
}

void IEffectBase::GetHostVersionStr(char* str)
{
  GetHost();
  GetVersionStr(mHostVersion, str);
}

int IEffectBase::GetEffectVersion(bool decimal) const
{
  return decimal ? GetDecimalVersion(mVersion) : mVersion;
}

void IEffectBase::GetEffectVersionStr(char* str) const
{
  GetVersionStr(mVersion, str);
}

const char* IEffectBase::GetAPIString() const
{
  return ::GetAPIString(mAPI);
}

const char* IEffectBase::GetArchString() const
{
  return ::GetArchString();
}

// ---- Channels ------------------------------------------------------------------------

bool IEffectBase::LegalIO(int nIn, int nOut)
{
  bool legal = false;
  for (const auto& pair : mChannelIO)
  {
    if ((nIn < 0 || nIn == pair->mIn) && (nOut < 0 || nOut == pair->mOut))
    {
      legal = true;
      break;
    }
  }
  Trace(__func__, __LINE__, "%d:%d:%s", nIn, nOut, legal ? "legal" : "illegal");
  return legal;
}

void IEffectBase::LimitToStereoIO()
{
  const int nIn = NInChannels(), nOut = NOutChannels();
  if (nIn > 2) SetInputChannelConnections(2, nIn - 2, false);
  if (nOut > 2) SetOutputChannelConnections(2, nOut - 2, true);
}

void IEffectBase::SetInputChannelConnections(int idx, int n, bool connected)
{
  if (idx < 0 || n <= 0) return;
  const int end = (static_cast<long long>(idx) + n < NInChannels()) ? idx + n : NInChannels();
  for (int i = idx; i < end; ++i)
  {
    InChannel* ch = mInChannels[static_cast<size_t>(i)].get();
    ch->mConnected = connected;
    if (!connected)
    {
      // The scratch may still hold converted host input from an earlier block; an
      // unconnected input must read silence.
      std::fill(ch->mScratch.begin(), ch->mScratch.end(), 0.0);
      *ch->mSrc = ch->mScratch.data();
    }
  }
}

void IEffectBase::SetOutputChannelConnections(int idx, int n, bool connected)
{
  if (idx < 0 || n <= 0) return;
  const int end = (static_cast<long long>(idx) + n < NOutChannels()) ? idx + n : NOutChannels();
  for (int i = idx; i < end; ++i)
  {
    OutChannel* ch = mOutChannels[static_cast<size_t>(i)].get();
    ch->mConnected = connected;
    if (!connected)
    {
      *ch->mDest = ch->mScratch.data();
      ch->mFloatDest = nullptr;
    }
  }
}

bool IEffectBase::IsInChannelConnected(int chIdx) const
{
  return chIdx >= 0 && chIdx < NInChannels() && mInChannels[static_cast<size_t>(chIdx)]->mConnected;
}

bool IEffectBase::IsOutChannelConnected(int chIdx) const
{
  return chIdx >= 0 && chIdx < NOutChannels() && mOutChannels[static_cast<size_t>(chIdx)]->mConnected;
}

void IEffectBase::SetInputLabel(int idx, const char* label)
{
  if (idx >= 0 && idx < NInChannels()) mInChannels[static_cast<size_t>(idx)]->mLabel = label ? label : "";
}

void IEffectBase::SetOutputLabel(int idx, const char* label)
{
  if (idx >= 0 && idx < NOutChannels()) mOutChannels[static_cast<size_t>(idx)]->mLabel = label ? label : "";
}

const char* IEffectBase::GetInputLabel(int idx) const
{
  return (idx >= 0 && idx < NInChannels()) ? mInChannels[static_cast<size_t>(idx)]->mLabel.c_str() : "";
}

const char* IEffectBase::GetOutputLabel(int idx) const
{
  return (idx >= 0 && idx < NOutChannels()) ? mOutChannels[static_cast<size_t>(idx)]->mLabel.c_str() : "";
}

namespace
{

void SetBusLabel(std::vector<std::unique_ptr<std::string>>& labels, int idx, const char* label)
{
  if (idx < 0 || idx > 1) return;
  if (labels.size() <= static_cast<size_t>(idx)) labels.resize(static_cast<size_t>(idx) + 1);
  labels[static_cast<size_t>(idx)] = std::make_unique<std::string>(label ? label : "");
}

const char* GetBusLabel(const std::vector<std::unique_ptr<std::string>>& labels, int idx)
{
  if (idx < 0 || static_cast<size_t>(idx) >= labels.size() || !labels[static_cast<size_t>(idx)]) return "";
  return labels[static_cast<size_t>(idx)]->c_str();
}

}  // namespace

void IEffectBase::SetInputBusLabel(int idx, const char* label)
{
  SetBusLabel(mInBusLabels, idx, label);
}

void IEffectBase::SetOutputBusLabel(int idx, const char* label)
{
  SetBusLabel(mOutBusLabels, idx, label);
}

const char* IEffectBase::GetInputBusLabel(int idx) const
{
  return GetBusLabel(mInBusLabels, idx);
}

const char* IEffectBase::GetOutputBusLabel(int idx) const
{
  return GetBusLabel(mOutBusLabels, idx);
}

// ---- Rate, MIDI ----------------------------------------------------------------------

double IEffectBase::GetSamplesPerBeat()
{
  const double tempo = GetTempo();
  return tempo > 0.0 ? mSampleRate * 60.0 / tempo : 0.0;
}

bool IEffectBase::SendMidiMsgs(std::vector<IMidiMsg>* pMsgs)
{
  if (!pMsgs) return true;
  bool allSent = true;
  for (IMidiMsg& msg : *pMsgs) allSent = SendMidiMsg(&msg) && allSent;
  return allSent;
}
