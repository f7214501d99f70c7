// The headless backend as the platform's editor: for programs and tests that
// draw the editor without a display, and for modules built where no windowed
// backend is available.

#include <new>

#include "framework/graphics/platform/IGraphicsHeadless.h"
#include "framework/graphics/platform/PlatformGraphics.h"

IGraphics* MakePlatformGraphics(IEffectBase* pPlug, int w, int h, int fps, const char* bundleID)
{
  IGraphicsHeadless* pGraphics = new (std::nothrow) IGraphicsHeadless(pPlug, w, h, fps);
  if (pGraphics) pGraphics->SetBundleID(bundleID);
  return pGraphics;
}
