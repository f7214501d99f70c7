/*
 * Carries out the control base's behaviour: user gestures and plug-in updates end in SetDirty,
 * which clamps the value, marks the control for drawing and, when asked, hands the value on. An
 * attached control sends it through its editor; a detached one calls
 * IGraphics::SetPlugParameterFromGUI itself and refreshes its display controls from the texts
 * returned.
 */
#include "framework/graphics/IControl.h"

#include <algorithm>

#include "framework/IEffectBase.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/ITextControls.h"

IControl::IControl(IEffectBase* pPlug, const IRECT* pR, int paramIdx, IChannelBlend::EBlendMethod blendMethod)
    : mPlug(pPlug), mRECT(pR ? *pR : IRECT()), mTargetRECT(mRECT), mParamIdx(paramIdx), mBlend(blendMethod, 1.0f)
{
}

IControl::~IControl() = default;

void IControl::OnMouseDown(int, int, IMouseMod* pMod)
{
  // The prompt itself returns at once while disabled, as mDisablePrompt is at construction.
  if (pMod && pMod->R) PromptUserInput();
}

void IControl::OnMouseUp(int, int, IMouseMod*) {}
void IControl::OnMouseDrag(int, int, int, int, IMouseMod*) {}

void IControl::OnMouseDblClick(int, int, IMouseMod*)
{
  if (mDefaultValue < 0.0) return;
  mValue = mDefaultValue;
  // true: the restored default is sent on like a user change.
  SetDirty(true);
}

void IControl::OnMouseWheel(int, int, IMouseMod*, int) {}

bool IControl::OnKeyDown(int, int, int)
{
  return false;
}

void IControl::OnMouseOver(int, int, IMouseMod*) {}
void IControl::OnMouseOut() {}

void IControl::SetValueFromPlug(double value)
{
  // The first value seeds both fields, so the comparison below fails and that call marks nothing;
  // a negative value leaves the default unset, to be seeded again next time.
  if (mDefaultValue < 0.0) mDefaultValue = mValue = value;
  if (mValue != value)
  {
    mValue = value;
    SetDirty(false);
    mRedraw = true;
  }
}

void IControl::SetValueFromUserInput(double value)
{
  if (mValue != value)
  {
    mValue = value;
    SetDirty(true);
    mRedraw = true;
  }
}

void IControl::TextFromTextEntry(const char*) {}

void IControl::Hide(bool hide)
{
  mHide = hide;
  mRedraw = true;
  SetDirty(false);
}

void IControl::GrayOut(bool gray)
{
  mGrayed = gray;
  mBlend.mWeight = gray ? 0.25f : 1.0f;
  SetDirty(false);
}

bool IControl::IsHit(int x, int y)
{
  return mTargetRECT.Contains(x, y);
}

void IControl::SetDirty(bool pushParamToPlug)
{
  // std::min keeps the upper bound for a value that is no number.
  mValue = mClampLo > mValue ? mClampLo : std::min(mClampHi, mValue);
  mDirty = true;
  if (!pushParamToPlug || !mPlug || mParamIdx < 0) return;
  if (mGraphics)
  {
    mGraphics->SendParameterFromGUI(this, mParamIdx, mValue);
    return;
  }
  // Not attached to an editor: nothing else can hold this control, so the
  // value goes to the plug-in at once.
  std::string valueText, name;
  // The value text is asked for only when a display control can show it, and the displays change
  // only when the call reports success.
  if (IGraphics::SetPlugParameterFromGUI(mPlug, mParamIdx, mValue, HasDisplayControls() ? &valueText : nullptr, &name))
    if (HasDisplayControls()) UpdateDisplayControls(valueText.c_str(), name.c_str());
}

void IControl::SetClean()
{
  // mDirty takes mRedraw before it is cleared, so a control that asked for a redraw needs two
  // calls to become clean.
  mDirty = mRedraw;
  mRedraw = false;
}

bool IControl::IsDirty()
{
  return mDirty;
}

void IControl::OnGUIIdle() {}

void IControl::SetAuxParamValueFromPlug(int auxParamIdx, double value)
{
  if (auxParamIdx < 0 || auxParamIdx >= NAuxParams()) return;
  AuxParam& a = mAuxParams[auxParamIdx];
  if (a.mValue != value)
  {
    a.mValue = value;
    // This clamps and redraws mValue; the auxiliary value itself is stored unclamped.
    SetDirty(false);
    mRedraw = true;
  }
}

std::string* IControl::DisplayString(IControl* pControl)
{
  // A null pointer or any other control type fails both casts, so UpdateDisplayControls skips that
  // display.
  if (auto* t = dynamic_cast<ITextControl*>(pControl)) return t->GetStringPtr();
  if (auto* b = dynamic_cast<IBitmapTextControl*>(pControl)) return b->GetStringPtr();
  return nullptr;
}

void IControl::UpdateDisplayControls(const char* valueText, const char* nameText)
{
  if (std::string* s = DisplayString(mValDisplayControl))
    if (valueText && *s != valueText)
    {
      mValDisplayControl->SetDirty(false);
      *s = valueText;
    }
  if (std::string* s = DisplayString(mNameDisplayControl))
    if (nameText && *s != nameText)
    {
      mNameDisplayControl->SetDirty(false);
      *s = nameText;
    }
}

void IControl::PromptUserInput()
{
  if (mParamIdx < 0 || mDisablePrompt || !mGraphics) return;
  IParam* pParam = mGraphics->ParamInfo(mParamIdx);
  if (!pParam) return;
  if (pParam->GetNDisplayTexts() > 0)
    mGraphics->PromptUserInput(this, pParam, &mRECT);
  else
  {
    // A rectangle L 100, T 50, R 160, B 70 gives centre (130, 60) and a field from (110, 52) to
    // (150, 68).
    const int cx = (int)((mRECT.L + mRECT.R) * 0.5), cy = (int)((mRECT.T + mRECT.B) * 0.5);
    IRECT txtRECT(cx - 20, cy - 8, cx + 20, cy + 8);
    mGraphics->PromptUserInput(this, pParam, &txtRECT);
  }
  mRedraw = true;
}

void IControl::PromptUserInput(IRECT* pTextRect)
{
  if (mParamIdx < 0 || mDisablePrompt || !mGraphics) return;
  IParam* pParam = mGraphics->ParamInfo(mParamIdx);
  if (!pParam) return;
  mGraphics->PromptUserInput(this, pParam, pTextRect);
  mRedraw = true;
}

void IControl::AddAuxParam(int paramIdx)
{
  AuxParam a;
  a.mParamIdx = paramIdx;
  mAuxParams.push_back(a);
}

IControl::AuxParam* IControl::GetAuxParam(int i)
{
  return i >= 0 && i < NAuxParams() ? &mAuxParams[i] : nullptr;
}

int IControl::AuxParamIdx(int paramIdx) const
{
  for (int i = 0; i < NAuxParams(); ++i)
    if (mAuxParams[i].mParamIdx == paramIdx) return i;
  return -1;
}

void IControl::SetAllAuxParamsFromGUI()
{
  for (const AuxParam& a : mAuxParams)
  {
    // Each entry goes to the editor when attached, with no control passed, or straight to the
    // plug-in otherwise; with neither it goes nowhere.
    if (mGraphics)
      mGraphics->SendParameterFromGUI(nullptr, a.mParamIdx, a.mValue);
    else if (mPlug)
      IGraphics::SetPlugParameterFromGUI(mPlug, a.mParamIdx, a.mValue, nullptr, nullptr);
  }
}
