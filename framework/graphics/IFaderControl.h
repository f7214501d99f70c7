#pragma once
// A fader: a handle bitmap that slides along a track of a given length and
// jumps to the mouse.

#include "framework/graphics/IControl.h"

class IFaderControl : public IControl
{
public:
  // Vertical: the rectangle is the handle's width by len; horizontal: len by the
  // handle's frame height. With onlyHandle only the handle is hit.
  IFaderControl(IEffectBase* pPlug, int x, int y, int len, int paramIdx, const IBitmap* pBitmap,
                EDirection direction = kVertical, bool onlyHandle = false);

  void OnMouseDown(int x, int y, IMouseMod* pMod) override;
  void OnMouseDrag(int x, int y, int dX, int dY, IMouseMod* pMod) override;
  void OnMouseWheel(int x, int y, IMouseMod* pMod, int d) override;
  bool Draw(IGraphics* pGraphics) override;
  bool IsHit(int x, int y) override;
  // Puts the handle's middle under the mouse.
  virtual void SnapToMouse(int x, int y);

  // Where the handle is drawn for a value.
  IRECT GetHandleRECT(double value) const;
  int GetLength() const { return mLen; }
  int GetHandleHeadroom() const { return mHandleHeadroom; }

protected:
  int mLen;
  int mHandleHeadroom;
  IBitmap mBitmap;
  EDirection mDirection;
  bool mOnlyHandle;
};
