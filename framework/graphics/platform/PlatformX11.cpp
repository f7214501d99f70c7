// The platform editor of a build with X11: an X11 window in the host's.
#include <new>

#include "framework/graphics/platform/IGraphicsX11.h"
#include "framework/graphics/platform/PlatformGraphics.h"

IGraphics* MakePlatformGraphics(IEffectBase* pPlug, int w, int h, int fps, const char* bundleID)
{
  // Out of memory is a null editor (the plug-in runs without one), not an
  // exception through the host's call.
  IGraphicsX11* pGraphics = new (std::nothrow) IGraphicsX11(pPlug, w, h, fps);
  if (pGraphics) pGraphics->SetBundleID(bundleID);
  return pGraphics;
}
