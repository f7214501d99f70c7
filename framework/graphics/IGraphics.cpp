#include "framework/graphics/IGraphics.h"

IGraphics::IGraphics(IEffectBase* pPlug, int w, int h, int fps)
    : mPlug(pPlug), mWidth(w), mHeight(h), mFPS(fps > 0 ? fps : 25)
{
}

IGraphics::~IGraphics() = default;

void IGraphics::SetParameterFromPlug(int paramIdx, double value, bool normalized)
{
  (void)paramIdx, (void)value, (void)normalized;
}

void IGraphics::PrepDraw() {}
