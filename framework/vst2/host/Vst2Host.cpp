/*
 * Loads a VST 2 plug-in module with dlopen, calls its entry point with HostCallback, checks the
 * effect record it returns, and then drives that one instance through the record's dispatcher,
 * parameter and process entries. A host holds at most one module and one record at a time. A
 * plug-in's calls back reach OnPluginCall through the record's user field, or through the
 * thread-local loading host while the entry point runs, and only version and time requests get a
 * nonzero answer. Close must end the instance before Unload releases its module; the destructor
 * runs them in that order.
 */
#include "framework/vst2/host/Vst2Host.h"

#include <dlfcn.h>

#include <cstring>

namespace qvhost
{
namespace
{

// The host whose entry call is running on this thread: the record's user field
// is not set yet while the entry point runs, so a plug-in that asks its host
// something during construction is answered by the host loading it.
thread_local Vst2Host* tLoadingHost = nullptr;

}  // namespace

Vst2Host::Vst2Host()
{
  mTime = MakeTime(120.0, 4, 4);
}

Vst2Host::~Vst2Host()
{
  Close();
  Unload(false);
}

bool Vst2Host::Load(const std::string& path, std::string* error, const char* entrySymbol)
{
  std::string ignored;
  if (!error) error = &ignored;
  // mModule stays set after Close, so a second Load also needs Unload or Abandon first.
  if (mModule || mEffect)
  {
    *error = "this host already holds a plug-in";
    return false;
  }
  // Clears any earlier error text, so the text read after a failed dlopen belongs to this call.
  dlerror();
  mModule = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!mModule)
  {
    const char* why = dlerror();
    *error = "cannot load plug-in '" + path + "': " + (why ? why : "unknown reason");
    return false;
  }
  mPath = path;
  void* symbol = dlsym(mModule, entrySymbol ? entrySymbol : "VSTPluginMain");
  // Older plug-ins (and some current Linux builds) export the entry only under
  // its original name.
  if (!symbol && !entrySymbol) symbol = dlsym(mModule, "main");
  if (!symbol)
  {
    *error = "'" + path + "' is not a VST 2 plug-in (it has no " + (entrySymbol ? entrySymbol : "VSTPluginMain") + ")";
    Unload(true);
    return false;
  }
  tLoadingHost = this;
  AEffect* effect = reinterpret_cast<VstPluginMainProc>(symbol)(&Vst2Host::HostCallback);
  tLoadingHost = nullptr;
  std::string bad;
  if (!effect)
    bad = "refused to create an instance (VSTPluginMain returned null)";
  else if (effect->magic != kEffectMagic)
    bad = "is unusable: its effect record has a wrong magic number";
  else if (!effect->dispatcher)
    bad = "is unusable: its effect record has no dispatcher";
  if (!bad.empty())
  {
    // A record we cannot trust is not closed through its dispatcher either.
    *error = "plug-in '" + path + "' " + bad;
    Unload(true);
    return false;
  }
  // The user field is set only once the record has passed the checks; from here HostCallback finds
  // this host through it.
  effect->user = this;
  mEffect = effect;
  return true;
}

void Vst2Host::Close()
{
  if (!mEffect) return;
  // effClose ends the instance; the record must not be touched afterwards.
  AEffect* effect = mEffect;
  // Cleared before the call, so from here every Dispatch, parameter and process call on this host
  // returns without reaching the closed record.
  mEffect = nullptr;
  effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

void Vst2Host::Abandon()
{
  // The record is dropped without effClose, and the module is unloaded as unusable whatever
  // mKeepModule says.
  mEffect = nullptr;
  Unload(true);
}

void Vst2Host::Unload(bool unusable)
{
  // A kept module stays mapped; dlopen counts references, so loading it again
  // reuses it. One that gave no usable instance goes in any case.
  if (mModule && (unusable || !mKeepModule)) dlclose(mModule);
  mModule = nullptr;
}

intptr_t Vst2Host::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
  if (!mEffect) return 0;
  return mEffect->dispatcher(mEffect, opcode, index, value, ptr, opt);
}

void Vst2Host::Start(float sampleRate, int32_t blockSize)
{
  // The instance is configured before it is switched on: the rate travels in opt, the block size
  // in value, and mains on is value 1.
  Dispatch(effOpen);
  Dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
  Dispatch(effSetBlockSize, 0, blockSize);
  Dispatch(effMainsChanged, 0, 1);
}

bool Vst2Host::GetChunk(bool program, std::vector<uint8_t>* bytes)
{
  bytes->clear();
  void* data = nullptr;
  const intptr_t size = Dispatch(effGetChunk, program ? 1 : 0, 0, &data);
  // A null pointer, a size of zero or less, or one above 1 GiB (1 << 30) counts as failure; the
  // bytes are copied because they belong to the plug-in.
  if (size <= 0 || size > (intptr_t(1) << 30) || !data) return false;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  bytes->assign(p, p + size);
  return true;
}

intptr_t Vst2Host::SetChunk(bool program, const std::vector<uint8_t>& bytes)
{
  // The plug-in is handed a private copy, never the caller's vector; an empty one goes as a null
  // pointer with size 0.
  std::vector<uint8_t> copy(bytes);
  return Dispatch(effSetChunk, program ? 1 : 0, static_cast<intptr_t>(copy.size()),
                  copy.empty() ? nullptr : copy.data());
}

float Vst2Host::GetParameter(int32_t index)
{
  if (!mEffect || !mEffect->getParameter) return 0.0f;
  return mEffect->getParameter(mEffect, index);
}

void Vst2Host::SetParameter(int32_t index, float value)
{
  if (mEffect && mEffect->setParameter) mEffect->setParameter(mEffect, index, value);
}

void Vst2Host::ProcessReplacing(float** inputs, float** outputs, int32_t frames)
{
  if (mEffect && mEffect->processReplacing) mEffect->processReplacing(mEffect, inputs, outputs, frames);
}

void Vst2Host::ProcessAccumulating(float** inputs, float** outputs, int32_t frames)
{
  if (mEffect && mEffect->process) mEffect->process(mEffect, inputs, outputs, frames);
}

void Vst2Host::ProcessDouble(double** inputs, double** outputs, int32_t frames)
{
  if (mEffect && mEffect->processDoubleReplacing) mEffect->processDoubleReplacing(mEffect, inputs, outputs, frames);
}

intptr_t Vst2Host::SendEvents(VstEvent* const* events, int count)
{
  // mEventList reuses its storage, and the list it returns lasts only until the next SendEvents.
  return Dispatch(effProcessEvents, 0, 0, mEventList.Set(events, count));
}

intptr_t Vst2Host::SendMidi(int32_t deltaFrames, uint8_t status, uint8_t data1, uint8_t data2)
{
  VstMidiEvent ev = MakeVstMidiEvent(deltaFrames, status, data1, data2);
  // The event lives in this stack frame, so the plug-in must read it during the call.
  VstEvent* list[1] = {reinterpret_cast<VstEvent*>(&ev)};
  return SendEvents(list, 1);
}

void Vst2Host::SetTime(const VstTimeInfo& t)
{
  mTime = t;
  mHasTime = true;
}

void Vst2Host::AdvanceTime(int32_t frames)
{
  mTime.samplePos += frames;
  // ppqPos follows from samplePos, not from its old value: at tempo 120 a quarter lasts 0.5 s, so
  // at 44100 Hz samplePos 44100 gives ppqPos 44100 / 22050 = 2.
  mTime.ppqPos = mTime.samplePos / (60.0 / mTime.tempo * mTime.sampleRate);
}

VstTimeInfo Vst2Host::MakeTime(double tempo, int num, int denom, double samplePos, double ppqPos, double sampleRate)
{
  VstTimeInfo t;
  std::memset(&t, 0, sizeof(t));
  t.samplePos = samplePos;
  t.sampleRate = sampleRate;
  t.ppqPos = ppqPos;
  t.tempo = tempo;
  t.timeSigNumerator = num;
  t.timeSigDenominator = denom;
  // Tempo, time signature and quarter position are marked valid; every other field stays zero.
  t.flags = kVstTempoValid | kVstTimeSigValid | kVstPpqPosValid;
  return t;
}

intptr_t Vst2Host::TimeAnswer()
{
  // The plug-in gets the address of mTime only while mHasTime is set, which SetTime does;
  // otherwise 0.
  return mHasTime ? reinterpret_cast<intptr_t>(&mTime) : 0;
}

intptr_t Vst2Host::OnPluginCall(int32_t opcode, int32_t, intptr_t, void*, float)
{
  switch (opcode)
  {
    case audioMasterVersion:
      return kHostVstVersion;
    case audioMasterGetTime:
      return TimeAnswer();
    default:
      return 0;
  }
}

intptr_t Vst2Host::HostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
  Vst2Host* host = effect && effect->user ? static_cast<Vst2Host*>(effect->user) : tLoadingHost;
  // With no host to ask, the version request is still answered, and every other request gets 0.
  if (!host) return opcode == audioMasterVersion ? kHostVstVersion : 0;
  return host->OnPluginCall(opcode, index, value, ptr, opt);
}

}  // namespace qvhost
