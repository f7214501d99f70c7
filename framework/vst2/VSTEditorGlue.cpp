// The binding's side of the editor, through the editor's virtual operations only
// (the binding, like the base, links nothing of the editor library).

#include "framework/graphics/IGraphics.h"
#include "framework/vst2/IEffectVST.h"

bool IEffectVST::GUIOpenWindow(void* pParent)
{
  IGraphics* pGraphics = GetGUI();
  return pGraphics && pGraphics->OpenWindow(pParent) != nullptr;
}

void IEffectVST::GUICloseWindow()
{
  if (IGraphics* pGraphics = GetGUI()) pGraphics->CloseWindow();
}

void IEffectVST::GUIHostIdle()
{
  if (IGraphics* pGraphics = GetGUI()) pGraphics->OnHostIdle();
}

void IEffectVST::GUISetParameterFromPlug(int paramIdx, double value, bool normalized)
{
  if (IGraphics* pGraphics = GetGUI()) pGraphics->SetParameterFromPlug(paramIdx, value, normalized);
}

void IEffectVST::GUIEditRect()
{
  // The rectangle comes from the editor itself, not from a requested size.
  if (IGraphics* pGraphics = GetGUI())
  {
    mEditRect.top = 0;
    mEditRect.left = 0;
    mEditRect.bottom = static_cast<int16_t>(pGraphics->Height());
    mEditRect.right = static_cast<int16_t>(pGraphics->Width());
  }
}
