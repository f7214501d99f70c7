// The binding's side of the editor: the only code of the binding that touches the
// editor's type. Without the editor library in the build (QV_HAVE_EDITOR unset)
// no editor can be attached, and the dispatcher answers "no editor".

#include "framework/vst2/IEffectVST.h"

#ifdef QV_HAVE_EDITOR
#include "framework/graphics/IGraphics.h"
#endif

bool IEffectVST::GUIOpenWindow(void* pParent)
{
#ifdef QV_HAVE_EDITOR
  IGraphics* pGraphics = GetGUI();
  return pGraphics && pGraphics->OpenWindow(pParent) != nullptr;
#else
  (void)pParent;
  return false;
#endif
}

void IEffectVST::GUICloseWindow()
{
#ifdef QV_HAVE_EDITOR
  if (IGraphics* pGraphics = GetGUI()) pGraphics->CloseWindow();
#endif
}

void IEffectVST::GUISetParameterFromPlug(int paramIdx, double value, bool normalized)
{
#ifdef QV_HAVE_EDITOR
  if (IGraphics* pGraphics = GetGUI()) pGraphics->SetParameterFromPlug(paramIdx, value, normalized);
#else
  (void)paramIdx, (void)value, (void)normalized;
#endif
}

void IEffectVST::GUIEditRect()
{
  // The rectangle comes from the editor itself, not from a requested size.
#ifdef QV_HAVE_EDITOR
  if (IGraphics* pGraphics = GetGUI())
  {
    mEditRect.top = 0;
    mEditRect.left = 0;
    mEditRect.bottom = static_cast<int16_t>(pGraphics->Height());
    mEditRect.right = static_cast<int16_t>(pGraphics->Width());
  }
#endif
}
