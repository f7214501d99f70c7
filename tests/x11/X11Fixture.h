#pragma once
// What the X11 editor tests share: a private Xvfb, the host's display
// connection, instances of the X11 test effect loaded through the VST 2
// interface, and the effect's reports.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/host/VstTestHost.h"
#include "tests/x11/TestDisplay.h"
#include "tests/x11/XvfbServer.h"
#include "tests/x11/effect/X11TestEffect.h"

namespace x11test
{

// The editor state the test effect reports.
struct EditorState
{
  int mTicks = 0, mPresentations = 0;
  bool mShm = false, mOpen = false;
};

class X11Test : public ::testing::Test
{
protected:
  void SetUp() override;

  // A new instance of the test effect, started like a host starts one.
  std::unique_ptr<qvtest::VstTestHost> LoadEffect();
  // effEditOpen in the parent; waits until the editor's window shows its
  // first picture. Returns the editor's window (0 when it did not open).
  Window OpenEditor(qvtest::VstTestHost* pHost, Window parent);
  // The effect's answer to effGetMidiKeyName for a diagnostic key.
  static std::string Diag(qvtest::VstTestHost* pHost, int key);
  static int DiagInt(qvtest::VstTestHost* pHost, int key);
  static EditorState Editor(qvtest::VstTestHost* pHost);
  // Waits until the editor has run this many more ticks (so what was sent to
  // it has been drawn and shown).
  static bool WaitTicks(qvtest::VstTestHost* pHost, int ticks);

  XvfbServer mServer;
  TestDisplay mDisplay;
};

// The expected picture of a control of the test effect: its frame drawn over
// the background picture as the editor draws it. RGB, 0x00RRGGBB.
struct ExpectedControl
{
  int mW = 0, mH = 0;
  std::vector<uint32_t> mPixels;
};
bool ComposeControl(const char* bitmapFile, int frames, int frame, int x, int y, ExpectedControl* pOut);
// The same from the bitmaps of another folder and background.
bool ComposeControl(const std::string& dir, const char* backgroundFile, const char* bitmapFile, int frames, int frame,
                    int x, int y, ExpectedControl* pOut);
// Pixels of the region of a screenshot that differ from the expected picture.
int Mismatches(const Screenshot& shot, int x, int y, const ExpectedControl& expected);

}  // namespace x11test
