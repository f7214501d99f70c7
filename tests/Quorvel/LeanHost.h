#pragma once
// The least a host can be: it loads a plug-in module, answers the time query from
// one record it owns and nothing else, and never allocates or locks in its
// callback. For measurements that must see only the plug-in's own work
// (allocation counts, real-time factors), where a recording test host would add
// its own.

#include <dlfcn.h>

#include <cstdint>

#include "framework/vst2/vst2_abi.h"

namespace qvtest
{

class LeanHost
{
public:
  LeanHost() = default;
  ~LeanHost() { Unload(); }
  LeanHost(const LeanHost&) = delete;
  LeanHost& operator=(const LeanHost&) = delete;

  bool Load(const char* path)
  {
    mModule = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!mModule) return false;
    using Entry = AEffect* (*)(audioMasterCallback);
    Entry entry = reinterpret_cast<Entry>(dlsym(mModule, "VSTPluginMain"));
    if (!entry) return false;
    sCurrent = this;
    mEffect = entry(&LeanHost::Callback);
    if (mEffect) mEffect->user = this;
    sCurrent = nullptr;
    return mEffect != nullptr;
  }

  void Unload()
  {
    if (mEffect) Dispatch(effClose);
    mEffect = nullptr;
    if (mModule) dlclose(mModule);
    mModule = nullptr;
  }

  AEffect* Effect() const { return mEffect; }
  VstTimeInfo& Time() { return mTime; }

  intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f)
  {
    return mEffect->dispatcher(mEffect, opcode, index, value, ptr, opt);
  }

  // effOpen, sample rate, block size, mains on.
  void Start(float rate, int32_t blockSize)
  {
    Dispatch(effOpen);
    Dispatch(effSetSampleRate, 0, 0, nullptr, rate);
    Dispatch(effSetBlockSize, 0, blockSize);
    Dispatch(effMainsChanged, 0, 1);
  }

  void SetParameter(int32_t idx, float normalized) { mEffect->setParameter(mEffect, idx, normalized); }

  void ProcessDouble(double** in, double** out, int32_t frames)
  {
    mEffect->processDoubleReplacing(mEffect, in, out, frames);
  }
  void ProcessFloat(float** in, float** out, int32_t frames) { mEffect->processReplacing(mEffect, in, out, frames); }

  // A playing transport at a tempo in 4/4; Advance moves it on by one block.
  void SetTransport(double tempo, double sampleRate)
  {
    mTime = VstTimeInfo{};
    mTime.sampleRate = sampleRate;
    mTime.tempo = tempo;
    mTime.timeSigNumerator = 4;
    mTime.timeSigDenominator = 4;
    mTime.flags = kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid;
  }
  void Advance(int32_t frames)
  {
    mTime.samplePos += frames;
    mTime.ppqPos = mTime.samplePos / (60.0 / mTime.tempo * mTime.sampleRate);
  }

private:
  static intptr_t Callback(AEffect* effect, int32_t opcode, int32_t, intptr_t, void*, float)
  {
    LeanHost* host = effect && effect->user ? static_cast<LeanHost*>(effect->user) : sCurrent;
    switch (opcode)
    {
      case audioMasterVersion:
        return 2400;
      case audioMasterGetTime:
        return host ? reinterpret_cast<intptr_t>(&host->mTime) : 0;
      default:
        return 0;
    }
  }

  static inline LeanHost* sCurrent = nullptr;  // the host whose entry call is running
  void* mModule = nullptr;
  AEffect* mEffect = nullptr;
  VstTimeInfo mTime{};
};

}  // namespace qvtest
