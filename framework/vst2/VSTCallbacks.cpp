// The effect record's processing and parameter entries. Each holds the instance
// mutex for its whole duration, so the render loop never runs at the same time as
// a dispatcher request or a parameter change; none lets an exception reach the host.

#include <mutex>
#include <type_traits>

#include "framework/Log.h"
#include "framework/vst2/DenormalGuard.h"
#include "framework/vst2/IEffectVST.h"

namespace
{

IEffectVST* InstanceOf(AEffect* pEffect)
{
  return pEffect ? static_cast<IEffectVST*>(pEffect->object) : nullptr;
}

}  // namespace

template <typename T>
void IEffectVST::Process(T** inputs, T** outputs, int32_t nFrames, bool accumulate)
{
  try
  {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (DoesMIDI()) CallHost(audioMasterWantMidi);
    // A block without frames still reaches the render loop, which refreshes its view
    // of the host's transport and touches no sample; a negative count is read as
    // such an empty block.
    if (nFrames < 0) nFrames = 0;
    // The base treats a missing pointer array or channel pointer as silence in and
    // a discarded output, and grows its scratch buffers when the host hands over
    // more frames than it announced.
    AttachInputBuffers(0, NInChannels(), inputs, nFrames);
    AttachOutputBuffers(0, NOutChannels(), outputs);
    {
      // Denormals are flushed in the render loop only. The conversions between the
      // host's floats and our doubles stay exact: a tiny float is a normal double,
      // and it comes back bit for bit (flushing there would turn it into zero).
      DenormalGuard denormals;
      ProcessBuffers(0.0, nFrames);  // the render loop alone, on the double arrays
    }
    if constexpr (!std::is_same<T, double>::value) ConvertOutputs(nFrames, accumulate);
  }
  catch (...)
  {
  }
}

void IEffectVST::VSTProcess(AEffect* pEffect, float** inputs, float** outputs, int32_t nFrames)
{
  if (IEffectVST* _this = InstanceOf(pEffect)) _this->Process(inputs, outputs, nFrames, true);
}

void IEffectVST::VSTProcessReplacing(AEffect* pEffect, float** inputs, float** outputs, int32_t nFrames)
{
  if (IEffectVST* _this = InstanceOf(pEffect)) _this->Process(inputs, outputs, nFrames, false);
}

void IEffectVST::VSTProcessDoubleReplacing(AEffect* pEffect, double** inputs, double** outputs, int32_t nFrames)
{
  if (IEffectVST* _this = InstanceOf(pEffect)) _this->Process(inputs, outputs, nFrames, false);
}

float IEffectVST::VSTGetParameter(AEffect* pEffect, int32_t idx)
{
  IEffectVST* _this = InstanceOf(pEffect);
  if (!_this) return 0.0f;
  try
  {
    std::lock_guard<std::recursive_mutex> lock(_this->mMutex);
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
  IEffectVST* _this = InstanceOf(pEffect);
  if (!_this) return;
  try
  {
    std::lock_guard<std::recursive_mutex> lock(_this->mMutex);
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
