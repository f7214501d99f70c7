/*
 * Wraps one Xlib connection for the tests. Open installs a counting error handler and requires
 * XTest; the queries read window attributes and the window tree; the input methods move the real
 * pointer through XTest at root coordinates worked out with Geometry. Each method that sends a
 * request ends with Sync, so the server has handled it before a following query or WaitFor looks.
 * WaitFor is the polling loop the tests use for whatever another client does on its own time.
 */
#include "tests/x11/TestDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace x11test
{

namespace
{

// Shared by the whole process and never reset, because XSetErrorHandler sets one handler for every
// Xlib connection; a per-test count has to be the difference of two readings.
std::atomic<int> gErrors{0};

// The tests provoke errors on purpose (windows of other clients that went);
// Xlib's default handler would end the test process.
int CountError(Display*, XErrorEvent*)
{
  ++gErrors;
  return 0;
}

}  // namespace

// cond runs before the deadline is checked, so it runs at least once even with a zero timeout;
// once the deadline has passed, false is returned without another check.
bool WaitFor(const std::function<bool()>& cond, int timeoutMs)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;)
  {
    if (cond()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

int Screenshot::Differences(const Screenshot& other, int x, int y, int w, int h) const
{
  int n = 0;
  // Pixels outside either screenshot are skipped, not counted, so a region past an edge compares
  // only its overlap; x = -2, w = 10 looks at columns 0 to 7.
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i)
      if (i >= 0 && j >= 0 && i < mW && j < mH && i < other.mW && j < other.mH && At(i, j) != other.At(i, j)) ++n;
  return n;
}

TestDisplay::~TestDisplay()
{
  Close();
}

bool TestDisplay::Open(const char* name)
{
  Close();
  XSetErrorHandler(CountError);
  mDpy = XOpenDisplay(name);
  if (!mDpy) return false;
  int event, error, major, minor;
  // Without XTest no input could be faked, so the connection is dropped and Open fails.
  if (!XTestQueryExtension(mDpy, &event, &error, &major, &minor))
  {
    Close();
    return false;
  }
  return true;
}

void TestDisplay::Close()
{
  if (mDpy) XCloseDisplay(mDpy);
  mDpy = nullptr;
}

Window TestDisplay::Root() const
{
  return DefaultRootWindow(mDpy);
}

Window TestDisplay::MakeWindow(int w, int h, int x, int y, const char* title)
{
  XSetWindowAttributes a;
  a.background_pixel = 0x202020;
  a.event_mask = StructureNotifyMask;
  const Window win = XCreateWindow(mDpy, Root(), x, y, (unsigned)w, (unsigned)h, 0, CopyFromParent, InputOutput,
                                   CopyFromParent, CWBackPixel | CWEventMask, &a);
  XStoreName(mDpy, win, title);
  XMapWindow(mDpy, win);
  Sync();
  WaitFor([&] { return Viewable(win); });
  return win;
}

void TestDisplay::DestroyWindow(Window w)
{
  XDestroyWindow(mDpy, w);
  Sync();
}

std::vector<Window> TestDisplay::Children(Window w)
{
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  std::vector<Window> out;
  // XQueryTree fails when w has gone, and the result is then empty; Xlib lists children in
  // stacking order, bottom first.
  if (XQueryTree(mDpy, w, &root, &parent, &children, &n))
  {
    out.assign(children, children + n);
    if (children) XFree(children);
  }
  return out;
}

bool TestDisplay::Viewable(Window w)
{
  XWindowAttributes a;
  // IsViewable also needs every ancestor mapped; a failed query, such as for a window that has
  // gone, reads as not viewable.
  return XGetWindowAttributes(mDpy, w, &a) && a.map_state == IsViewable;
}

std::vector<Window> TestDisplay::OverrideRedirectWindows()
{
  std::vector<Window> out;
  for (Window w : Children(Root()))
  {
    XWindowAttributes a;
    if (XGetWindowAttributes(mDpy, w, &a) && a.override_redirect && a.map_state == IsViewable) out.push_back(w);
  }
  return out;
}

bool TestDisplay::Geometry(Window w, int* pRootX, int* pRootY, int* pW, int* pH)
{
  XWindowAttributes a;
  if (!XGetWindowAttributes(mDpy, w, &a)) return false;
  Window child;
  int rx = 0, ry = 0;
  XTranslateCoordinates(mDpy, w, Root(), 0, 0, &rx, &ry, &child);
  if (pRootX) *pRootX = rx;
  if (pRootY) *pRootY = ry;
  if (pW) *pW = a.width;
  if (pH) *pH = a.height;
  return true;
}

std::vector<Window> TestDisplay::TopLevelsNamed(const std::string& title)
{
  std::vector<Window> out;
  for (Window w : Children(Root()))
  {
    char* name = nullptr;
    if (XFetchName(mDpy, w, &name) && name)
    {
      if (title == name) out.push_back(w);
      XFree(name);
    }
  }
  return out;
}

void TestDisplay::MoveTo(Window w, int x, int y)
{
  int rx = 0, ry = 0;
  Geometry(w, &rx, &ry, nullptr, nullptr);
  // XTest moves the pointer in root coordinates, so the window's screen origin is added: a window
  // at (50, 40) with x = 10, y = 8 sends (60, 48).
  XTestFakeMotionEvent(mDpy, DefaultScreen(mDpy), rx + x, ry + y, CurrentTime);
  Sync();
}

void TestDisplay::Button(int button, bool press)
{
  XTestFakeButtonEvent(mDpy, (unsigned)button, press ? True : False, CurrentTime);
  Sync();
}

void TestDisplay::Click(Window w, int x, int y, int button)
{
  MoveTo(w, x, y);
  Button(button, true);
  Button(button, false);
}

void TestDisplay::Drag(Window w, int x0, int y0, int x1, int y1, int steps)
{
  MoveTo(w, x0, y0);
  Button(1, true);
  // Integer division places each point: from y0 = 32 to y1 = 96 in 8 steps, step 1 is 32 + 64 * 1
  // / 8 = 40, and step 8 lands exactly on 96.
  for (int i = 1; i <= steps; ++i) MoveTo(w, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
  Button(1, false);
}

void TestDisplay::Key(unsigned long keysym, bool press)
{
  const KeyCode code = XKeysymToKeycode(mDpy, keysym);
  XTestFakeKeyEvent(mDpy, code, press ? True : False, CurrentTime);
  Sync();
}

void TestDisplay::TypeKey(unsigned long keysym)
{
  Key(keysym, true);
  Key(keysym, false);
}

void TestDisplay::AskToClose(Window w)
{
  XEvent e;
  std::memset(&e, 0, sizeof(e));
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(mDpy, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = (long)XInternAtom(mDpy, "WM_DELETE_WINDOW", False);
  e.xclient.data.l[1] = CurrentTime;
  // With an empty event mask, XSendEvent delivers to the client that created w, the same way a
  // window manager's close request does.
  XSendEvent(mDpy, w, False, NoEventMask, &e);
  Sync();
}

void TestDisplay::Sync()
{
  XSync(mDpy, False);
}

bool TestDisplay::Grab(Window w, Screenshot* pOut)
{
  int width = 0, height = 0;
  if (!Geometry(w, nullptr, nullptr, &width, &height)) return false;
  XImage* img = XGetImage(mDpy, w, 0, 0, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
  if (!img) return false;
  pOut->mW = width;
  pOut->mH = height;
  pOut->mPixels.resize((size_t)width * (size_t)height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pOut->mPixels[(size_t)y * width + x] = (uint32_t)XGetPixel(img, x, y) & 0xffffff;
  XDestroyImage(img);
  return true;
}

int TestDisplay::Errors() const
{
  return gErrors.load();
}

}  // namespace x11test
