// Construction, identity, channels, the process frame and the base behaviours of
// the virtual slots.

#include "framework/IEffectBase.h"

#include <cstring>

#include "framework/graphics/IGraphics.h"

#include "framework/Log.h"
#include "framework/TextCopy.h"
#include "framework/Versions.h"

// mFiles receives a reference to this object; it is declared last, so every other member is
// already constructed when it gets it.
IEffectBase::IEffectBase(int nParams, const char* channelIOStr, int nPresets, const char* effectName,
                         const char* productName, const char* mfrName, int vendorVersion, int uniqueID, int mfrID,
                         int latency, bool plugDoesMidi, bool plugDoesChunks, bool plugIsInst, EAPI plugAPI)
    : mFrame(channelIOStr),
      mUniqueID(uniqueID),
      mMfrID(mfrID),
      mVersion(vendorVersion),
      mAPI(plugAPI),
      mDoesChunks(plugDoesChunks),
      mIsInst(plugIsInst),
      mDoesMIDI(plugDoesMidi),
      mLatency(latency),
      mBank(nPresets),
      mFiles(*this)
{
  // A null effect name is traced as an empty string.
  Trace(__func__, __LINE__, "%s:%s", effectName ? effectName : "", CurrentTime());

  // Each parameter starts as a default IParam; a zero or negative count creates none.
  for (int i = 0; i < nParams; ++i) mParams.push_back(std::make_unique<IParam>());

  CopyText(mEffectName, effectName);
  CopyText(mProductName, productName);
  CopyText(mMfrName, mfrName);
}

IEffectBase::~IEffectBase()
{
  // The editor first: it may still refer to the parameters. The presets follow
  // the parameters; the channel records and buffers go with the frame.
  mGraphics.reset();
  mParams.clear();
}

// ---- Program and bank files ----------------------------------------------------------

void IEffectBase::MakeFXP(ByteChunk* pOut)
{
  // Every program and bank call forwards to the file codec, which reaches this instance through
  // the reference it was given at construction.
  mFiles.MakeFXP(pOut);
}

void IEffectBase::MakeFXB(ByteChunk* pOut)
{
  mFiles.MakeFXB(pOut);
}

bool IEffectBase::LoadFXP(const ByteChunk& data)
{
  return mFiles.LoadFXP(data);
}

bool IEffectBase::LoadFXB(const ByteChunk& data)
{
  return mFiles.LoadFXB(data);
}

bool IEffectBase::SaveProgramAsFXP(const std::string* pFile)
{
  return mFiles.SaveProgram(pFile);
}

bool IEffectBase::SaveBankAsFXB(const std::string* pFile)
{
  return mFiles.SaveBank(pFile);
}

bool IEffectBase::LoadProgramFromFXP(const std::string* pFile)
{
  return mFiles.LoadProgram(pFile);
}

bool IEffectBase::LoadBankFromFXB(const std::string* pFile)
{
  return mFiles.LoadBank(pFile);
}

// ---- Base behaviours of the virtual slots -------------------------------------------

void IEffectBase::Reset()
{
  // Taking and releasing the mutex means the call returns only after any other thread's entry
  // holding the instance mutex has left.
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
  // A null output array or an empty block writes nothing.
  if (!outputs || nFrames <= 0) return;
  // nFrames is widened before the multiply; for example, 512 doubles give 4096 bytes.
  const size_t bytes = sizeof(T) * static_cast<size_t>(nFrames);
  for (int i = 0; i < nOut; ++i)
  {
    if (!outputs[i]) continue;
    // Example: with one input and two outputs, output 0 gets input 0 and output 1 is zeroed.
    if (i < nIn && inputs && inputs[i])
    {
      // In-place processing hands over the same buffer, which already holds the input, so it is
      // not copied.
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
  // MIDI through: each message received is sent straight back out.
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
  // Only stores the value.
  mLatency = samples;
}

void IEffectBase::SetBlockSize(int blockSize)
{
  mFrame.SetBlockSize(blockSize);
}

// ---- Host, versions, API -------------------------------------------------------------

void IEffectBase::SetHost(const char* name, int version)
{
  // A null or unmatched name gives kHostUnknown, so mHost no longer holds kHostUninit after this
  // call.
  mHost = LookUpHost(name);
  mHostVersion = version;
  char versionStr[kMaxVersionStrLen];
  GetVersionStr(version, versionStr);
  // Logs "host_unknown" or "host_known", followed by the raw name and the formatted version.
  Trace(__func__, __LINE__, "host_%sknown:%s:%s", mHost == kHostUnknown ? "un" : "", name ? name : "", versionStr);
}

int IEffectBase::GetHostVersion(bool decimal)
{
  // GetHost is virtual and runs first, so a binding's override that identifies the host does so
  // before mHostVersion is read.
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
  // The :: prefix reaches the free function, which this member of the same name would otherwise
  // hide.
  return ::GetAPIString(mAPI);
}

const char* IEffectBase::GetArchString() const
{
  return ::GetArchString();
}

// ---- Channels ------------------------------------------------------------------------

bool IEffectBase::LegalIO(int nIn, int nOut)
{
  const bool legal = mFrame.LegalIO(nIn, nOut);
  Trace(__func__, __LINE__, "%d:%d:%s", nIn, nOut, legal ? "legal" : "illegal");
  return legal;
}

void IEffectBase::LimitToStereoIO()
{
  // Both counts are read before any connection changes. Example: with 4 inputs and 6 outputs,
  // inputs 2 and 3 are disconnected and outputs 2 to 5 are connected.
  const int nIn = NInChannels(), nOut = NOutChannels();
  if (nIn > 2) SetInputChannelConnections(2, nIn - 2, false);
  if (nOut > 2) SetOutputChannelConnections(2, nOut - 2, true);
}

void IEffectBase::SetInputChannelConnections(int idx, int n, bool connected)
{
  mFrame.SetInputConnections(idx, n, connected);
}

void IEffectBase::SetOutputChannelConnections(int idx, int n, bool connected)
{
  mFrame.SetOutputConnections(idx, n, connected);
}

bool IEffectBase::IsInChannelConnected(int chIdx) const
{
  return mFrame.IsInConnected(chIdx);
}

bool IEffectBase::IsOutChannelConnected(int chIdx) const
{
  return mFrame.IsOutConnected(chIdx);
}

void IEffectBase::SetInputLabel(int idx, const char* label)
{
  mFrame.SetInputLabel(idx, label);
}

void IEffectBase::SetOutputLabel(int idx, const char* label)
{
  mFrame.SetOutputLabel(idx, label);
}

const char* IEffectBase::GetInputLabel(int idx) const
{
  return mFrame.GetInputLabel(idx);
}

const char* IEffectBase::GetOutputLabel(int idx) const
{
  return mFrame.GetOutputLabel(idx);
}

void IEffectBase::SetInputBusLabel(int idx, const char* label)
{
  // true selects the input side of the frame's bus labels; the output setters and getters pass
  // false.
  mFrame.SetBusLabel(true, idx, label);
}

void IEffectBase::SetOutputBusLabel(int idx, const char* label)
{
  mFrame.SetBusLabel(false, idx, label);
}

const char* IEffectBase::GetInputBusLabel(int idx) const
{
  return mFrame.GetBusLabel(true, idx);
}

const char* IEffectBase::GetOutputBusLabel(int idx) const
{
  return mFrame.GetBusLabel(false, idx);
}

// ---- Rate, MIDI ----------------------------------------------------------------------

double IEffectBase::GetSamplesPerBeat()
{
  const double tempo = GetTempo();
  // Example: 48000 Hz at 120 bpm gives 48000 * 60 / 120 = 24000 samples per beat; a tempo of zero
  // or below returns 0, which also avoids dividing by zero.
  return tempo > 0.0 ? mSampleRate * 60.0 / tempo : 0.0;
}

bool IEffectBase::SendMidiMsgs(std::vector<IMidiMsg>* pMsgs)
{
  // A null list counts as everything sent.
  if (!pMsgs) return true;
  bool allSent = true;
  // SendMidiMsg comes first in the expression, so short-circuiting never skips a send after an
  // earlier failure.
  for (IMidiMsg& msg : *pMsgs) allSent = SendMidiMsg(&msg) && allSent;
  return allSent;
}
