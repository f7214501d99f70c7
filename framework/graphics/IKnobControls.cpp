/*
 * Turns drags and wheel notches into changes of the control's normalized value, and draws a knob
 * from that value as a line, a rotated bitmap, one frame of a filmstrip, or a masked base under a
 * rotated top. Each drawing knob maps mValue linearly onto its angle range, min at 0 and max at 1.
 * The bitmap knobs size their rectangle to one frame of the bitmap they copy, so a null bitmap
 * leaves a zero-size rectangle at (x, y).
 */
#include "framework/graphics/IKnobControls.h"

#include "framework/graphics/IBitmapControl.h"
#include "framework/graphics/IGraphics.h"

IKnobControl::IKnobControl(IEffectBase* pPlug, const IRECT* pR, int paramIdx, EDirection direction, double gearing)
    : IControl(pPlug, pR, paramIdx), mDirection(direction), mGearing(gearing)
{
}

void IKnobControl::OnMouseDrag(int, int, int dX, int dY, IMouseMod* pMod)
{
  double gearing = mGearing;
  // Shift or Control divides every step by a further 10.
  if (pMod && (pMod->C || pMod->S)) gearing *= 10.0;
  // T - B is minus the height, so dragging up raises the value: height 100, gearing 4, a 100-pixel
  // drag up (dY -100) adds -100 / -100 / 4 = 0.25. A horizontal knob rises to the right. Nothing
  // here clamps the value.
  if (mDirection == kVertical)
    mValue += (double)dY / (double)(mRECT.T - mRECT.B) / gearing;
  else
    mValue += (double)dX / (double)(mRECT.R - mRECT.L) / gearing;
  SetDirty(true);
}

void IKnobControl::OnMouseWheel(int, int, IMouseMod* pMod, int d)
{
  // d notches of 0.01 each (0.001 with Shift or Control); a negative d lowers the value.
  mValue += (pMod && (pMod->C || pMod->S) ? 0.001 : 0.01) * d;
  SetDirty(true);
}

IKnobLineControl::IKnobLineControl(IEffectBase* pPlug, const IRECT* pR, int paramIdx, const IColor* pColor,
                                   double innerRadius, double outerRadius, double minAngle, double maxAngle,
                                   EDirection direction, double gearing)
    : IKnobControl(pPlug, pR, paramIdx, direction, gearing),
      mColor(pColor ? *pColor : COLOR_BLACK),
      mMinAngle((float)minAngle),
      mMaxAngle((float)maxAngle),
      mInnerRadius((float)innerRadius),
      mOuterRadius((float)outerRadius)
{
  if (mOuterRadius == 0.0f) mOuterRadius = 0.5f * (float)mRECT.W();
  mBlend = IChannelBlend(IChannelBlend::kBlendClobber);
}

bool IKnobLineControl::Draw(IGraphics* pGraphics)
{
  // With the default range -0.75 pi .. 0.75 pi, a value of 0.5 gives angle 0.
  const double angle = mMinAngle + mValue * (mMaxAngle - mMinAngle);
  return pGraphics->DrawRadialLine(&mColor, mRECT.MW(), mRECT.MH(), (float)angle, mInnerRadius, mOuterRadius, &mBlend,
                                   true);
}

IKnobRotaterControl::IKnobRotaterControl(IEffectBase* pPlug, int x, int y, int paramIdx, const IBitmap* pBitmap,
                                         double minAngle, double maxAngle, int yOffset, EDirection direction,
                                         double gearing)
    : IKnobControl(pPlug, nullptr, paramIdx, direction, gearing),
      mBitmap(pBitmap ? *pBitmap : IBitmap()),
      mMinAngle(minAngle),
      mMaxAngle(maxAngle),
      mYOffset(yOffset)
{
  // The rectangle takes the full bitmap width and the height of one frame, and the target
  // rectangle starts equal to it.
  mRECT = mTargetRECT = IRECT(x, y, &mBitmap);
}

bool IKnobRotaterControl::Draw(IGraphics* pGraphics)
{
  const int cx = (mRECT.L + mRECT.R) / 2, cy = (mRECT.T + mRECT.B) / 2;
  const double angle = mMinAngle + mValue * (mMaxAngle - mMinAngle);
  return pGraphics->DrawRotatedBitmap(&mBitmap, cx, cy, angle, mYOffset, &mBlend);
}

IKnobMultiControl::IKnobMultiControl(IEffectBase* pPlug, int x, int y, int paramIdx, const IBitmap* pBitmap,
                                     EDirection direction, double gearing)
    : IKnobControl(pPlug, nullptr, paramIdx, direction, gearing), mBitmap(pBitmap ? *pBitmap : IBitmap())
{
  mRECT = mTargetRECT = IRECT(x, y, &mBitmap);
}

bool IKnobMultiControl::Draw(IGraphics* pGraphics)
{
  return pGraphics->DrawBitmap(&mBitmap, &mRECT, FrameForValue(mValue, mBitmap.Frames()), &mBlend);
}

IKnobRotatingMaskControl::IKnobRotatingMaskControl(IEffectBase* pPlug, int x, int y, int paramIdx, const IBitmap* pBase,
                                                   const IBitmap* pMask, const IBitmap* pTop, double minAngle,
                                                   double maxAngle, EDirection direction, double gearing)
    : IKnobControl(pPlug, nullptr, paramIdx, direction, gearing),
      mBase(pBase ? *pBase : IBitmap()),
      mMask(pMask ? *pMask : IBitmap()),
      mTop(pTop ? *pTop : IBitmap()),
      mMinAngle(minAngle),
      mMaxAngle(maxAngle)
{
  mRECT = mTargetRECT = IRECT(x, y, &mBase);
}

bool IKnobRotatingMaskControl::Draw(IGraphics* pGraphics)
{
  const double angle = mMinAngle + mValue * (mMaxAngle - mMinAngle);
  // The three bitmaps are placed from the rectangle's top-left corner, not from its centre.
  return pGraphics->DrawRotatedMask(&mBase, &mMask, &mTop, mRECT.L, mRECT.T, angle, &mBlend);
}
