#pragma once
// The editor tests' fixture: the test plug-in with a headless editor of
// 200 x 150 pixels, and a control that records what reaches it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/graphics/IControl.h"
#include "framework/graphics/platform/IGraphicsHeadless.h"
#include "tests/graphics/GraphicsTestPlug.h"
#include "tests/graphics/TestBitmaps.h"

namespace gfxtest
{

// Records every call; draws a filled rectangle in its own colour.
class RecordingControl : public IControl
{
public:
  RecordingControl(IEffectBase* pPlug, IRECT r, int paramIdx = -1, IColor color = COLOR_RED)
      : IControl(pPlug, &r, paramIdx), mColor(color)
  {
  }
  std::vector<std::string> mLog;
  int mDraws = 0, mIdles = 0;
  bool mKeyResult = true;
  int mLastDX = 0, mLastDY = 0, mLastWheel = 0;
  IMouseMod mLastMod;

  void OnMouseDown(int, int, IMouseMod* pMod) override { Log("down", pMod); }
  void OnMouseUp(int, int, IMouseMod* pMod) override { Log("up", pMod); }
  void OnMouseDrag(int, int, int dX, int dY, IMouseMod* pMod) override
  {
    mLastDX = dX;
    mLastDY = dY;
    Log("drag", pMod);
  }
  void OnMouseDblClick(int, int, IMouseMod* pMod) override { Log("dbl", pMod); }
  void OnMouseWheel(int, int, IMouseMod* pMod, int d) override
  {
    mLastWheel = d;
    Log("wheel", pMod);
  }
  bool OnKeyDown(int, int, int key) override
  {
    mLog.push_back("key" + std::to_string(key));
    return mKeyResult;
  }
  void OnMouseOver(int, int, IMouseMod* pMod) override { Log("over", pMod); }
  void OnMouseOut() override { mLog.push_back("out"); }
  void OnGUIIdle() override { ++mIdles; }
  bool Draw(IGraphics* pGraphics) override
  {
    ++mDraws;
    return pGraphics->FillIRect(&mColor, &mRECT, &mBlend);
  }
  void SetDblAsSingleClick(bool b) { mDblAsSingleClick = b; }
  std::string Last() const { return mLog.empty() ? std::string() : mLog.back(); }

private:
  void Log(const char* what, IMouseMod* pMod)
  {
    if (pMod) mLastMod = *pMod;
    mLog.push_back(what);
  }
  IColor mColor;
};

class EditorFixture : public ::testing::Test
{
protected:
  void SetUp() override { gui = new IGraphicsHeadless(&plug, 200, 150); }
  void TearDown() override
  {
    EXPECT_FALSE(plug.mCalledWithEditorLocked) << "the plug-in was called while the editor held its lock";
    if (!attached) delete gui;
  }

  // The plug-in takes the editor (and owns it from then on); the window opens.
  void Attach(bool open = true)
  {
    plug.AttachGraphics(gui);
    attached = true;
    if (open) gui->OpenWindow(nullptr);
  }
  IBitmap Load(const TestBitmap& b) { return gui->LoadIBitmap(b.id, b.name, b.frames); }
  template <typename T>
  T* Add(T* pControl)
  {
    gui->AttachControl(pControl);
    return pControl;
  }
  // Ticks until nothing is drawn (at most a few times).
  void Settle()
  {
    for (int i = 0; i < 4 && gui->Tick(); ++i)
    {
    }
  }

  GraphicsTestPlug plug;
  IGraphicsHeadless* gui = nullptr;
  bool attached = false;
};

}  // namespace gfxtest
