// The base's side of the editor. The base owns its editor and reaches it only
// through the editor's virtual operations, so the framework library links nothing
// of the editor library (which is built on the framework).

#include "framework/IEffectBase.h"
#include "framework/graphics/IGraphics.h"

void IEffectBase::PushParamToGUI(int paramIdx, double value, bool normalized)
{
  if (mGraphics) mGraphics->SetParameterFromPlug(paramIdx, value, normalized);
}

void IEffectBase::AttachGraphics(IGraphics* pGraphics)
{
  if (!pGraphics) return;
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  // The editor it replaces goes first. The new one receives the values before it
  // is the instance's editor: the pushes go to it directly.
  std::unique_ptr<IGraphics> incoming;
  if (pGraphics != mGraphics.get())
  {
    mGraphics.reset();
    incoming.reset(pGraphics);
  }
  for (int i = 0; i < NParams(); ++i) pGraphics->SetParameterFromPlug(i, GetParam(i)->GetNormalized(), true);
  pGraphics->PrepDraw();
  if (incoming) mGraphics = std::move(incoming);
}

void IEffectBase::RedrawParamControls()
{
  if (!mGraphics) return;
  for (int i = 0; i < NParams(); ++i) PushParamToGUI(i, GetParam(i)->Value(), false);
}
