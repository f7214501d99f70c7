// The X11 editor in a host's window: real X input through XTest reaches the
// controls, the parameters change as the host sees them (getParameter and the
// automation callbacks), and the window shows what the editor drew.

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cmath>

#include "tests/x11/X11Fixture.h"

namespace x11test
{
namespace
{

using namespace x11effect;

// Begin-edit and end-edit notices of one parameter, as (begins, ends).
std::pair<int, int> EditsOf(qvtest::VstTestHost* pHost, int idx)
{
  // Counts over the host's whole record list, so calling ClearRecords before an action makes the
  // pair describe that action alone.
  int begins = 0, ends = 0;
  for (const auto& e : pHost->EditNotices())
    if (e.index == idx) ++(e.begin ? begins : ends);
  return {begins, ends};
}

bool Automated(qvtest::VstTestHost* pHost, int idx, float value)
{
  // True when any recorded automation callback for idx carries value within 1e-6, whatever came
  // before or after it.
  for (const auto& a : pHost->Automation())
    if (a.index == idx && std::fabs(a.value - value) < 1e-6f) return true;
  return false;
}

TEST_F(X11Test, EditRectIsTheEditorsSizeBeforeTheEditorOpens)
{
  auto host = LoadEffect();
  ASSERT_TRUE(host);
  ERect* rect = nullptr;
  // Asked before effEditOpen: the rectangle has to be ready without any window.
  ASSERT_EQ(host->Dispatch(effEditGetRect, 0, 0, &rect), 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->right - rect->left, kWidth);
  EXPECT_EQ(rect->bottom - rect->top, kHeight);
}

TEST_F(X11Test, EditorOpensAsAChildWindowOfTheEditorsSizeAndShowsItsPicture)
{
  auto host = LoadEffect();
  const Window parent = mDisplay.MakeWindow(400, 300);
  const Window editor = OpenEditor(host.get(), parent);
  ASSERT_NE(editor, 0u);
  int w = 0, h = 0;
  ASSERT_TRUE(mDisplay.Geometry(editor, nullptr, nullptr, &w, &h));
  EXPECT_EQ(w, kWidth);
  EXPECT_EQ(h, kHeight);
  // A local server shares memory with the editor.
  EXPECT_TRUE(Editor(host.get()).mShm);

  Screenshot shot;
  ASSERT_TRUE(mDisplay.Grab(editor, &shot));
  ExpectedControl off, knob;
  ASSERT_TRUE(ComposeControl("switch2.png", 2, 1, kStepX, kStepY, &off));
  // Level 0.5 on a 30-frame knob: frame trunc(29 * 0.5 + 0.5) + 1 = 16.
  ASSERT_TRUE(ComposeControl("knob30.png", 30, 16, kLevelX, kLevelY, &knob));
  EXPECT_EQ(Mismatches(shot, kStepX, kStepY, off), 0);
  EXPECT_EQ(Mismatches(shot, kLevelX, kLevelY, knob), 0);

  EXPECT_EQ(host->Dispatch(effEditClose), 1);
  // The wait covers the editor's thread removing its window after effEditClose returns.
  EXPECT_TRUE(WaitFor([&] { return mDisplay.Children(parent).empty(); }));
}

TEST_F(X11Test, ClickingTheSwitchTogglesItsParameterAndShowsTheOtherFrame)
{
  auto host = LoadEffect();
  const Window parent = mDisplay.MakeWindow(400, 300);
  const Window editor = OpenEditor(host.get(), parent);
  ASSERT_NE(editor, 0u);
  // Records are cleared after opening, so the counts below cover only the click.
  host->ClearRecords();

  mDisplay.Click(editor, kStepX + kStepW / 2, kStepY + kStepH / 2);
  // Waits for both the value and the end-edit notice, since the notice can come after the
  // parameter changes; then exactly one begin and one end are required.
  ASSERT_TRUE(WaitFor([&] { return host->GetParameter(kStep) == 1.0f && EditsOf(host.get(), kStep).second == 1; }));
  EXPECT_TRUE(Automated(host.get(), kStep, 1.0f));
  EXPECT_EQ(EditsOf(host.get(), kStep), std::make_pair(1, 1));

  ExpectedControl on;
  ASSERT_TRUE(ComposeControl("switch2.png", 2, 2, kStepX, kStepY, &on));
  Screenshot shot;
  ASSERT_TRUE(WaitFor([&] { return mDisplay.Grab(editor, &shot) && Mismatches(shot, kStepX, kStepY, on) == 0; }));

  // Another click, well after the first (not a double click), switches it off.
  mDisplay.MoveTo(editor, kStepX + 2, kStepY + 2);
  ASSERT_TRUE(WaitTicks(host.get(), 12));
  mDisplay.Click(editor, kStepX + 4, kStepY + 4);
  EXPECT_TRUE(WaitFor([&] { return host->GetParameter(kStep) == 0.0f; }));
  EXPECT_EQ(DiagInt(host.get(), kDiagLocked), 0);
  host->Dispatch(effEditClose);
}

TEST_F(X11Test, DraggingTheKnobUpByItsHeightMovesItAQuarter)
{
  auto host = LoadEffect();
  const Window parent = mDisplay.MakeWindow(400, 300);
  const Window editor = OpenEditor(host.get(), parent);
  ASSERT_NE(editor, 0u);
  host->ClearRecords();

  // The knob's centre; the press starts 20 pixels below it. From 0.5, half the knob's height
  // upward adds 0.125, giving 0.625, and the full height adds 0.25, giving 0.75.
  const int cx = kLevelX + kKnobSize / 2, cy = kLevelY + kKnobSize / 2;
  // Up by the knob's height with gearing 4: +0.25; each move is sent at once,
  // while the button is still down.
  mDisplay.MoveTo(editor, cx, cy + 20);
  mDisplay.Button(1, true);
  mDisplay.MoveTo(editor, cx, cy + 20 - kKnobSize / 2);
  EXPECT_TRUE(WaitFor([&] { return std::fabs(host->GetParameter(kLevel) - 0.625f) < 1e-6f; }));
  mDisplay.MoveTo(editor, cx, cy + 20 - kKnobSize);
  EXPECT_TRUE(WaitFor([&] { return std::fabs(host->GetParameter(kLevel) - 0.75f) < 1e-6f; }));
  // One begin and no end while the button is down: the edit stays open until release.
  EXPECT_EQ(EditsOf(host.get(), kLevel), std::make_pair(1, 0));
  mDisplay.Button(1, false);
  ASSERT_TRUE(WaitFor([&] { return EditsOf(host.get(), kLevel).second == 1; }));
  // The release adds no movement, so the value stays at 0.75.
  EXPECT_NEAR(host->GetParameter(kLevel), 0.75f, 1e-6f);
  EXPECT_EQ(EditsOf(host.get(), kLevel), std::make_pair(1, 1));

  // Frame of 0.75: trunc(29 * 0.75 + 0.5) + 1 = 23.
  ExpectedControl knob;
  ASSERT_TRUE(ComposeControl("knob30.png", 30, 23, kLevelX, kLevelY, &knob));
  Screenshot shot;
  EXPECT_TRUE(WaitFor([&] { return mDisplay.Grab(editor, &shot) && Mismatches(shot, kLevelX, kLevelY, knob) == 0; }));
  host->Dispatch(effEditClose);
}

TEST_F(X11Test, WheelAndControlWheelTurnTheKnobByCoarseAndFineNotches)
{
  auto host = LoadEffect();
  const Window parent = mDisplay.MakeWindow(400, 300);
  const Window editor = OpenEditor(host.get(), parent);
  ASSERT_NE(editor, 0u);
  // One wheel notch up (button 4) adds 0.01, so 0.5 becomes 0.51; with Control held, a notch down
  // (button 5) takes away 0.001, so 0.51 becomes 0.509.
  mDisplay.MoveTo(editor, kLevelX + 10, kLevelY + 10);
  mDisplay.Button(4, true);
  mDisplay.Button(4, false);
  // An assertion, so the fine step below is measured from 0.51.
  ASSERT_TRUE(WaitFor([&] { return std::fabs(host->GetParameter(kLevel) - 0.51f) < 1e-6f; }));
  mDisplay.Key(XK_Control_L, true);
  mDisplay.Button(5, true);
  mDisplay.Button(5, false);
  // Control is released only after the button, so it is down for the whole wheel event.
  mDisplay.Key(XK_Control_L, false);
  EXPECT_TRUE(WaitFor([&] { return std::fabs(host->GetParameter(kLevel) - 0.509f) < 1e-6f; }));
  host->Dispatch(effEditClose);
}

TEST_F(X11Test, ThePushButtonIsOnWhileHeldAndOffWhenReleased)
{
  auto host = LoadEffect();
  const Window parent = mDisplay.MakeWindow(400, 300);
  const Window editor = OpenEditor(host.get(), parent);
  ASSERT_NE(editor, 0u);
  host->ClearRecords();

  // Press and release are split so the held state can be checked: value 1, the second frame of
  // button2.png, and an edit still open as (1, 0).
  mDisplay.MoveTo(editor, kPushX + kPushW / 2, kPushY + kPushH / 2);
  mDisplay.Button(1, true);
  ASSERT_TRUE(WaitFor([&] { return host->GetParameter(kPush) == 1.0f; }));
  ExpectedControl down, up;
  ASSERT_TRUE(ComposeControl("button2.png", 2, 2, kPushX, kPushY, &down));
  ASSERT_TRUE(ComposeControl("button2.png", 2, 1, kPushX, kPushY, &up));
  Screenshot shot;
  EXPECT_TRUE(WaitFor([&] { return mDisplay.Grab(editor, &shot) && Mismatches(shot, kPushX, kPushY, down) == 0; }));
  EXPECT_EQ(EditsOf(host.get(), kPush), std::make_pair(1, 0));

  mDisplay.Button(1, false);
  ASSERT_TRUE(WaitFor([&] { return host->GetParameter(kPush) == 0.0f && EditsOf(host.get(), kPush).second == 1; }));
  // Both the press value and the release value reach the automation callback.
  EXPECT_TRUE(Automated(host.get(), kPush, 1.0f));
  EXPECT_TRUE(Automated(host.get(), kPush, 0.0f));
  EXPECT_TRUE(WaitFor([&] { return mDisplay.Grab(editor, &shot) && Mismatches(shot, kPushX, kPushY, up) == 0; }));
  host->Dispatch(effEditClose);
}

TEST_F(X11Test, HostAutomationShowsInTheWindow)
{
  auto host = LoadEffect();
  const Window parent = mDisplay.MakeWindow(400, 300);
  const Window editor = OpenEditor(host.get(), parent);
  ASSERT_NE(editor, 0u);
  // Set from the host with no X input, and the window still has to follow. Level 0 gives frame
  // trunc(29 * 0 + 0.5) + 1 = 1.
  host->SetParameter(kStep, 1.0f);
  host->SetParameter(kLevel, 0.0f);
  ExpectedControl on, knob;
  ASSERT_TRUE(ComposeControl("switch2.png", 2, 2, kStepX, kStepY, &on));
  ASSERT_TRUE(ComposeControl("knob30.png", 30, 1, kLevelX, kLevelY, &knob));
  Screenshot shot;
  EXPECT_TRUE(WaitFor(
      [&]
      {
        return mDisplay.Grab(editor, &shot) && Mismatches(shot, kStepX, kStepY, on) == 0 &&
               Mismatches(shot, kLevelX, kLevelY, knob) == 0;
      }));
  host->Dispatch(effEditClose);
}

TEST_F(X11Test, ControlClickIsTheCommandClickThatOpensTheTypedValueField)
{
  auto host = LoadEffect();
  const Window parent = mDisplay.MakeWindow(400, 300);
  const Window editor = OpenEditor(host.get(), parent);
  ASSERT_NE(editor, 0u);

  // Control is held around a plain left click; the knob's value must not change, and the
  // typed-value field must open instead.
  mDisplay.MoveTo(editor, kOffsetX + kKnobSize / 2, kOffsetY + kKnobSize / 2);
  mDisplay.Key(XK_Control_L, true);
  mDisplay.Button(1, true);
  mDisplay.Button(1, false);
  mDisplay.Key(XK_Control_L, false);
  // The field is a child window of the editor's, over the knob's centre.
  ASSERT_TRUE(
      WaitFor([&] { return DiagInt(host.get(), kDiagTextEntry) == 1 && mDisplay.Children(editor).size() == 1; }));
  int fx = 0, fy = 0, ex = 0, ey = 0, fw = 0, fh = 0;
  ASSERT_TRUE(mDisplay.Geometry(mDisplay.Children(editor)[0], &fx, &fy, &fw, &fh));
  ASSERT_TRUE(mDisplay.Geometry(editor, &ex, &ey, nullptr, nullptr));
  // The field is centred on the knob's centre, as 20 + 1 + 20 = 41 wide and 8 + 1 + 8 = 17 high;
  // offsets are taken between the screen positions of field and editor.
  EXPECT_EQ(fx - ex, kOffsetX + kKnobSize / 2 - 20);
  EXPECT_EQ(fy - ey, kOffsetY + kKnobSize / 2 - 8);
  EXPECT_EQ(fw, 41);
  EXPECT_EQ(fh, 17);
  // The knob did not move: the control-click prompted instead.
  EXPECT_NEAR(host->GetParameter(kOffset), 0.5f, 1e-6f);
  host->Dispatch(effEditClose);
}

TEST_F(X11Test, ATypedValueReachesTheParameterAndRefusedKeysDoNot)
{
  auto host = LoadEffect();
  const Window parent = mDisplay.MakeWindow(400, 300);
  const Window editor = OpenEditor(host.get(), parent);
  ASSERT_NE(editor, 0u);
  host->ClearRecords();

  // Button 3 alone opens the same field as the Control-click.
  mDisplay.Click(editor, kOffsetX + kKnobSize / 2, kOffsetY + kKnobSize / 2, 3);
  ASSERT_TRUE(WaitFor([&] { return DiagInt(host.get(), kDiagTextEntry) == 1; }));
  // The field starts with the value as a number ("0.00"): clear it, then type
  // letters (refused), a minus, digits and a point.
  for (int i = 0; i < 8; ++i) mDisplay.TypeKey(XK_BackSpace);
  // Of a, minus, 6, x, point and 5, the two letters are refused, leaving "-6.5".
  for (unsigned long k : {XK_a, XK_minus, XK_6, XK_x, XK_period, XK_5}) mDisplay.TypeKey(k);
  // The field shows "-6.5" in black on white (and the caret).
  ASSERT_TRUE(WaitFor([&] { return mDisplay.Children(editor).size() == 1; }));
  const Window fieldWindow = mDisplay.Children(editor)[0];
  EXPECT_TRUE(WaitFor(
      [&]
      {
        Screenshot field;
        if (!mDisplay.Grab(fieldWindow, &field)) return false;
        int ink = 0, paper = 0;
        for (uint32_t p : field.mPixels)
        {
          // Ink counts pixels below 0x404040 and paper only exact 0xffffff; the lower bounds check
          // that text was drawn, not where it was drawn.
          ink += p < 0x404040;
          paper += p == 0xffffff;
        }
        return ink > 20 && paper > 300;
      }));
  // Return applies the value: (-6.5 + 10) / 20 = 3.5 / 20 = 0.175.
  mDisplay.TypeKey(XK_Return);
  // -6.5 on -10..10 is 0.175.
  ASSERT_TRUE(WaitFor([&] { return std::fabs(host->GetParameter(kOffset) - 0.175f) < 1e-6f; }));
  // Applying also closes the field: the diagnostic drops to 0 and the child window goes.
  EXPECT_TRUE(WaitFor([&] { return DiagInt(host.get(), kDiagTextEntry) == 0 && mDisplay.Children(editor).empty(); }));
  EXPECT_TRUE(Automated(host.get(), kOffset, 0.175f));
  host->Dispatch(effEditClose);
}

TEST_F(X11Test, EscapeClosesTheFieldWithoutApplyingIt)
{
  auto host = LoadEffect();
  const Window parent = mDisplay.MakeWindow(400, 300);
  const Window editor = OpenEditor(host.get(), parent);
  ASSERT_NE(editor, 0u);
  mDisplay.Click(editor, kOffsetX + kKnobSize / 2, kOffsetY + kKnobSize / 2, 3);
  ASSERT_TRUE(WaitFor([&] { return DiagInt(host.get(), kDiagTextEntry) == 1; }));
  mDisplay.TypeKey(XK_9);
  mDisplay.TypeKey(XK_Escape);
  ASSERT_TRUE(WaitFor([&] { return DiagInt(host.get(), kDiagTextEntry) == 0 && mDisplay.Children(editor).empty(); }));
  // Two ticks after the field closed give a late apply of the typed 9 time to show; the value must
  // still be the starting 0.5.
  ASSERT_TRUE(WaitTicks(host.get(), 2));
  EXPECT_NEAR(host->GetParameter(kOffset), 0.5f, 1e-6f);
  host->Dispatch(effEditClose);
}

TEST_F(X11Test, TheMenuOpensBelowTheControlAndAChosenEntrySetsTheParameter)
{
  auto host = LoadEffect();
  // The parent sits at (50, 40) on the screen, so the menu's place is checked relative to the
  // editor, not the root.
  const Window parent = mDisplay.MakeWindow(400, 300, 50, 40);
  const Window editor = OpenEditor(host.get(), parent);
  ASSERT_NE(editor, 0u);
  host->ClearRecords();

  mDisplay.Click(editor, kModeX + 10, kModeY + 8);
  std::vector<Window> menus;
  ASSERT_TRUE(WaitFor(
      [&]
      {
        // The menu is found as the one mapped override-redirect child of the root.
        menus = mDisplay.OverrideRedirectWindows();
        return menus.size() == 1;
      }));
  int mx = 0, my = 0, mw = 0, mh = 0, ex = 0, ey = 0;
  ASSERT_TRUE(mDisplay.Geometry(menus[0], &mx, &my, &mw, &mh));
  ASSERT_TRUE(mDisplay.Geometry(editor, &ex, &ey, nullptr, nullptr));
  // At the lower-left corner of the switch, 4 pixels down; three entries.
  EXPECT_EQ(mx - ex, kModeX);
  EXPECT_EQ(my - ey, kModeY + 16 + 4);
  // Three 20-pixel entries plus 2; the click below aims at 1 + 2 * 20 + 10 = 51, the middle of the
  // third entry below a 1-pixel top edge.
  EXPECT_EQ(mh, 3 * 20 + 2);

  // The third entry, "High".
  mDisplay.Click(menus[0], mw / 2, 1 + 2 * 20 + 10);
  ASSERT_TRUE(WaitFor([&] { return host->GetParameter(kMode) == 1.0f; }));
  EXPECT_TRUE(WaitFor([&] { return mDisplay.OverrideRedirectWindows().empty(); }));
  EXPECT_EQ(host->ParamDisplay(kMode), "High");
  // The press that opened the menu still ends its edit.
  EXPECT_TRUE(WaitFor([&] { return EditsOf(host.get(), kMode) == std::make_pair(1, 1); }));
  // Two more ticks confirm that no extra begin or end notice follows the chosen entry.
  ASSERT_TRUE(WaitTicks(host.get(), 2));
  EXPECT_EQ(EditsOf(host.get(), kMode), std::make_pair(1, 1));
  host->Dispatch(effEditClose);
}

TEST_F(X11Test, APressOutsideTheMenuDismissesItWithoutAChange)
{
  auto host = LoadEffect();
  const Window parent = mDisplay.MakeWindow(400, 300);
  const Window editor = OpenEditor(host.get(), parent);
  ASSERT_NE(editor, 0u);
  mDisplay.Click(editor, kModeX + 10, kModeY + 8);
  ASSERT_TRUE(WaitFor([&] { return mDisplay.OverrideRedirectWindows().size() == 1; }));
  // The dismissing press lands on the editor at (300, 20); after two ticks the mode must still be
  // 0.
  mDisplay.Click(editor, 300, 20);
  ASSERT_TRUE(WaitFor([&] { return mDisplay.OverrideRedirectWindows().empty(); }));
  ASSERT_TRUE(WaitTicks(host.get(), 2));
  EXPECT_EQ(host->GetParameter(kMode), 0.0f);
  // The editor takes presses again.
  mDisplay.Click(editor, kStepX + 4, kStepY + 4);
  EXPECT_TRUE(WaitFor([&] { return host->GetParameter(kStep) == 1.0f; }));
  host->Dispatch(effEditClose);
}

TEST_F(X11Test, APointerRestingOnAControlShowsItsToolTipUntilItMoves)
{
  auto host = LoadEffect();
  const Window parent = mDisplay.MakeWindow(400, 300);
  const Window editor = OpenEditor(host.get(), parent);
  ASSERT_NE(editor, 0u);
  mDisplay.MoveTo(editor, kLevelX + 20, kLevelY + 20);
  std::vector<Window> tips;
  ASSERT_TRUE(WaitFor(
      [&]
      {
        tips = mDisplay.OverrideRedirectWindows();
        return tips.size() == 1;
      }));
  // Beside the pointer, with the text "Level" in it.
  int tx = 0, ty = 0, ex = 0, ey = 0, tw = 0, th = 0;
  ASSERT_TRUE(mDisplay.Geometry(tips[0], &tx, &ty, &tw, &th));
  ASSERT_TRUE(mDisplay.Geometry(editor, &ex, &ey, nullptr, nullptr));
  // Both offsets must be larger than the pointer's, so the tip lies below and to the right of it.
  EXPECT_GT(tx - ex, kLevelX + 20);
  EXPECT_GT(ty - ey, kLevelY + 20);
  EXPECT_GT(tw, 20);
  EXPECT_GT(th, 8);
  // A 5-pixel move in each direction is enough to take the tip down.
  mDisplay.MoveTo(editor, kLevelX + 25, kLevelY + 25);
  EXPECT_TRUE(WaitFor([&] { return mDisplay.OverrideRedirectWindows().empty(); }));
  host->Dispatch(effEditClose);
}

TEST_F(X11Test, KeysTheEditorDoesNotTakeGoOnToTheHostsWindow)
{
  auto host = LoadEffect();
  const Window parent = mDisplay.MakeWindow(400, 300);
  // Key events are selected on the parent through the test's own connection, so they reach this
  // queue only when the editor passes the key on.
  XSelectInput(mDisplay.Dpy(), parent, KeyPressMask | KeyReleaseMask);
  const Window editor = OpenEditor(host.get(), parent);
  ASSERT_NE(editor, 0u);
  mDisplay.Click(editor, 300, 10);  // on the background: focus, no change
  mDisplay.TypeKey(XK_space);
  bool gotPress = false, gotRelease = false;
  EXPECT_TRUE(WaitFor(
      [&]
      {
        // Each poll drains everything pending; the flags keep their state across polls, so press
        // and release may arrive in different rounds.
        while (XPending(mDisplay.Dpy()))
        {
          XEvent e;
          XNextEvent(mDisplay.Dpy(), &e);
          if (e.type == KeyPress && e.xkey.window == parent) gotPress = true;
          if (e.type == KeyRelease && e.xkey.window == parent) gotRelease = true;
        }
        return gotPress && gotRelease;
      }));
  host->Dispatch(effEditClose);
}

}  // namespace
}  // namespace x11test
