/*
 * Switch controls that set the normalized value by clicks: stepping through a bitmap's frames,
 * jumping to the frame or button under the cursor, toggling, opening the parameter prompt, or
 * returning to 0 on release. The frame and button controls split their area into one rectangle per
 * position and map position i of n to i / (n - 1), so the first is 0 and the last 1.
 */
#include "framework/graphics/ISwitchControls.h"

#include "framework/graphics/IGraphics.h"

ISwitchControl::ISwitchControl(IEffectBase* pPlug, int x, int y, int paramIdx, const IBitmap* pBitmap,
                               IChannelBlend::EBlendMethod blendMethod)
    : IBitmapControl(pPlug, x, y, paramIdx, pBitmap, blendMethod)
{
  mDblAsSingleClick = true;
}

void ISwitchControl::Step()
{
  // With 3 frames the value goes 0, 0.5, 1, then past 1.001 back to 0; the margin keeps a sum such
  // as three steps of 1/3 that lands a hair above 1 on the last frame. One frame steps by 1,
  // toggling 0 and 1.
  mValue += mBitmap.N > 1 ? 1.0 / (double)(mBitmap.N - 1) : 1.0;
  if (mValue > 1.001) mValue = 0.0;
  SetDirty(true);
}

void ISwitchControl::OnMouseDown(int, int, IMouseMod*)
{
  Step();
}

void ISwitchControl::OnMouseDblClick(int x, int y, IMouseMod* pMod)
{
  OnMouseDown(x, y, pMod);
}

void ISwitchPopUpControl::OnMouseDown(int, int, IMouseMod*)
{
  PromptUserInput();
  SetDirty(true);
}

void IContactControl::OnMouseUp(int, int, IMouseMod*)
{
  // Release always returns the value to 0, whatever the press set.
  mValue = 0.0;
  SetDirty(true);
}

IBitmapOverlayControl::IBitmapOverlayControl(IEffectBase* pPlug, int x, int y, int paramIdx, const IBitmap* pBitmap,
                                             const IRECT* pTargetArea)
    : ISwitchControl(pPlug, x, y, paramIdx, pBitmap), mTargetArea(pTargetArea ? *pTargetArea : IRECT())
{
}

bool IBitmapOverlayControl::Draw(IGraphics* pGraphics)
{
  // Below 0.5 nothing is drawn and the target rectangle becomes the given area; otherwise it is
  // the control's own rectangle and the bitmap is drawn.
  if (mValue < 0.5)
  {
    mTargetRECT = mTargetArea;
    return true;
  }
  mTargetRECT = mRECT;
  return IBitmapControl::Draw(pGraphics);
}

ISwitchFramesControl::ISwitchFramesControl(IEffectBase* pPlug, int x, int y, int paramIdx, const IBitmap* pBitmap,
                                           bool framesAreHorizontal, IChannelBlend::EBlendMethod blendMethod)
    : IBitmapControl(pPlug, x, y, paramIdx, pBitmap, blendMethod)
{
  mDisablePrompt = false;
  const int n = mBitmap.Frames();
  // Integer division drops the remainder: a width of 100 from L 0 with 3 frames gives strips 0-33,
  // 33-66 and 66-99, so column 99 is in none.
  const int w = mRECT.W() / n, h = mRECT.H() / n;
  for (int i = 0; i < n; ++i)
  {
    if (framesAreHorizontal)
      mRECTs.push_back(IRECT(mRECT.L + i * w, mRECT.T, mRECT.L + (i + 1) * w, mRECT.B));
    else
      mRECTs.push_back(IRECT(mRECT.L, mRECT.T + i * h, mRECT.R, mRECT.T + (i + 1) * h));
  }
}

void ISwitchFramesControl::OnMouseDown(int x, int y, IMouseMod*)
{
  const int n = (int)mRECTs.size();
  // A click outside every strip leaves the value as it was.
  for (int i = 0; i < n; ++i)
    if (mRECTs[i].Contains(x, y))
    {
      mValue = n > 1 ? (double)i / (double)(n - 1) : 0.0;
      break;
    }
  SetDirty(true);
}

void ISwitchFramesControl::OnMouseDblClick(int x, int y, IMouseMod* pMod)
{
  OnMouseDown(x, y, pMod);
}

IInvisibleSwitchControl::IInvisibleSwitchControl(IEffectBase* pPlug, const IRECT* pR, int paramIdx)
    : IControl(pPlug, pR, paramIdx, IChannelBlend::kBlendClobber)
{
}

void IInvisibleSwitchControl::OnMouseDown(int, int, IMouseMod*)
{
  mValue = mValue < 0.5 ? 1.0 : 0.0;
  SetDirty(true);
}

IRadioButtonsControl::IRadioButtonsControl(IEffectBase* pPlug, const IRECT* pR, int paramIdx, int nButtons,
                                           const IBitmap* pBitmap, EDirection direction, bool reverse)
    : IControl(pPlug, pR, paramIdx), mBitmap(pBitmap ? *pBitmap : IBitmap())
{
  const int n = nButtons < 1 ? 1 : nButtons;
  const int bw = mBitmap.W, bh = mBitmap.FrameHeight();
  const bool vertical = direction == kVertical;
  const int size = vertical ? bh : bw;
  const int extent = vertical ? mRECT.H() : mRECT.W();
  // The space left over after the buttons is shared between them, truncated: extent 100 with 3
  // buttons of 20 gives gap 20 and offsets 0, 40 and 80.
  const int gap = n > 1 ? (int)((double)(extent - n * size) / (double)(n - 1)) : 0;
  for (int i = 0; i < n; ++i)
  {
    const int offset = i * (size + gap);
    if (vertical)
    {
      // reverse puts button 0 at the bottom (right) end and the rest back toward the top (left).
      const int t = reverse ? mRECT.B - size - offset : mRECT.T + offset;
      mRECTs.push_back(IRECT(mRECT.L, t, mRECT.L + bw, t + bh));
    }
    else
    {
      const int l = reverse ? mRECT.R - size - offset : mRECT.L + offset;
      mRECTs.push_back(IRECT(l, mRECT.T, l + bw, mRECT.T + bh));
    }
  }
}

void IRadioButtonsControl::OnMouseDown(int x, int y, IMouseMod* pMod)
{
  // A right click opens the prompt and leaves the value unchanged.
  if (pMod && pMod->R)
  {
    PromptUserInput();
    return;
  }
  const int n = (int)mRECTs.size();
  for (int i = 0; i < n; ++i)
    if (mRECTs[i].Contains(x, y))
    {
      mValue = n > 1 ? (double)i / (double)(n - 1) : 0.0;
      break;
    }
  SetDirty(true);
}

bool IRadioButtonsControl::Draw(IGraphics* pGraphics)
{
  const int n = (int)mRECTs.size();
  const int active = FrameForValue(mValue, n) - 1;
  // The active button draws frame 2 and every other button frame 1.
  for (int i = 0; i < n; ++i) pGraphics->DrawBitmap(&mBitmap, &mRECTs[i], i == active ? 2 : 1, &mBlend);
  return true;
}
