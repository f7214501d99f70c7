/*
 * Maps a normalized value to a handle position on a track and back again. GetHandleRECT places the
 * handle bitmap at value × (length − headroom) from the track's start, and vertical faders count
 * from the bottom. SnapToMouse reverses that mapping so that the handle's middle lands under the
 * pointer. Presses and drags both go through SnapToMouse, except that a right press opens the
 * value prompt. Drawing and handle-only hit tests use the rectangle computed from the current
 * value.
 */
#include "framework/graphics/IFaderControl.h"

#include "framework/graphics/IGraphics.h"

IFaderControl::IFaderControl(IEffectBase* pPlug, int x, int y, int len, int paramIdx, const IBitmap* pBitmap,
                             EDirection direction, bool onlyHandle)
    : IControl(pPlug, nullptr, paramIdx),
      mLen(len),
      mHandleHeadroom(0),
      mBitmap(pBitmap ? *pBitmap : IBitmap()),
      mDirection(direction),
      mOnlyHandle(onlyHandle)
{
  if (direction == kVertical)
  {
    // Headroom is the handle's length along the track: frame height when vertical, bitmap width
    // when horizontal. Subtracting it from the length stops the handle at the track's far end.
    mHandleHeadroom = mBitmap.FrameHeight();
    mRECT = mTargetRECT = IRECT(x, y, x + mBitmap.W, y + len);
  }
  else
  {
    mHandleHeadroom = mBitmap.W;
    mRECT = mTargetRECT = IRECT(x, y, x + len, y + mBitmap.FrameHeight());
  }
}

IRECT IFaderControl::GetHandleRECT(double value) const
{
  if (mDirection == kVertical)
  {
    // Example: len 100, headroom 20 and value 0.25 give offset trunc(80 × 0.75) = 60. Value 1
    // therefore sits at the top and 0 at the bottom.
    const int offset = TruncToInt((double)(mLen - mHandleHeadroom) * (1.0 - value));
    return IRECT(mRECT.L, mRECT.T + offset, mRECT.L + mBitmap.W, mRECT.T + offset + mBitmap.H);
  }
  const int offset = TruncToInt(value * (double)(mLen - mHandleHeadroom));
  return IRECT(mRECT.L + offset, mRECT.T, mRECT.L + offset + mBitmap.W, mRECT.T + mBitmap.H);
}

void IFaderControl::SnapToMouse(int x, int y)
{
  // Example, vertical with T 0, len 100 and headroom 20: travel is 80, and y 30 gives 1 − (30 −
  // 10) / 80 = 0.75.
  const double travel = (double)(mLen - mHandleHeadroom);
  // A handle as long as the track has nowhere to go.
  if (travel > 0.0)
  {
    if (mDirection == kVertical)
      mValue = 1.0 - (double)(y - mRECT.T - mHandleHeadroom / 2) / travel;
    else
      mValue = (double)(x - mRECT.L - mHandleHeadroom / 2) / travel;
  }
  SetDirty(true);
}

void IFaderControl::OnMouseDown(int x, int y, IMouseMod* pMod)
{
  // The right button prompts for a typed value and does not move the handle.
  if (pMod && pMod->R)
  {
    PromptUserInput();
    return;
  }
  SnapToMouse(x, y);
}

void IFaderControl::OnMouseDrag(int x, int y, int, int, IMouseMod*)
{
  SnapToMouse(x, y);
}

void IFaderControl::OnMouseWheel(int, int, IMouseMod* pMod, int d)
{
  // Each wheel step moves the value by 0.01, or by 0.001 with Ctrl or Shift held.
  mValue += (pMod && (pMod->C || pMod->S) ? 0.001 : 0.01) * d;
  SetDirty(true);
}

bool IFaderControl::Draw(IGraphics* pGraphics)
{
  IRECT handle = GetHandleRECT(mValue);
  return pGraphics->DrawBitmap(&mBitmap, &handle, 1, &mBlend);
}

bool IFaderControl::IsHit(int x, int y)
{
  // With onlyHandle, presses on the bare track miss the control.
  if (mOnlyHandle) return GetHandleRECT(mValue).Contains(x, y);
  return mTargetRECT.Contains(x, y);
}
