#pragma once
// Knobs: controls a vertical (or horizontal) drag and the wheel turn.

#include "framework/graphics/IControl.h"

constexpr double kDefaultGearing = 4.0;
constexpr double kKnobPi = 3.14159265358979323846;

// A drag over the control's own height (width, for a horizontal knob) moves
// the value by 1 / gearing, ten times finer with Shift or Control; a wheel
// notch by 0.01 (0.001). No drawing of its own.
class IKnobControl : public IControl
{
public:
  IKnobControl(IEffectBase* pPlug, const IRECT* pR, int paramIdx, EDirection direction = kVertical,
               double gearing = kDefaultGearing);
  void OnMouseDrag(int x, int y, int dX, int dY, IMouseMod* pMod) override;
  void OnMouseWheel(int x, int y, IMouseMod* pMod, int d) override;
  void SetGearing(double gearing) { mGearing = gearing; }
  double GetGearing() const { return mGearing; }
  EDirection GetDirection() const { return mDirection; }

protected:
  EDirection mDirection;
  double mGearing;
};

// A line from the inner to the outer radius around the centre, at an angle
// between min and max (radians, 0 up, clockwise).
class IKnobLineControl : public IKnobControl
{
public:
  // An outer radius of 0 is half the rectangle's width.
  IKnobLineControl(IEffectBase* pPlug, const IRECT* pR, int paramIdx, const IColor* pColor, double innerRadius = 0.0,
                   double outerRadius = 0.0, double minAngle = -0.75 * kKnobPi, double maxAngle = 0.75 * kKnobPi,
                   EDirection direction = kVertical, double gearing = kDefaultGearing);
  bool Draw(IGraphics* pGraphics) override;

protected:
  IColor mColor;
  float mMinAngle, mMaxAngle, mInnerRadius, mOuterRadius;
};

// The bitmap turned around the rectangle's centre (radians), the rotation
// centre moved down by yOffset.
class IKnobRotaterControl : public IKnobControl
{
public:
  IKnobRotaterControl(IEffectBase* pPlug, int x, int y, int paramIdx, const IBitmap* pBitmap,
                      double minAngle = -0.75 * kKnobPi, double maxAngle = 0.75 * kKnobPi, int yOffset = 0,
                      EDirection direction = kVertical, double gearing = kDefaultGearing);
  bool Draw(IGraphics* pGraphics) override;

protected:
  IBitmap mBitmap;
  double mMinAngle, mMaxAngle;
  int mYOffset;
};

// A filmstrip knob: one frame per step of the value.
class IKnobMultiControl : public IKnobControl
{
public:
  IKnobMultiControl(IEffectBase* pPlug, int x, int y, int paramIdx, const IBitmap* pBitmap,
                    EDirection direction = kVertical, double gearing = kDefaultGearing);
  bool Draw(IGraphics* pGraphics) override;
  const IBitmap* GetBitmap() const { return &mBitmap; }

protected:
  IBitmap mBitmap;
};

// A base bitmap whose alpha comes from a rotated mask, under a rotated top
// bitmap (angles in degrees).
class IKnobRotatingMaskControl : public IKnobControl
{
public:
  IKnobRotatingMaskControl(IEffectBase* pPlug, int x, int y, int paramIdx, const IBitmap* pBase, const IBitmap* pMask,
                           const IBitmap* pTop, double minAngle = -135.0, double maxAngle = 135.0,
                           EDirection direction = kVertical, double gearing = kDefaultGearing);
  bool Draw(IGraphics* pGraphics) override;

protected:
  IBitmap mBase, mMask, mTop;
  double mMinAngle, mMaxAngle;
};
