#pragma once
// Switches and buttons: controls whose press steps, sets or picks the value.

#include <vector>

#include "framework/graphics/IBitmapControl.h"

// Each press steps through the frames: 1 / (N - 1) up (1 with fewer than two
// frames), back to 0 beyond 1. A double click is a second press.
class ISwitchControl : public IBitmapControl
{
public:
  ISwitchControl(IEffectBase* pPlug, int x, int y, int paramIdx, const IBitmap* pBitmap,
                 IChannelBlend::EBlendMethod blendMethod = IChannelBlend::kBlendNone);
  void OnMouseDown(int x, int y, IMouseMod* pMod) override;
  void OnMouseDblClick(int x, int y, IMouseMod* pMod) override;

protected:
  void Step();
};

// A press opens the parameter's menu or typed-value field (when the prompt is
// enabled: DisablePrompt(false)).
class ISwitchPopUpControl : public ISwitchControl
{
public:
  using ISwitchControl::ISwitchControl;
  void OnMouseDown(int x, int y, IMouseMod* pMod) override;
};

// A momentary button: the press steps the value, the release puts it back to 0.
class IContactControl : public ISwitchControl
{
public:
  using ISwitchControl::ISwitchControl;
  void OnMouseUp(int x, int y, IMouseMod* pMod) override;
};

// Shows its bitmap only while its value is at least 0.5; while hidden it reacts
// to the mouse in the target area instead of its own rectangle.
class IBitmapOverlayControl : public ISwitchControl
{
public:
  IBitmapOverlayControl(IEffectBase* pPlug, int x, int y, int paramIdx, const IBitmap* pBitmap,
                        const IRECT* pTargetArea);
  bool Draw(IGraphics* pGraphics) override;

protected:
  IRECT mTargetArea;
};

// The rectangle cut into one piece per frame; a press on piece i sets
// i / (N - 1).
class ISwitchFramesControl : public IBitmapControl
{
public:
  ISwitchFramesControl(IEffectBase* pPlug, int x, int y, int paramIdx, const IBitmap* pBitmap,
                       bool framesAreHorizontal = false,
                       IChannelBlend::EBlendMethod blendMethod = IChannelBlend::kBlendNone);
  void OnMouseDown(int x, int y, IMouseMod* pMod) override;
  void OnMouseDblClick(int x, int y, IMouseMod* pMod) override;
  const std::vector<IRECT>& GetFrameRECTs() const { return mRECTs; }

protected:
  std::vector<IRECT> mRECTs;
};

// Draws nothing; a press toggles between 0 and 1.
class IInvisibleSwitchControl : public IControl
{
public:
  IInvisibleSwitchControl(IEffectBase* pPlug, const IRECT* pR, int paramIdx);
  void OnMouseDown(int x, int y, IMouseMod* pMod) override;
  bool Draw(IGraphics*) override { return true; }
};

// n buttons (bitmap frame 1 off, frame 2 on) in a row or column; the value
// picks the active one.
class IRadioButtonsControl : public IControl
{
public:
  IRadioButtonsControl(IEffectBase* pPlug, const IRECT* pR, int paramIdx, int nButtons, const IBitmap* pBitmap,
                       EDirection direction = kVertical, bool reverse = false);
  void OnMouseDown(int x, int y, IMouseMod* pMod) override;
  bool Draw(IGraphics* pGraphics) override;
  const std::vector<IRECT>& GetButtonRECTs() const { return mRECTs; }

protected:
  std::vector<IRECT> mRECTs;
  IBitmap mBitmap;
};
