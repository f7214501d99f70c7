// Quorvel's editor: the background, the sixteen step lights and one control per
// parameter, built once with the instance from the layout tables
// (QuorvelLayout.h, and the positions of the parameter table), and the step
// lights following the sequencer on the host's idle calls.

#include <memory>

#include "Quorvel/Quorvel.h"
#include "Quorvel/QuorvelLayout.h"
#include "framework/graphics/IBitmapControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/IKnobControls.h"
#include "framework/graphics/ISwitchControls.h"
#include "framework/graphics/platform/PlatformGraphics.h"

std::unique_ptr<IGraphics> MakeGraphics(IEffectBase* pPlug, int w, int h, int fps)
{
  return std::unique_ptr<IGraphics>(MakePlatformGraphics(pPlug, w, h, fps, kEditorBundleID));
}

namespace
{

std::unique_ptr<IControl> MakeParamControl(IEffectBase* pPlug, int paramIdx, const IBitmap* pBitmap)
{
  const ParamControl& c = kParamControls[paramIdx];
  const int x = parameterProperties[paramIdx].x, y = parameterProperties[paramIdx].y;
  switch (c.cls)
  {
    case kCtrlSwitch:
      return std::make_unique<ISwitchControl>(pPlug, x, y, paramIdx, pBitmap);
    case kCtrlContact:
      return std::make_unique<IContactControl>(pPlug, x, y, paramIdx, pBitmap);
    case kCtrlKnobMulti:
      break;
  }
  return std::make_unique<IKnobMultiControl>(pPlug, x, y, paramIdx, pBitmap, kVertical, c.gearing);
}

}  // namespace

void Quorvel::CreateGraphics()
{
  std::unique_ptr<IGraphics> pGraphics = MakeGraphics(this, kEditorWidth, kEditorHeight, kEditorFPS);
  if (!pGraphics) return;  // a platform without an editor: the instance runs without one

  IBitmap bitmaps[kNumEditorBitmaps];
  for (int b = 0; b < kNumEditorBitmaps; ++b)
  {
    const EditorBitmap& bmp = kEditorBitmaps[b];
    if (b == kBmpBackground)
      pGraphics->AttachBackground(bmp.id, bmp.name);
    else
      bitmaps[b] = pGraphics->LoadIBitmap(bmp.id, bmp.name, bmp.frames);
  }

  // The step lights first, so they are drawn right after the background. A light
  // only shows the sequencer's step: it takes no gestures (an empty target area
  // is never hit, so a press there reaches the background), and its parameter
  // index, which no parameter has, never reaches the plug-in or the host.
  for (int i = 0; i < kNumSteps; ++i)
  {
    auto pLight = std::make_unique<IBitmapControl>(this, kStepLightX + kStepLightSpacing * i, kStepLightY,
                                                   kStepLightParamBase + i, &bitmaps[kBmpStepLight]);
    pLight->SetTargetArea(IRECT());
    mStepLeds[i] = pLight.get();
    mStepLedIdx[i] = pGraphics->AttachControl(std::move(pLight));
  }

  for (int p = 0; p < kNumParams; ++p)
    pGraphics->AttachControl(MakeParamControl(this, p, &bitmaps[kParamControls[p].bitmap]));

  // The base takes the editor over: every control receives its parameter's value
  // (which also becomes the value a double click restores) and the host sees an
  // editor of the editor's size.
  AttachGraphics(pGraphics.release());
}

void Quorvel::OnIdle()
{
  IGraphics* pGraphics = GetGUI();
  if (!pGraphics) return;
  for (int i = 0; i < kNumSteps; ++i) pGraphics->SetControlFromPlug(mStepLedIdx[i], i == mShownStep ? 1.0 : 0.0);
}
