// The platform editor of a build with X11: an X11 window in the host's.
#include "framework/graphics/platform/IGraphicsX11.h"
#include "framework/graphics/platform/PlatformGraphics.h"

IGraphics* MakePlatformGraphics(IEffectBase* pPlug, int w, int h, int fps, const char* bundleID)
{
  IGraphicsX11* pGraphics = new IGraphicsX11(pPlug, w, h, fps);
  pGraphics->SetBundleID(bundleID);
  return pGraphics;
}
