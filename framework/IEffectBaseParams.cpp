// The base's parameter operations: the paths a change takes between the editor,
// the plug-in and the host.

#include "framework/IEffectBase.h"
#include "framework/Log.h"

IParam* IEffectBase::GetParam(int idx)
{
  // An index outside 0..NParams()-1 gives null instead of reading past mParams.
  return (idx >= 0 && idx < NParams()) ? mParams[static_cast<size_t>(idx)].get() : nullptr;
}

const IParam* IEffectBase::GetParam(int idx) const
{
  return (idx >= 0 && idx < NParams()) ? mParams[static_cast<size_t>(idx)].get() : nullptr;
}

void IEffectBase::SetParameterFromGUI(int paramIdx, double normalizedValue)
{
  Trace(__func__, __LINE__, "%d:%f", paramIdx, normalizedValue);
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  IParam* param = GetParam(paramIdx);
  // An unknown index changes nothing and reaches neither the host nor OnParamChange.
  if (!param) return;
  // Stored first, so the host report and OnParamChange that follow both see the new value.
  param->SetNormalized(normalizedValue);
  InformHostOfParamChange(paramIdx, normalizedValue);
  OnParamChange(paramIdx);
}

void IEffectBase::OnParamReset()
{
  for (int i = 0; i < NParams(); ++i) OnParamChange(i);
}

void IEffectBase::DirtyParameters()
{
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  // Reports every current value to the host, normalised, without changing any.
  for (int i = 0; i < NParams(); ++i) InformHostOfParamChange(i, GetParam(i)->GetNormalized());
}
