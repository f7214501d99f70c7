#include "framework/lv2/IEffectLV2.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/time/time.h>

#include "framework/Log.h"

IEffectLV2::IEffectLV2(IInstanceInfo instanceInfo, int nParams, const char* channelIOStr, int nPresets,
                       const char* effectName, const char* productName, const char* mfrName, int vendorVersion,
                       int uniqueID, int mfrID, int latency, bool plugDoesMidi, bool plugDoesChunks, bool plugIsInst,
                       int)
    : IEffectBase(nParams, channelIOStr, nPresets, effectName, productName, mfrName, vendorVersion, uniqueID, mfrID,
                  latency, plugDoesMidi, plugDoesChunks, plugIsInst, kAPILV2)
{
  mPorts.mParams = NParams();
  mPorts.mInputs = NInChannels();
  mPorts.mOutputs = NOutChannels();
  mControlPorts.assign(static_cast<size_t>(mPorts.mParams), nullptr);
  mControlShadow.assign(static_cast<size_t>(mPorts.mParams), 0.0f);
  mUIChanges.assign(static_cast<size_t>(mPorts.mParams), 0);
  mUIEchoes.assign(static_cast<size_t>(mPorts.mParams) * kLV2UIEchoDepth, 0.0f);
  mUIEchoCount.assign(static_cast<size_t>(mPorts.mParams), 0);
  mAudioInPorts.assign(static_cast<size_t>(mPorts.mInputs), nullptr);
  mAudioOutPorts.assign(static_cast<size_t>(mPorts.mOutputs), nullptr);
  mInPart.assign(static_cast<size_t>(mPorts.mInputs), nullptr);
  mOutPart.assign(static_cast<size_t>(mPorts.mOutputs), nullptr);

  if (instanceInfo.mSampleRate > 0.0 && std::isfinite(instanceInfo.mSampleRate))
    mInstanceRate = instanceInfo.mSampleRate;
  if (instanceInfo.mFeatures)
  {
    for (const LV2_Feature* const* f = instanceInfo.mFeatures; *f; ++f)
      if ((*f)->URI && !std::strcmp((*f)->URI, LV2_URID__map)) mMap = static_cast<LV2_URID_Map*>((*f)->data);
  }
  MapURIs(instanceInfo.mPluginURI);
  ReadOptions(instanceInfo.mFeatures);

  // Every channel is the host's; an unconnected port is silence in and a
  // discarded output, which the process frame handles per block.
  SetInputChannelConnections(0, NInChannels(), true);
  SetOutputChannelConnections(0, NOutChannels(), true);
  SetBlockSize(kLV2DefaultBlockSize);
}

IEffectLV2::~IEffectLV2() = default;

void IEffectLV2::CloseFromHost()
{
  std::shared_ptr<LV2UILink> link;
  {
    // Waits for an entry that is running on another thread; a host that still
    // has one in flight (or waiting) is about to call into freed memory.
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    HostContract().CheckNotFromProcess("cleanup came from inside a run call");
    HostContract().CheckNoEntryInFlight("the instance was cleaned up while another entry was running or waiting");
    link = mUILink;
  }
  if (link)
  {
    // A UI the host left open: it waits for the UI's call in progress, and the
    // UI finds no instance from then on.
    std::lock_guard<std::mutex> lock(link->mMutex);
    link->mPlug = nullptr;
  }
  // The editor's window goes while the whole plug-in still exists, with the
  // mutex let go: the editor's thread may be waiting for it.
  CloseEditorWindow();
  delete this;
}

void IEffectLV2::MapURIs(const char* pluginURI)
{
  if (!mMap || !mMap->map) return;
  auto map = [this](const char* uri) { return mMap->map(mMap->handle, uri); };
  mURIDs.atomBlank = map(LV2_ATOM__Blank);
  mURIDs.atomObject = map(LV2_ATOM__Object);
  mURIDs.atomSequence = map(LV2_ATOM__Sequence);
  mURIDs.atomChunk = map(LV2_ATOM__Chunk);
  mURIDs.atomFrameTime = map(LV2_ATOM__frameTime);
  mURIDs.atomFloat = map(LV2_ATOM__Float);
  mURIDs.atomDouble = map(LV2_ATOM__Double);
  mURIDs.atomInt = map(LV2_ATOM__Int);
  mURIDs.atomLong = map(LV2_ATOM__Long);
  mURIDs.midiEvent = map(LV2_MIDI__MidiEvent);
  mURIDs.timePosition = map(LV2_TIME__Position);
  mURIDs.timeBar = map(LV2_TIME__bar);
  mURIDs.timeBarBeat = map(LV2_TIME__barBeat);
  mURIDs.timeBeat = map(LV2_TIME__beat);
  mURIDs.timeBeatsPerBar = map(LV2_TIME__beatsPerBar);
  mURIDs.timeBeatUnit = map(LV2_TIME__beatUnit);
  mURIDs.timeBeatsPerMinute = map(LV2_TIME__beatsPerMinute);
  mURIDs.timeSpeed = map(LV2_TIME__speed);
  mURIDs.timeFrame = map(LV2_TIME__frame);
  mURIDs.maxBlockLength = map(LV2_BUF_SIZE__maxBlockLength);
  mURIDs.nominalBlockLength = map(LV2_BUF_SIZE__nominalBlockLength);
  if (pluginURI)
  {
    const std::string key = std::string(pluginURI) + kLV2ProgramChunkSuffix;
    mURIDs.programChunk = map(key.c_str());
  }
}

void IEffectLV2::ReadOptions(const LV2_Feature* const* features)
{
  if (!features || !mMap) return;
  const LV2_Options_Option* options = nullptr;
  for (const LV2_Feature* const* f = features; *f; ++f)
    if ((*f)->URI && !std::strcmp((*f)->URI, LV2_OPTIONS__options))
      options = static_cast<const LV2_Options_Option*>((*f)->data);
  if (!options) return;
  // The largest block the host will run, else its usual one: the scratch buffers
  // are sized for it here, outside the audio thread.
  int maxBlock = 0, nominal = 0;
  for (const LV2_Options_Option* o = options; o->key || o->value; ++o)
  {
    if (o->context != LV2_OPTIONS_INSTANCE || !o->value || o->type != mURIDs.atomInt || o->size < sizeof(int32_t))
      continue;
    const int32_t v = *static_cast<const int32_t*>(o->value);
    if (o->key == mURIDs.maxBlockLength) maxBlock = v;
    if (o->key == mURIDs.nominalBlockLength) nominal = v;
  }
  const int size = maxBlock > 0 ? maxBlock : nominal;
  if (size > 0 && size <= kLV2MaxBlockSize) mHostBlockSize = size;
}

// ---- Host-facing operations -------------------------------------------------------

namespace
{
constexpr uint8_t kUIGrab = 1, kUIValue = 2, kUIRelease = 4;
}

void IEffectLV2::KeepUIChange(int paramIdx, uint8_t flag)
{
  std::lock_guard<std::recursive_mutex> lock(GetMutex());
  if (!mUILink || paramIdx < 0 || paramIdx >= mPorts.mParams) return;
  uint8_t& changes = mUIChanges[static_cast<size_t>(paramIdx)];
  // A gesture that begins again before the host heard of its end goes on as
  // one: the host is told of the grab once and of the last release.
  if (flag == kUIGrab && (changes & kUIRelease))
    changes = static_cast<uint8_t>(changes & ~kUIRelease);
  else
    changes = static_cast<uint8_t>(changes | flag);
}

void IEffectLV2::BeginInformHostOfParamChange(int paramIdx)
{
  KeepUIChange(paramIdx, kUIGrab);
}

void IEffectLV2::InformHostOfParamChange(int paramIdx, double)
{
  KeepUIChange(paramIdx, kUIValue);
}

void IEffectLV2::EndInformHostOfParamChange(int paramIdx)
{
  KeepUIChange(paramIdx, kUIRelease);
}

void IEffectLV2::InformHostOfProgramChange()
{
  std::lock_guard<std::recursive_mutex> lock(GetMutex());
  for (int i = 0; i < mPorts.mParams; ++i) KeepUIChange(i, kUIValue);
}

std::shared_ptr<LV2UILink> IEffectLV2::AttachUI()
{
  std::lock_guard<std::recursive_mutex> lock(GetMutex());
  if (mUILink || !GetGUI()) return nullptr;
  mUILink = std::make_shared<LV2UILink>();
  mUILink->mPlug = this;
  std::fill(mUIChanges.begin(), mUIChanges.end(), 0);
  return mUILink;
}

void IEffectLV2::DetachUI()
{
  std::lock_guard<std::recursive_mutex> lock(GetMutex());
  mUILink.reset();
}

void IEffectLV2::TakeUIChanges(std::vector<LV2UIChange>* pOut)
{
  std::lock_guard<std::recursive_mutex> lock(GetMutex());
  for (int i = 0; i < mPorts.mParams; ++i)
  {
    uint8_t& changes = mUIChanges[static_cast<size_t>(i)];
    if (!changes) continue;
    const uint32_t port = static_cast<uint32_t>(i);
    if (changes & kUIGrab) pOut->push_back({LV2UIChange::kGrab, port, 0.0f});
    if (changes & kUIValue)
    {
      const float v = static_cast<float>(GetParam(i)->Value());
      pOut->push_back({LV2UIChange::kValue, port, v});
      // Remembered, so the run that sees the host pass through it leaves the
      // parameter alone; the oldest goes when the host lags far behind.
      float* echoes = &mUIEchoes[static_cast<size_t>(i) * kLV2UIEchoDepth];
      uint8_t& count = mUIEchoCount[static_cast<size_t>(i)];
      if (count == kLV2UIEchoDepth)
      {
        std::copy(echoes + 1, echoes + kLV2UIEchoDepth, echoes);
        --count;
      }
      echoes[count++] = v;
    }
    if (changes & kUIRelease) pOut->push_back({LV2UIChange::kRelease, port, 0.0f});
    changes = 0;
  }
}

bool IEffectLV2::TakeUIEcho(int paramIdx, float v)
{
  float* echoes = &mUIEchoes[static_cast<size_t>(paramIdx) * kLV2UIEchoDepth];
  uint8_t& count = mUIEchoCount[static_cast<size_t>(paramIdx)];
  for (int k = 0; k < count; ++k)
  {
    if (echoes[k] != v) continue;
    std::copy(echoes + k + 1, echoes + count, echoes);
    count = static_cast<uint8_t>(count - (k + 1));
    return true;
  }
  return false;
}

int IEffectLV2::GetSamplePos()
{
  return mTransport.SamplePos();
}

double IEffectLV2::GetTempo()
{
  return mTransport.Tempo();
}

void IEffectLV2::GetTimeSig(int* pNum, int* pDenom)
{
  mTransport.TimeSig(pNum, pDenom);
}

void IEffectLV2::GetTime(ITimeInfo* pTimeInfo)
{
  mTransport.Fill(pTimeInfo);
}

EHost IEffectLV2::GetHost()
{
  if (KnownHost() == kHostUninit) SetHost("", 0);
  return KnownHost();
}

void IEffectLV2::HostSpecificInit()
{
  if (mHostSpecificInitDone) return;
  mHostSpecificInitDone = true;
  GetHost();
  OnHostIdentified();
}

// ---- The host's calls --------------------------------------------------------------

void IEffectLV2::Open()
{
  std::lock_guard<std::recursive_mutex> lock(GetMutex());
  // The rate is known from the start under LV2, so the plug-in sees it already
  // when it learns its host, and every parameter then reaches the plug-in, as
  // the VST 2 binding does on effOpen, effSetSampleRate and effSetBlockSize.
  SetSampleRate(mInstanceRate);
  SetBlockSize(mHostBlockSize);
  HostSpecificInit();
  OnParamReset();
  Reset();
  SyncControlShadows();
}

void IEffectLV2::ConnectPort(uint32_t port, void* data)
{
  if (mPorts.IsControl(port))
    mControlPorts[port] = static_cast<const float*>(data);
  else if (mPorts.IsAudioIn(port))
    mAudioInPorts[port - static_cast<uint32_t>(mPorts.AudioIn(0))] = static_cast<const float*>(data);
  else if (mPorts.IsAudioOut(port))
    mAudioOutPorts[port - static_cast<uint32_t>(mPorts.AudioOut(0))] = static_cast<float*>(data);
  else if (port == static_cast<uint32_t>(mPorts.Events()))
    mEventPort = static_cast<const LV2_Atom_Sequence*>(data);
}

void IEffectLV2::Activate()
{
  IHostContract::Entry entry(HostContract());
  std::lock_guard<std::recursive_mutex> lock(GetMutex());
  HostContract().CheckNotFromProcess("activate came from inside a run call");
  OnActivate(true);
}

void IEffectLV2::Deactivate()
{
  IHostContract::Entry entry(HostContract());
  std::lock_guard<std::recursive_mutex> lock(GetMutex());
  HostContract().CheckNotFromProcess("deactivate came from inside a run call");
  OnActivate(false);
  Reset();
}

void IEffectLV2::SyncControlShadows()
{
  for (int i = 0; i < mPorts.mParams; ++i)
    mControlShadow[static_cast<size_t>(i)] = static_cast<float>(GetParam(i)->Value());
  std::fill(mUIEchoCount.begin(), mUIEchoCount.end(), 0);
}

void IEffectLV2::ApplyControlPorts()
{
  bool changed = false;
  for (int i = 0; i < mPorts.mParams; ++i)
  {
    const float* port = mControlPorts[static_cast<size_t>(i)];
    if (!port) continue;
    const float v = *port;
    // Not a number: the port says nothing. The shadow compares as a float, so a
    // port left at the float of the parameter's value changes nothing.
    if (v != v || v == mControlShadow[static_cast<size_t>(i)]) continue;
    // The host passing through what the editor set: the parameter is there
    // already (or further on, where the host follows it next).
    if (TakeUIEcho(i, v))
    {
      mControlShadow[static_cast<size_t>(i)] = v;
      continue;
    }
    mUIEchoCount[static_cast<size_t>(i)] = 0;
    ApplyControl(i, v);
    changed = true;
  }
  if (changed) RedrawParamControls();
}

void IEffectLV2::ApplyControl(int paramIdx, float portValue)
{
  mControlShadow[static_cast<size_t>(paramIdx)] = portValue;
  IParam* param = GetParam(paramIdx);
  double v = portValue;
  // The stepped kinds hold multiples of their step, rounded half up, as a
  // normalised value from the host is; then the range holds, as in a state.
  const IParam::EParamType type = param->Type();
  if (type != IParam::kTypeDouble && type != IParam::kTypeNone && param->GetStep() > 0.0)
    v = std::floor(v / param->GetStep() + 0.5) * param->GetStep();
  param->Set(v);
  Trace(__func__, __LINE__, "%d:%f", paramIdx, param->Value());
  OnParamChange(paramIdx);
}

bool IEffectLV2::ReadNumber(const LV2_Atom* pAtom, double* pValue) const
{
  if (!pAtom) return false;
  if (pAtom->type == mURIDs.atomFloat && pAtom->size >= sizeof(float))
    *pValue = reinterpret_cast<const LV2_Atom_Float*>(pAtom)->body;
  else if (pAtom->type == mURIDs.atomDouble && pAtom->size >= sizeof(double))
    *pValue = reinterpret_cast<const LV2_Atom_Double*>(pAtom)->body;
  else if (pAtom->type == mURIDs.atomInt && pAtom->size >= sizeof(int32_t))
    *pValue = reinterpret_cast<const LV2_Atom_Int*>(pAtom)->body;
  else if (pAtom->type == mURIDs.atomLong && pAtom->size >= sizeof(int64_t))
    *pValue = static_cast<double>(reinterpret_cast<const LV2_Atom_Long*>(pAtom)->body);
  else
    return false;
  return std::isfinite(*pValue);
}

void IEffectLV2::ReadPosition(const LV2_Atom_Object* pObj)
{
  LV2Transport::Position pos;
  // The object's properties, each checked to lie inside the object before it is
  // read: a damaged size ends the walk instead of reading past the event.
  const uint8_t* body = reinterpret_cast<const uint8_t*>(&pObj->body);
  const uint8_t* end = body + pObj->atom.size;
  const uint8_t* p = body + sizeof(LV2_Atom_Object_Body);
  while (p + sizeof(LV2_Atom_Property_Body) <= end)
  {
    const auto* prop = reinterpret_cast<const LV2_Atom_Property_Body*>(p);
    const uint8_t* valueEnd = p + sizeof(LV2_Atom_Property_Body) + prop->value.size;
    if (valueEnd > end) break;
    double v = 0.0;
    if (ReadNumber(&prop->value, &v))
    {
      const LV2_URID key = prop->key;
      if (key == mURIDs.timeBar)
        pos.mHasBar = true, pos.mBar = v;
      else if (key == mURIDs.timeBarBeat)
        pos.mHasBarBeat = true, pos.mBarBeat = v;
      else if (key == mURIDs.timeBeat)
        pos.mHasBeat = true, pos.mBeat = v;
      else if (key == mURIDs.timeBeatsPerBar)
        pos.mHasBeatsPerBar = true, pos.mBeatsPerBar = v;
      else if (key == mURIDs.timeBeatUnit)
        pos.mHasBeatUnit = true, pos.mBeatUnit = v;
      else if (key == mURIDs.timeBeatsPerMinute)
        pos.mHasTempo = true, pos.mTempo = v;
      else if (key == mURIDs.timeSpeed)
        pos.mHasSpeed = true, pos.mSpeed = v;
      else if (key == mURIDs.timeFrame)
        pos.mHasFrame = true, pos.mFrame = v;
    }
    p += lv2_atom_pad_size(static_cast<uint32_t>(sizeof(LV2_Atom_Property_Body) + prop->value.size));
  }
  mTransport.Apply(pos, GetSampleRate());
}

void IEffectLV2::RenderPart(uint32_t start, uint32_t n)
{
  for (size_t ch = 0; ch < mInPart.size(); ++ch)
    mInPart[ch] = mAudioInPorts[ch] ? const_cast<float*>(mAudioInPorts[ch]) + start : nullptr;
  for (size_t ch = 0; ch < mOutPart.size(); ++ch)
    mOutPart[ch] = mAudioOutPorts[ch] ? mAudioOutPorts[ch] + start : nullptr;
  const int nFrames = static_cast<int>(n);
  // The base's process frame: a missing port is silence in and a discarded
  // output; the host's floats are copied into doubles first, so in-place ports
  // are safe.
  ProcessBlock<float>(mInPart.data(), mOutPart.data(), nFrames);
  mTransport.Advance(nFrames);
}

void IEffectLV2::Run(uint32_t nFrames)
{
  try
  {
    IHostContract::Entry entry(HostContract());
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    if (nFrames > static_cast<uint32_t>(kLV2MaxBlockSize)) return;
    ApplyControlPorts();

    uint32_t start = 0;
    const LV2_Atom_Sequence* seq = mEventPort;
    if (seq && mMap && seq->atom.type == mURIDs.atomSequence && seq->atom.size >= sizeof(LV2_Atom_Sequence_Body))
    {
      const uint8_t* body = reinterpret_cast<const uint8_t*>(&seq->body);
      const uint8_t* end = body + seq->atom.size;
      const uint8_t* p = body + sizeof(LV2_Atom_Sequence_Body);
      // Times are frames in every host we know of; a sequence in beats has no
      // frame to split at, so its events count as the block's start.
      const bool frameTime = seq->body.unit == 0 || seq->body.unit == mURIDs.atomFrameTime;
      while (p + sizeof(LV2_Atom_Event) <= end)
      {
        const auto* ev = reinterpret_cast<const LV2_Atom_Event*>(p);
        if (p + sizeof(LV2_Atom_Event) + ev->body.size > end) break;
        int64_t t = frameTime ? ev->time.frames : 0;
        if (t < static_cast<int64_t>(start)) t = start;
        if (t > static_cast<int64_t>(nFrames)) t = nFrames;
        const uint32_t at = static_cast<uint32_t>(t);
        const uint8_t* data = reinterpret_cast<const uint8_t*>(ev + 1);

        if (ev->body.type == mURIDs.midiEvent && ev->body.size > 0)
        {
          const int32_t offset = static_cast<int32_t>(at - start);
          if (data[0] == 0xF0)
          {
            ISysEx sysex(offset, data, static_cast<int>(ev->body.size));
            ProcessSysEx(&sysex);
          }
          else if (data[0] & 0x80)
          {
            IMidiMsg msg(offset, data[0], ev->body.size > 1 ? data[1] : 0, ev->body.size > 2 ? data[2] : 0);
            ProcessMidiMsg(&msg);
          }
        }
        else if ((ev->body.type == mURIDs.atomObject || ev->body.type == mURIDs.atomBlank) &&
                 ev->body.size >= sizeof(LV2_Atom_Object_Body))
        {
          const auto* obj = reinterpret_cast<const LV2_Atom_Object*>(&ev->body);
          if (obj->body.otype == mURIDs.timePosition)
          {
            // The render loop reads the position at the start of its call: the
            // part before the new position is rendered first.
            if (at > start)
            {
              RenderPart(start, at - start);
              start = at;
            }
            ReadPosition(obj);
          }
        }
        p += lv2_atom_pad_size(static_cast<uint32_t>(sizeof(LV2_Atom_Event) + ev->body.size));
      }
    }
    // The rest of the block; an empty block still reaches the render loop, which
    // takes in the transport and touches no sample.
    if (start < nFrames || nFrames == 0) RenderPart(start, nFrames - start);
  }
  catch (...)
  {
  }
}

// ---- State --------------------------------------------------------------------------

bool IEffectLV2::GetProgramChunk(ByteChunk* pChunk)
{
  std::lock_guard<std::recursive_mutex> lock(GetMutex());
  InitChunkWithFrameworkVer(pChunk);
  return SerializeState(pChunk) && pChunk->Size() > 0;
}

bool IEffectLV2::SetProgramChunk(const void* data, uint32_t size)
{
  std::lock_guard<std::recursive_mutex> lock(GetMutex());
  if (!data || size == 0 || size > kLV2MaxChunkBytes) return false;
  // What the parameters hold now, to go back to if the chunk is damaged: a
  // restore either applies a whole state or none.
  ByteChunk before;
  if (!SerializeState(&before)) return false;

  ByteChunk chunk;
  chunk.PutBytes(data, static_cast<int>(size));
  int pos = 0;
  GetFrameworkVerFromChunk(&chunk, &pos);
  pos = UnserializeState(&chunk, pos);
  if (pos < 0)
  {
    UnserializeState(&before, 0);
    SyncControlShadows();
    return false;
  }
  ModifyCurrentPreset();
  RedrawParamControls();
  SyncControlShadows();
  return true;
}

LV2_State_Status IEffectLV2::SaveState(LV2_State_Store_Function store, LV2_State_Handle handle)
{
  try
  {
    IHostContract::Entry entry(HostContract());
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    if (!store || !mURIDs.programChunk) return LV2_STATE_ERR_UNKNOWN;
    if (!GetProgramChunk(&mStateChunk)) return LV2_STATE_ERR_UNKNOWN;
    return store(handle, mURIDs.programChunk, mStateChunk.GetBytesPtr(), static_cast<size_t>(mStateChunk.Size()),
                 mURIDs.atomChunk, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
  }
  catch (...)
  {
    return LV2_STATE_ERR_UNKNOWN;
  }
}

LV2_State_Status IEffectLV2::RestoreState(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
  try
  {
    IHostContract::Entry entry(HostContract());
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    if (!retrieve || !mURIDs.programChunk) return LV2_STATE_ERR_UNKNOWN;
    size_t size = 0;
    uint32_t type = 0, flags = 0;
    const void* data = retrieve(handle, mURIDs.programChunk, &size, &type, &flags);
    if (!data) return LV2_STATE_ERR_NO_PROPERTY;
    if (type != mURIDs.atomChunk) return LV2_STATE_ERR_BAD_TYPE;
    if (size > kLV2MaxChunkBytes) return LV2_STATE_ERR_UNKNOWN;
    return SetProgramChunk(data, static_cast<uint32_t>(size)) ? LV2_STATE_SUCCESS : LV2_STATE_ERR_UNKNOWN;
  }
  catch (...)
  {
    return LV2_STATE_ERR_UNKNOWN;
  }
}
