/*
 * A press sets the selecting state and redraws, so the bitmap shows while the backend's file
 * prompt runs. It then flips the value, which tells the plug-in that a choice was made, and marks
 * the state done. IsDirty reports the done state once and resets it to none, which brings one more
 * redraw without the bitmap.
 */
#include "framework/graphics/IFileSelectorControl.h"

#include "framework/graphics/IGraphics.h"

IFileSelectorControl::IFileSelectorControl(IEffectBase* pPlug, const IRECT* pR, int paramIdx, const IBitmap* pBitmap,
                                           EFileAction action, const char* dir, const char* extensions)
    : IControl(pPlug, pR, paramIdx),
      mBitmap(pBitmap ? *pBitmap : IBitmap()),
      mDir(dir ? dir : ""),
      mExtensions(extensions ? extensions : ""),
      mFileAction(action)
{
}

void IFileSelectorControl::OnMouseDown(int, int, IMouseMod*)
{
  if (!mPlug || !mGraphics) return;
  mState = kFSSelecting;
  // The redraw is requested before the prompt so the bitmap is drawn while the backend asks for a
  // file.
  SetDirty(false);
  mGraphics->PromptForFile(&mFile, mFileAction, &mDir, mExtensions.c_str());
  // The value alternates: 0 becomes 1, and 1 becomes 2, which wraps to 0.
  mValue += 1.0;
  if (mValue > 1.0) mValue = 0.0;
  mState = kFSDone;
  SetDirty(true);
}

bool IFileSelectorControl::Draw(IGraphics* pGraphics)
{
  if (mState == kFSSelecting) return pGraphics->DrawBitmap(&mBitmap, &mRECT, 1, &mBlend);
  return true;
}

bool IFileSelectorControl::IsDirty()
{
  if (mDirty) return true;
  // The done state reads as dirty exactly once.
  if (mState == kFSDone)
  {
    mState = kFSNone;
    return true;
  }
  return false;
}

void IFileSelectorControl::GetLastSelectedFileForPlug(std::string* pStr) const
{
  if (pStr) *pStr = mFile;
}

void IFileSelectorControl::SetLastSelectedFileFromPlug(const char* file)
{
  mFile = file ? file : "";
}
