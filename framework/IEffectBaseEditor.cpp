// The base's side of the editor. This is the only code of the base that touches
// the editor's type, so the base builds and runs without the editor library; when
// the editor is part of the build (QV_HAVE_EDITOR), the calls reach it.

#include "framework/IEffectBase.h"

#ifdef QV_HAVE_EDITOR
#include "framework/graphics/IGraphics.h"
#endif

void IEffectBase::PushParamToGUI(int paramIdx, double value, bool normalized)
{
#ifdef QV_HAVE_EDITOR
  if (mGraphics) mGraphics->SetParameterFromPlug(paramIdx, value, normalized);
#else
  (void)paramIdx, (void)value, (void)normalized;
#endif
}

void IEffectBase::DeleteGraphics()
{
#ifdef QV_HAVE_EDITOR
  delete mGraphics;
#endif
  mGraphics = nullptr;
}

void IEffectBase::AttachGraphics(IGraphics* pGraphics)
{
#ifdef QV_HAVE_EDITOR
  if (!pGraphics) return;
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  if (pGraphics != mGraphics) DeleteGraphics();
  // The editor receives the values before it is the instance's editor: the pushes
  // go to it directly.
  for (int i = 0; i < NParams(); ++i) pGraphics->SetParameterFromPlug(i, GetParam(i)->GetNormalized(), true);
  pGraphics->PrepDraw();
  mGraphics = pGraphics;
#else
  // Without the editor library no editor object can exist.
  (void)pGraphics;
#endif
}

void IEffectBase::RedrawParamControls()
{
  if (!mGraphics) return;
  for (int i = 0; i < NParams(); ++i) PushParamToGUI(i, GetParam(i)->Value(), false);
}
