#pragma once
// The plainest controls: a coloured panel and a bitmap showing one frame of a
// filmstrip for its value.

#include "framework/graphics/IControl.h"

// Fills its rectangle with a colour.
class IPanelControl : public IControl
{
public:
  IPanelControl(IEffectBase* pPlug, const IRECT* pR, const IColor* pColor);
  bool Draw(IGraphics* pGraphics) override;

protected:
  IColor mColor;
};

// The frame for a value: trunc((N - 1) x value + 0.5), held to the frames,
// counted from 1 (a 30-frame knob at 0.5 shows frame 15).
int FrameForValue(double value, int nFrames);

// One frame of a bitmap at a position, the rectangle one frame in size.
class IBitmapControl : public IControl
{
public:
  IBitmapControl(IEffectBase* pPlug, int x, int y, int paramIdx, const IBitmap* pBitmap,
                 IChannelBlend::EBlendMethod blendMethod = IChannelBlend::kBlendNone);
  IBitmapControl(IEffectBase* pPlug, int x, int y, const IBitmap* pBitmap,
                 IChannelBlend::EBlendMethod blendMethod = IChannelBlend::kBlendNone)
      : IBitmapControl(pPlug, x, y, -1, pBitmap, blendMethod)
  {
  }
  // A bitmap of fewer than two frames always shows its first.
  bool Draw(IGraphics* pGraphics) override;
  const IBitmap* GetBitmap() const { return &mBitmap; }

protected:
  IBitmap mBitmap;
};
