/*
 * Draws the two plain controls through IGraphics. The panel fills its rectangle with its colour;
 * the bitmap control picks a filmstrip frame for its value with FrameForValue.
 */
#include "framework/graphics/IBitmapControl.h"

#include "framework/graphics/IGraphics.h"

IPanelControl::IPanelControl(IEffectBase* pPlug, const IRECT* pR, const IColor* pColor)
    : IControl(pPlug, pR), mColor(pColor ? *pColor : COLOR_BLACK)
{
}

bool IPanelControl::Draw(IGraphics* pGraphics)
{
  return pGraphics->FillIRect(&mColor, &mRECT, &mBlend);
}

int FrameForValue(double value, int nFrames)
{
  // With 30 frames, value 0 gives 0.5, cut to 0 and returned as frame 1; value 1 gives 29.5, cut
  // to 29 and returned as frame 30.
  const double f = (nFrames - 1) * value + 0.5;
  // Held in range before the conversion, so a value far outside 0..1 (or no
  // number) cannot overflow it.
  int state = f >= (double)nFrames ? nFrames - 1 : (f > 0.0 ? (int)f : 0);
  if (state > nFrames - 1) state = nFrames - 1;
  if (state < 0) state = 0;
  return state + 1;
}

IBitmapControl::IBitmapControl(IEffectBase* pPlug, int x, int y, int paramIdx, const IBitmap* pBitmap,
                               IChannelBlend::EBlendMethod blendMethod)
    : IControl(pPlug, nullptr, paramIdx, blendMethod), mBitmap(pBitmap ? *pBitmap : IBitmap())
{
  mRECT = mTargetRECT = IRECT(x, y, &mBitmap);
}

bool IBitmapControl::Draw(IGraphics* pGraphics)
{
  const int state = mBitmap.N < 2 ? 1 : FrameForValue(mValue, mBitmap.N);
  return pGraphics->DrawBitmap(&mBitmap, &mRECT, state, &mBlend);
}
