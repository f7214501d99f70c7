#pragma once
// The host's side of the X11 tests, on Xlib: the host's own windows (the
// parent an editor opens in), real input through the XTest extension (the
// server sees a mouse and a keyboard), screenshots of windows, the window
// tree, and waiting for what another client (the editor's thread) does.

#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace x11test
{

// Waits until cond holds, checking every few milliseconds; false when it did
// not within timeoutMs (a bound against a hang, far above what a test needs).
bool WaitFor(const std::function<bool()>& cond, int timeoutMs = 15000);

// The RGB pixels of a window, 0x00RRGGBB, row by row.
struct Screenshot
{
  int mW = 0, mH = 0;
  std::vector<uint32_t> mPixels;
  uint32_t At(int x, int y) const { return mPixels[(size_t)y * (size_t)mW + (size_t)x]; }
  // The number of pixels that differ from another screenshot in a region.
  int Differences(const Screenshot& other, int x, int y, int w, int h) const;
};

class TestDisplay
{
public:
  TestDisplay() = default;
  ~TestDisplay();
  TestDisplay(const TestDisplay&) = delete;
  TestDisplay& operator=(const TestDisplay&) = delete;

  // Connects to the display ($DISPLAY when null); false without XTest.
  bool Open(const char* name = nullptr);
  void Close();
  Display* Dpy() const { return mDpy; }
  Window Root() const;

  // A host window of w x h at (x, y) on the screen, mapped and viewable.
  Window MakeWindow(int w, int h, int x = 0, int y = 0, const char* title = "host");
  void DestroyWindow(Window w);
  std::vector<Window> Children(Window w);
  bool Viewable(Window w);
  // Mapped top-level windows that no window manager would handle (menus).
  std::vector<Window> OverrideRedirectWindows();
  // The window's top-left corner on the screen and its size.
  bool Geometry(Window w, int* pRootX, int* pRootY, int* pW, int* pH);
  // Top-level windows whose WM_NAME is title.
  std::vector<Window> TopLevelsNamed(const std::string& title);

  // Real input, at window coordinates.
  void MoveTo(Window w, int x, int y);
  void Button(int button, bool press);
  void Click(Window w, int x, int y, int button = 1);
  // Press at the start, move in steps, release at the end.
  void Drag(Window w, int x0, int y0, int x1, int y1, int steps = 8);
  void Key(unsigned long keysym, bool press);
  void TypeKey(unsigned long keysym);
  // Sends WM_DELETE_WINDOW to a top-level window, as a window manager's close button does.
  void AskToClose(Window w);
  void Sync();

  bool Grab(Window w, Screenshot* pOut);
  // Protocol errors this connection received.
  int Errors() const;

private:
  Display* mDpy = nullptr;
};

}  // namespace x11test
