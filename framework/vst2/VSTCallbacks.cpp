// The effect record's processing and parameter entries. Each holds the instance
// mutex for its whole duration, so the render loop never runs at the same time as
// a dispatcher request or a parameter change; none lets an exception reach the host.

#include <mutex>

#include "framework/Log.h"
#include "framework/vst2/IEffectVST.h"

template <typename T, EProcessOutput kOutput>
void IEffectVST::VSTProcessBlock(AEffect* pEffect, T** inputs, T** outputs, int32_t nFrames)
{
  IEffectVST* _this = FromRecord(pEffect);
  if (!_this) return;
  // Hosts that honour it deliver MIDI only to a plug-in that keeps asking.
  if (_this->DoesMIDI()) _this->CallHost(audioMasterWantMidi);
  _this->ProcessBlock<T, kOutput>(inputs, outputs, nFrames);
}

void IEffectVST::VSTProcess(AEffect* pEffect, float** inputs, float** outputs, int32_t nFrames)
{
  VSTProcessBlock<float, EProcessOutput::kAccumulating>(pEffect, inputs, outputs, nFrames);
}

void IEffectVST::VSTProcessReplacing(AEffect* pEffect, float** inputs, float** outputs, int32_t nFrames)
{
  VSTProcessBlock<float, EProcessOutput::kReplacing>(pEffect, inputs, outputs, nFrames);
}

void IEffectVST::VSTProcessDoubleReplacing(AEffect* pEffect, double** inputs, double** outputs, int32_t nFrames)
{
  VSTProcessBlock<double, EProcessOutput::kReplacing>(pEffect, inputs, outputs, nFrames);
}

float IEffectVST::VSTGetParameter(AEffect* pEffect, int32_t idx)
{
  IEffectVST* _this = FromRecord(pEffect);
  if (!_this) return 0.0f;
  try
  {
    IHostContract::Entry entry(_this->HostContract());
    std::lock_guard<std::recursive_mutex> lock(_this->GetMutex());
    Trace(__func__, __LINE__, "%d", idx);
    if (idx < 0 || idx >= _this->NParams()) return 0.0f;
    return static_cast<float>(_this->GetParam(idx)->GetNormalized());
  }
  catch (...)
  {
    return 0.0f;
  }
}

void IEffectVST::VSTSetParameter(AEffect* pEffect, int32_t idx, float value)
{
  IEffectVST* _this = FromRecord(pEffect);
  if (!_this) return;
  try
  {
    IHostContract::Entry entry(_this->HostContract());
    std::lock_guard<std::recursive_mutex> lock(_this->GetMutex());
    Trace(__func__, __LINE__, "%d:%f", idx, value);
    if (idx < 0 || idx >= _this->NParams()) return;
    // A normalised value lies in 0..1. The parameter's own mapping only caps the
    // top, so a host's -0.5 would put the parameter below its minimum (and a
    // shaped one at NaN): the binding keeps what it passes on inside the range,
    // and a value that is no number at all changes nothing.
    if (value != value) return;
    const float normalized = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    _this->GUISetParameterFromPlug(idx, normalized, true);
    _this->GetParam(idx)->SetNormalized(normalized);
    _this->OnParamChange(idx);
  }
  catch (...)
  {
  }
}
