/*
 * Holds one Xlib display connection and one fixed-size top-level window to parent a plug-in
 * editor. Create opens both, subscribing to WM_DELETE_WINDOW and structure events. Show maps the
 * window and blocks until it is viewable. HandleEvents drains the queue and reports whether the
 * window is still open. Wait sleeps on the connection's socket until input arrives or the timeout
 * ends. Destroy, called by Create and the destructor, closes everything, so a second Create
 * replaces the first window.
 */
#include "tools/render/EditorWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

namespace qvrender
{

namespace
{

// Equal minimum and maximum size hints ask the window manager to keep the window at exactly this
// size. Resize reapplies them first, or the old hints would pin the old size.
void FixSize(Display* dpy, Window w, int width, int height)
{
  XSizeHints* hints = XAllocSizeHints();
  if (!hints) return;
  hints->flags = PMinSize | PMaxSize;
  hints->min_width = hints->max_width = width;
  hints->min_height = hints->max_height = height;
  XSetWMNormalHints(dpy, w, hints);
  XFree(hints);
}

}  // namespace

EditorWindow::~EditorWindow()
{
  Destroy();
}

bool EditorWindow::Create(const std::string& title, int w, int h, std::string* pError)
{
  Destroy();
  mDpy = XOpenDisplay(nullptr);
  if (!mDpy)
  {
    if (pError) *pError = "cannot open the X display (is DISPLAY set?)";
    return false;
  }
  const int screen = DefaultScreen(mDpy);
  // Non-positive sizes become 1, because X rejects windows of zero width or height.
  mWindow = XCreateSimpleWindow(mDpy, RootWindow(mDpy, screen), 0, 0, (unsigned)(w > 0 ? w : 1),
                                (unsigned)(h > 0 ? h : 1), 0, BlackPixel(mDpy, screen), BlackPixel(mDpy, screen));
  XStoreName(mDpy, mWindow, title.c_str());
  XClassHint* cls = XAllocClassHint();
  if (cls)
  {
    cls->res_name = const_cast<char*>("quorvel-render");
    cls->res_class = const_cast<char*>("QuorvelRender");
    XSetClassHint(mDpy, mWindow, cls);
    XFree(cls);
  }
  // With this protocol, a close from the window manager arrives as a ClientMessage that
  // HandleEvents turns into mOpen=false.
  mDeleteAtom = XInternAtom(mDpy, "WM_DELETE_WINDOW", False);
  Atom protocols[] = {mDeleteAtom};
  XSetWMProtocols(mDpy, mWindow, protocols, 1);
  // StructureNotifyMask delivers the MapNotify that Show waits for and the DestroyNotify that
  // HandleEvents watches.
  XSelectInput(mDpy, mWindow, StructureNotifyMask);
  FixSize(mDpy, mWindow, w, h);
  mOpen = true;
  return true;
}

void EditorWindow::Show()
{
  if (!mDpy) return;
  XMapWindow(mDpy, mWindow);
  XSync(mDpy, False);
  // Many editors need a viewable parent before they can show themselves.
  XEvent e;
  // Any events read before the MapNotify are discarded.
  while (mOpen)
  {
    XNextEvent(mDpy, &e);
    if (e.type == MapNotify && e.xmap.window == mWindow) break;
  }
}

void EditorWindow::Resize(int w, int h)
{
  if (!mDpy || w <= 0 || h <= 0) return;
  FixSize(mDpy, mWindow, w, h);
  XResizeWindow(mDpy, mWindow, (unsigned)w, (unsigned)h);
  XFlush(mDpy);
}

bool EditorWindow::HandleEvents()
{
  if (!mDpy) return false;
  while (mOpen && XPending(mDpy))
  {
    XEvent e;
    XNextEvent(mDpy, &e);
    if (e.type == ClientMessage && e.xclient.window == mWindow && (Atom)e.xclient.data.l[0] == mDeleteAtom)
      mOpen = false;
    else if (e.type == DestroyNotify && e.xdestroywindow.window == mWindow)
      mOpen = false;
  }
  return mOpen;
}

void EditorWindow::Wait(int timeoutMs)
{
  if (!mDpy) return;
  XFlush(mDpy);
  // Events Xlib has already queued would not wake poll on the socket, so Wait returns at once when
  // any are pending.
  if (XPending(mDpy)) return;
  pollfd fd = {ConnectionNumber(mDpy), POLLIN, 0};
  poll(&fd, 1, timeoutMs);
}

void EditorWindow::Destroy()
{
  if (!mDpy) return;
  if (mWindow) XDestroyWindow(mDpy, mWindow);
  XCloseDisplay(mDpy);
  mDpy = nullptr;
  mWindow = 0;
  mOpen = false;
}

}  // namespace qvrender
