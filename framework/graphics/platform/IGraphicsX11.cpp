#include "framework/graphics/platform/IGraphicsX11.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "framework/IEffectBase.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/platform/LinuxDesktopPaths.h"
#include "framework/graphics/platform/X11Connection.h"
#include "framework/graphics/platform/X11Keys.h"
#include "framework/graphics/platform/X11Presenter.h"
#include "framework/graphics/platform/X11TextField.h"
#include "framework/graphics/platform/X11Tooltip.h"

namespace
{

constexpr uint32_t kDoubleClickMs = 400;
constexpr int kDoubleClickSlop = 4;
// A host whose idle requests stopped this long ago counts as one that sends
// none (hosts that send them do so 10 to 60 times a second).
constexpr std::chrono::milliseconds kHostIdleSilence(150);
constexpr int kClipboardWaitMs = 500;
// How long the pointer rests on a control before its tool tip shows.
constexpr std::chrono::milliseconds kTooltipDelay(700);

long long NowNs()
{
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool IsMotion(const X11Event& e)
{
  return e && (e->response_type & ~0x80) == XCB_MOTION_NOTIFY;
}

template <typename T>
T* As(xcb_generic_event_t* e)
{
  return reinterpret_cast<T*>(e);
}

}  // namespace

IGraphicsX11::IGraphicsX11(IEffectBase* pPlug, int w, int h, int fps)
    : IGraphics(pPlug, w, h, fps), mPeriod(std::chrono::nanoseconds(1000000000LL / (fps > 0 ? fps : 25)))
{
  mWakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

IGraphicsX11::~IGraphicsX11()
{
  CloseWindow();
  if (mWakeFd >= 0) close(mWakeFd);
}

// ---- Window and thread -----------------------------------------------------------------------------

void* IGraphicsX11::OpenWindow(void* pParent)
{
  std::lock_guard<std::mutex> windowLock(mWindowMutex);
  StopThread();
  // Asked from inside one of the editor's own events: the old window's thread
  // is still running that event, and a new one cannot start before it ends.
  if (mThread.joinable()) return nullptr;
  const xcb_window_t parent = (xcb_window_t)(uintptr_t)pParent;
  if (!parent || mWakeFd < 0 || Width() <= 0 || Height() <= 0) return nullptr;

  std::unique_ptr<X11Connection> conn(new X11Connection);
  if (!conn->Open()) return nullptr;
  xcb_connection_t* c = conn->Conn();
  xcb_screen_t* screen = conn->Screen();

  // The editor's window keeps the root window's visual whatever the host's
  // window uses, so it needs a colormap and border of its own.
  const xcb_window_t window = xcb_generate_id(c);
  const uint32_t mask = XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP;
  const uint32_t values[] = {XCB_NONE, 0,
                             XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                 XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                                 XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_FOCUS_CHANGE |
                                 XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                             screen->default_colormap};
  std::unique_ptr<xcb_generic_error_t, X11Free> error(xcb_request_check(
      c,
      xcb_create_window_checked(c, conn->Format().mDepth, window, parent, 0, 0, (uint16_t)Width(), (uint16_t)Height(),
                                0, XCB_WINDOW_CLASS_INPUT_OUTPUT, conn->Format().mVisual, mask, values)));
  // No such parent window (or none we may use): no editor.
  if (error || conn->Dead()) return nullptr;

  std::unique_ptr<X11Presenter> presenter(new X11Presenter);
  if (!presenter->Init(conn.get(), window, Width(), Height(), true)) return nullptr;

  // An empty cursor for HideMouseCursor.
  const xcb_pixmap_t blank = xcb_generate_id(c);
  xcb_create_pixmap(c, 1, blank, window, 1, 1);
  mBlankCursor = xcb_generate_id(c);
  xcb_create_cursor(c, mBlankCursor, blank, blank, 0, 0, 0, 0, 0, 0, 0, 0);
  xcb_free_pixmap(c, blank);
  conn->Flush();

  mUsesShm = presenter->UsesShm();
  mConn = std::move(conn);
  mPresenter = std::move(presenter);
  mField.reset(new X11TextField);
  mTooltip.reset(new X11Tooltip);
  mPointerInside = false;
  mWindow = window;
  mWindowW = Width();
  mWindowH = Height();
  mParent = parent;
  mWindowLost = false;
  mExposed = false;
  mCursorShownHidden = false;
  mClickCount = 0;
  mLastButton = 0;
  std::fill(std::begin(mForwarded), std::end(mForwarded), false);
  {
    Scope s(this);
    mEntry = ITextEntry();
    mPendingPresent = IRECT();
    // A new window shows everything: the first tick draws the whole editor.
    SetAllControlsDirty();
  }
  mTicks = 0;
  mPresentations = 0;
  mStop = false;
  mOpen = true;
  mWindowId = window;
  try
  {
    mThread = std::thread(&IGraphicsX11::Run, this);
  }
  catch (...)
  {
    // No thread: this thread still owns the connection.
    TearDown();
    return nullptr;
  }
  return reinterpret_cast<void*>((uintptr_t)window);
}

void IGraphicsX11::CloseWindow()
{
  std::lock_guard<std::mutex> windowLock(mWindowMutex);
  StopThread();
}

void IGraphicsX11::StopThread()
{
  if (!mThread.joinable()) return;
  mStop = true;
  if (OnEditorThread())
  {
    // Closed from inside one of the editor's own events (a host answering a
    // gesture by closing the editor): the thread ends once that event is
    // handled, and is joined by the next open, close or the destructor.
    mOpen = false;
    return;
  }
  Wake();
  mThread.join();
  mThreadId = std::thread::id();
  mOpen = false;
  mWindowId = 0;
}

bool IGraphicsX11::WindowIsOpen()
{
  return mOpen.load();
}

void* IGraphicsX11::GetWindow()
{
  return mOpen.load() ? reinterpret_cast<void*>(mWindowId.load()) : nullptr;
}

void IGraphicsX11::OnHostIdle()
{
  mLastHostIdleNs = NowNs();
}

void IGraphicsX11::Wake()
{
  const uint64_t one = 1;
  if (mWakeFd >= 0)
  {
    ssize_t ignored = write(mWakeFd, &one, sizeof(one));
    (void)ignored;
  }
}

void IGraphicsX11::Run()
{
  mThreadId = std::this_thread::get_id();
  mNextTick = std::chrono::steady_clock::now() + mPeriod;
  // The whole editor is drawn before the window shows.
  Tick();
  xcb_map_window(mConn->Conn(), mWindow);
  mConn->Flush();
  while (!mStop && !mConn->Dead() && !mWindowLost)
  {
    HandleEvents();
    if (mStop) break;
    SyncSize();
    PresentPending();
    SyncTextField();
    SyncCursor();
    SyncTooltip();
    WaitAndTick();
  }
  TearDown();
  mOpen = false;
}

void IGraphicsX11::TearDown()
{
  {
    Scope s(this);
    mEntry = ITextEntry();
    mPendingPresent = IRECT();
  }
  if (mField) mField->Close();
  if (mTooltip) mTooltip->Hide();
  if (mPresenter) mPresenter->Release();
  if (mConn && !mConn->Dead())
  {
    xcb_connection_t* c = mConn->Conn();
    if (mBlankCursor) xcb_free_cursor(c, mBlankCursor);
    // Gone already when the host destroyed its window first: the error that
    // answers this comes back to this connection only.
    if (!mWindowLost) xcb_destroy_window(c, mWindow);
    mConn->Sync();
  }
  mField.reset();
  mTooltip.reset();
  mPresenter.reset();
  if (mConn) mConn->Close();
  mConn.reset();
  mBlankCursor = 0;
  mWindow = 0;
  mParent = 0;
  mUsesShm = false;
}

void IGraphicsX11::WaitAndTick()
{
  const auto now = std::chrono::steady_clock::now();
  if (now >= mNextTick)
  {
    Tick();
    mNextTick += mPeriod;
    // A tick that ran long: no burst of ticks to catch up.
    if (mNextTick <= now) mNextTick = now + mPeriod;
    return;
  }
  if (mConn->EventQueued()) return;
  const long long waitNs = std::chrono::duration_cast<std::chrono::nanoseconds>(mNextTick - now).count();
  const int timeoutMs = (int)std::min<long long>((waitNs + 999999) / 1000000, 1000);
  pollfd fds[2] = {{mConn->Fd(), POLLIN, 0}, {mWakeFd, POLLIN, 0}};
  if (poll(fds, 2, timeoutMs) > 0 && (fds[1].revents & POLLIN))
  {
    uint64_t count;
    ssize_t ignored = read(mWakeFd, &count, sizeof(count));
    (void)ignored;
  }
}

void IGraphicsX11::Tick()
{
  ++mTicks;
  StandInForHostIdle();
  Scope s(this);
  RedrawTick();
}

void IGraphicsX11::StandInForHostIdle()
{
  if (!mPlug || mInModal) return;
  if (NowNs() - mLastHostIdleNs.load() < std::chrono::nanoseconds(kHostIdleSilence).count()) return;
  // Only when the plug-in is free at once: a tick never waits for the audio
  // thread, and the next tick tries again.
  std::recursive_mutex& m = mPlug->GetMutex();
  if (!m.try_lock()) return;
  mPlug->OnIdle();
  m.unlock();
}

// ---- Presenting ------------------------------------------------------------------------------------

bool IGraphicsX11::DrawScreen(IRECT* pR)
{
  RAS_IBitmap* surface = GetDrawBitmap();
  if (!surface || !pR) return false;
  // One pixel more to the right and below: outlines draw on the exclusive edges.
  IRECT r(pR->L, pR->T, pR->R + 1, pR->B + 1);
  if (!OnEditorThread() || !mPresenter)
  {
    Scope s(this);
    mPendingPresent = mPendingPresent.Union(&r);
    Wake();
    return true;
  }
  // Before the window is first exposed nothing shows: the exposure presents
  // the whole surface.
  if (mExposed && mPresenter->Present(surface, r)) ++mPresentations;
  return true;
}

void IGraphicsX11::SyncSize()
{
  int w, h;
  {
    Scope s(this);
    w = Width();
    h = Height();
  }
  if ((w == mWindowW && h == mWindowH) || w <= 0 || h <= 0) return;
  // The plug-in resized its editor: the window and its image follow.
  mWindowW = w;
  mWindowH = h;
  const uint32_t size[] = {(uint32_t)w, (uint32_t)h};
  xcb_configure_window(mConn->Conn(), mWindow, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
  mPresenter->Init(mConn.get(), mWindow, w, h, true);
  mUsesShm = mPresenter->UsesShm();
  Scope s(this);
  SetAllControlsDirty();
}

void IGraphicsX11::PresentPending()
{
  Scope s(this);
  if (mPendingPresent.Empty()) return;
  if (!mExposed) return;
  const IRECT r = mPendingPresent;
  mPendingPresent = IRECT();
  if (RAS_IBitmap* surface = GetDrawBitmap())
    if (mPresenter->Present(surface, r)) ++mPresentations;
}

RAS_IBitmap* IGraphicsX11::OSLoadBitmap(int, const char* name)
{
  return LoadPNGResource(name);
}

// ---- Events -----------------------------------------------------------------------------------------

void IGraphicsX11::HandleEvents()
{
  X11Event e = mConn->PollEvent();
  while (e && !mStop)
  {
    X11Event next = mConn->PollEvent();
    // Of a run of moves only the last one matters.
    if (IsMotion(e) && IsMotion(next) &&
        As<xcb_motion_notify_event_t>(e.get())->state == As<xcb_motion_notify_event_t>(next.get())->state)
    {
      e = std::move(next);
      continue;
    }
    HandleEvent(e.get());
    e = std::move(next);
  }
  if (e) mConn->PutBack(std::move(e));
}

void IGraphicsX11::HandleEvent(xcb_generic_event_t* pEvent)
{
  Scope s(this);
  switch (pEvent->response_type & ~0x80)
  {
    case XCB_EXPOSE:
    {
      auto* e = As<xcb_expose_event_t>(pEvent);
      const IRECT r(e->x, e->y, e->x + e->width, e->y + e->height);
      if (e->window == mWindow)
      {
        mExposed = true;
        mPendingPresent = mPendingPresent.Union(&r);
        if (e->count == 0) PresentPending();
      }
      else if (mField && e->window == mField->Window())
        mField->Show(mEntry.mContents, true);
      else if (mTooltip)
        mTooltip->Expose(e->window);
      break;
    }
    case XCB_BUTTON_PRESS:
      HandleButton(As<xcb_button_press_event_t>(pEvent), true);
      break;
    case XCB_BUTTON_RELEASE:
      HandleButton(As<xcb_button_press_event_t>(pEvent), false);
      break;
    case XCB_MOTION_NOTIFY:
      HandleMotion(As<xcb_motion_notify_event_t>(pEvent));
      break;
    case XCB_KEY_PRESS:
      HandleKey(As<xcb_key_press_event_t>(pEvent), true);
      break;
    case XCB_KEY_RELEASE:
      HandleKey(As<xcb_key_press_event_t>(pEvent), false);
      break;
    case XCB_LEAVE_NOTIFY:
    {
      auto* e = As<xcb_leave_notify_event_t>(pEvent);
      if (e->event == mWindow && e->mode == XCB_NOTIFY_MODE_NORMAL && e->detail != XCB_NOTIFY_DETAIL_INFERIOR &&
          !(e->state & (XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_3)))
        OnMouseOut();
      if (e->event == mWindow && e->detail != XCB_NOTIFY_DETAIL_INFERIOR)
      {
        mPointerInside = false;
        mTooltip->Hide();
      }
      break;
    }
    case XCB_FOCUS_OUT:
    {
      // The field loses its focus with the editor: editing ends, as with Return.
      auto* e = As<xcb_focus_out_event_t>(pEvent);
      // (Not when the focus only moves into the editor from under the pointer,
      // or into its own field.)
      if (e->event == mWindow && e->mode == XCB_NOTIFY_MODE_NORMAL &&
          (e->detail == XCB_NOTIFY_DETAIL_ANCESTOR || e->detail == XCB_NOTIFY_DETAIL_VIRTUAL ||
           e->detail == XCB_NOTIFY_DETAIL_NONLINEAR || e->detail == XCB_NOTIFY_DETAIL_NONLINEAR_VIRTUAL))
        CommitTextEntry();
      break;
    }
    case XCB_DESTROY_NOTIFY:
      if (As<xcb_destroy_notify_event_t>(pEvent)->window == mWindow) mWindowLost = true;
      break;
    default:
      // Errors (a request on a window the host destroyed) and events the editor
      // has no use for.
      break;
  }
}

void IGraphicsX11::HandleButton(xcb_button_press_event_t* pEvent, bool press)
{
  const int x = pEvent->event_x, y = pEvent->event_y;
  mTooltip->Hide();
  mTooltipDone = true;  // not again until the pointer moves
  const bool shift = pEvent->state & XCB_MOD_MASK_SHIFT, control = pEvent->state & XCB_MOD_MASK_CONTROL,
             alt = pEvent->state & XCB_MOD_MASK_1;
  mLastX = x;
  mLastY = y;
  const uint8_t button = pEvent->detail;
  if (button == 4 || button == 5)
  {
    if (!press) return;
    ForceEndUserEdit();
    IMouseMod mod(false, false, shift, control, alt);
    OnMouseWheel(x, y, &mod, button == 4 ? 1 : -1);
    return;
  }
  if (button != 1 && button != 3) return;
  const EMouseButton which = button == 1 ? kMouseButtonLeft : kMouseButtonRight;
  IMouseMod mod = MakeMouseMod(which, shift, control, alt);
  if (!press)
  {
    if (button == mStaleRelease)
    {
      mStaleRelease = 0;
      return;
    }
    OnMouseUp(x, y, &mod);
    return;
  }
  mStaleRelease = 0;

  // Keys go to the editor it was clicked in (the host gets those it does not take).
  xcb_set_input_focus(mConn->Conn(), XCB_INPUT_FOCUS_PARENT, mWindow, pEvent->time);
  if (mEntry.mOpen)
  {
    // A press in the field edits it; anywhere else the field loses its focus.
    if (IRECT(mEntry.mRect.L, mEntry.mRect.T, mEntry.mRect.R + 1, mEntry.mRect.B + 1).Contains(x, y)) return;
    CommitTextEntry();
  }

  const bool again = button == mLastButton && pEvent->time - mLastPressTime <= kDoubleClickMs &&
                     std::abs(x - mLastPressX) <= kDoubleClickSlop && std::abs(y - mLastPressY) <= kDoubleClickSlop;
  mClickCount = again ? mClickCount + 1 : 1;
  mLastButton = button;
  mLastPressTime = pEvent->time;
  mLastPressX = x;
  mLastPressY = y;

  mMenuDuringPress = false;
  if (which == kMouseButtonLeft && mClickCount >= 2)
    OnMouseDblClick(x, y, &mod);
  else
    OnMouseDown(x, y, &mod);
  if (mMenuDuringPress && !mConn->Dead())
  {
    // A menu opened by the press took the pointer, and with it the release:
    // the control still gets its release (and the host the end of the edit
    // that the press began) once the button is up.
    std::unique_ptr<xcb_query_pointer_reply_t, X11Free> pointer(
        xcb_query_pointer_reply(mConn->Conn(), xcb_query_pointer(mConn->Conn(), mWindow), nullptr));
    const uint16_t held = button == 1 ? XCB_BUTTON_MASK_1 : XCB_BUTTON_MASK_3;
    if (!pointer || !(pointer->mask & held))
    {
      OnMouseUp(x, y, &mod);
      // The release itself may still be on its way (read before the menu
      // took the pointer): it must not reach the editor a second time.
      mStaleRelease = button;
    }
  }
}

void IGraphicsX11::HandleMotion(xcb_motion_notify_event_t* pEvent)
{
  const int x = pEvent->event_x, y = pEvent->event_y;
  mTooltip->Hide();
  mTooltipDone = false;
  mPointerInside = true;
  mRestingSince = std::chrono::steady_clock::now();
  mRestRootX = pEvent->root_x;
  mRestRootY = pEvent->root_y;
  const bool shift = pEvent->state & XCB_MOD_MASK_SHIFT, control = pEvent->state & XCB_MOD_MASK_CONTROL,
             alt = pEvent->state & XCB_MOD_MASK_1;
  mLastX = x;
  mLastY = y;
  if (pEvent->state & (XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_3))
  {
    if (mEntry.mOpen) return;
    IMouseMod mod =
        MakeMouseMod((pEvent->state & XCB_BUTTON_MASK_1) ? kMouseButtonLeft : kMouseButtonRight, shift, control, alt);
    OnMouseDrag(x, y, &mod);
    return;
  }
  IMouseMod mod(false, false, shift, control, alt);
  OnMouseOver(x, y, &mod);
}

void IGraphicsX11::HandleKey(xcb_key_press_event_t* pEvent, bool press)
{
  mTooltip->Hide();
  const uint32_t keysym = mConn->KeysymFor(pEvent->detail, pEvent->state);
  if (press && mEntry.mOpen)
  {
    if (x11keys::IsCommitKey(keysym))
      CommitTextEntry();
    else if (keysym == x11keys::kEscape)
      ForceEndUserEdit();
    else if (keysym == x11keys::kBackSpace)
    {
      if (!mEntry.mContents.empty()) mEntry.mContents.pop_back();
    }
    else if (const int ch = x11keys::CharFromKeysym(keysym))
    {
      // Each keystroke is checked whole: a refused one leaves the text as it was.
      mEntry.Type((char)ch);
    }
    return;
  }
  bool taken = false;
  if (press)
  {
    const int key = x11keys::IKeyFromKeysym(keysym);
    taken = key != kIKeyNone && OnKeyDown(mLastX, mLastY, key);
  }
  else if (!mForwarded[pEvent->detail])
    return;
  if (taken || !mParent) return;
  // Passed on to the host's window, as the next responder would get it.
  mForwarded[pEvent->detail] = press;
  xcb_key_press_event_t forward = *pEvent;
  forward.response_type = press ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
  forward.event = mParent;
  forward.child = XCB_NONE;
  xcb_send_event(mConn->Conn(), 1, mParent, press ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                 reinterpret_cast<const char*>(&forward));
  mConn->Flush();
}

// ---- Menus ----------------------------------------------------------------------------------------------

IPopupMenu* IGraphicsX11::CreateIPopupMenu(IPopupMenu* pMenu, IRECT* pAreaRect)
{
  Scope s(this);
  ReleaseMouseCapture();
  if (!pMenu || !OnEditorThread() || !mConn || mConn->Dead() || mWindowLost || mInModal) return nullptr;
  const IRECT area = pAreaRect ? *pAreaRect : IRECT(mLastX, mLastY, mLastX, mLastY);
  xcb_connection_t* c = mConn->Conn();
  // The lower-left corner of the area, 4 pixels down, on the screen.
  std::unique_ptr<xcb_translate_coordinates_reply_t, X11Free> below(xcb_translate_coordinates_reply(
      c, xcb_translate_coordinates(c, mWindow, mConn->Screen()->root, (int16_t)area.L, (int16_t)(area.B + 4)),
      nullptr));
  std::unique_ptr<xcb_translate_coordinates_reply_t, X11Free> above(xcb_translate_coordinates_reply(
      c, xcb_translate_coordinates(c, mWindow, mConn->Screen()->root, (int16_t)area.L, (int16_t)area.T), nullptr));
  if (!below || !above) return nullptr;
  mMenuDuringPress = true;
  mInModal = true;
  X11PopupMenu menu(mConn.get(), this);
  IPopupMenu* chosen = menu.Run(pMenu, below->dst_x, below->dst_y, above->dst_y);
  mInModal = false;
  return chosen;
}

bool IGraphicsX11::ModalMustEnd()
{
  return mStop || !mConn || mConn->Dead() || mWindowLost;
}

void IGraphicsX11::ModalWait()
{
  PresentPending();
  WaitAndTick();
}

void IGraphicsX11::ModalForeignEvent(xcb_generic_event_t* pEvent)
{
  switch (pEvent->response_type & ~0x80)
  {
    case XCB_EXPOSE:
    case XCB_DESTROY_NOTIFY:
      HandleEvent(pEvent);
      break;
    default:
      break;
  }
}

// ---- Typed values -------------------------------------------------------------------------------------

void IGraphicsX11::CreateTextEntry(IControl* pControl, IText* pText, IRECT* pTextRect, const char* initialText,
                                   IParam* pParam)
{
  Scope s(this);
  if (!pControl || mEntry.mOpen || !mOpen) return;
  mEntry.Open(pControl, pText, pTextRect, initialText, pParam);
  ++mEntryGeneration;
  Wake();
}

void IGraphicsX11::ForceEndUserEdit()
{
  Scope s(this);
  if (!mEntry.mOpen) return;
  mEntry = ITextEntry();
  SetAllControlsDirty();
  Wake();
}

void IGraphicsX11::CommitTextEntry()
{
  Scope s(this);
  if (!mEntry.Commit(this)) return;
  SetAllControlsDirty();
  Wake();
}

bool IGraphicsX11::TextEntryIsOpen()
{
  Scope s(this);
  return mEntry.mOpen;
}

void IGraphicsX11::SyncTextField()
{
  Scope s(this);
  if (!mEntry.mOpen)
  {
    if (mField->IsOpen()) mField->Close();
    return;
  }
  if (!mField->IsOpen() || mFieldGeneration != mEntryGeneration)
  {
    mFieldGeneration = mEntryGeneration;
    mField->Open(mConn.get(), mWindow, mEntry.mRect, mEntry.mText);
  }
  mField->Show(mEntry.mContents);
}

void IGraphicsX11::SyncTooltip()
{
  if (!mPointerInside || mTooltipDone || mTooltip->Shown()) return;
  if (std::chrono::steady_clock::now() - mRestingSince < kTooltipDelay) return;
  mTooltipDone = true;
  std::string tip;
  {
    Scope s(this);
    if (mEntry.mOpen) return;
    tip = GetTooltipAt(mLastX, mLastY);
  }
  // Below and right of the pointer, clear of the cursor's picture.
  if (!tip.empty()) mTooltip->Show(mConn.get(), mRestRootX + 12, mRestRootY + 20, tip);
}

// ---- Cursor --------------------------------------------------------------------------------------------

void IGraphicsX11::HideMouseCursor()
{
  Scope s(this);
  if (mCursorHidden) return;
  mCursorHidden = true;
  mHiddenMousePointX = mLastX;
  mHiddenMousePointY = mLastY;
  Wake();
}

void IGraphicsX11::ShowMouseCursor()
{
  Scope s(this);
  if (!mCursorHidden) return;
  mCursorHidden = false;
  mHiddenMousePointX = mHiddenMousePointY = -1;
  Wake();
}

void IGraphicsX11::SyncCursor()
{
  bool hide;
  {
    Scope s(this);
    hide = mCursorHidden;
  }
  if (hide == mCursorShownHidden) return;
  mCursorShownHidden = hide;
  const uint32_t cursor = hide ? mBlankCursor : XCB_NONE;
  xcb_change_window_attributes(mConn->Conn(), mWindow, XCB_CW_CURSOR, &cursor);
  mConn->Flush();
}

// ---- Desktop operations -----------------------------------------------------------------------------------

int IGraphicsX11::ShowMessageBox(const char*, const char*, int)
{
  return 0;
}

bool IGraphicsX11::OpenURL(const char* url, const char*, const char*, const char*)
{
  if (!url || !*url) return false;
  // Twice forked, so the opener is nobody's child in the host; between fork
  // and exec only calls that are safe in a child of a threaded process.
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0)
  {
    if (fork() == 0)
    {
      char* const argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url), nullptr};
      execvp("xdg-open", argv);
      _exit(127);
    }
    _exit(0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR)
  {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void IGraphicsX11::PromptForFile(std::string* pFilename, EFileAction, std::string*, const char*)
{
  if (pFilename) pFilename->clear();
}

bool IGraphicsX11::PromptForColor(IColor*, const char*)
{
  return false;
}

bool IGraphicsX11::GetTextFromClipboard(std::string* pStr)
{
  if (!pStr) return false;
  pStr->clear();
  if (!OnEditorThread() || !mConn || mConn->Dead()) return false;
  xcb_connection_t* c = mConn->Conn();
  const xcb_atom_t clipboard = mConn->Atom("CLIPBOARD"), utf8 = mConn->Atom("UTF8_STRING"),
                   property = mConn->Atom("QV_CLIPBOARD");
  if (!clipboard || !utf8 || !property) return false;
  xcb_convert_selection(c, mWindow, clipboard, utf8, property, XCB_CURRENT_TIME);
  mConn->Flush();

  // The owner answers with a SelectionNotify; other events wait their turn.
  std::vector<X11Event> others;
  bool answered = false, converted = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kClipboardWaitMs);
  while (!answered && !mConn->Dead() && std::chrono::steady_clock::now() < deadline)
  {
    X11Event e = mConn->PollEvent();
    if (!e)
    {
      pollfd fd = {mConn->Fd(), POLLIN, 0};
      poll(&fd, 1, 20);
      continue;
    }
    if ((e->response_type & ~0x80) == XCB_SELECTION_NOTIFY)
    {
      auto* n = As<xcb_selection_notify_event_t>(e.get());
      answered = true;
      converted = n->property != XCB_NONE;
      continue;
    }
    others.push_back(std::move(e));
  }
  for (auto& e : others) mConn->PutBack(std::move(e));
  if (!converted) return false;
  std::unique_ptr<xcb_get_property_reply_t, X11Free> reply(xcb_get_property_reply(
      c, xcb_get_property(c, 1, mWindow, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20), nullptr));
  if (!reply || reply->format != 8) return false;
  const int len = xcb_get_property_value_length(reply.get());
  pStr->assign(static_cast<const char*>(xcb_get_property_value(reply.get())), (size_t)std::max(0, len));
  return !pStr->empty();
}

void IGraphicsX11::HostPath(std::string* pPath)
{
  linuxdesktop::HostPath(pPath);
}

void IGraphicsX11::PluginPath(std::string* pPath)
{
  linuxdesktop::PluginPath(pPath);
}

void IGraphicsX11::DesktopPath(std::string* pPath)
{
  linuxdesktop::DesktopPath(pPath);
}

void IGraphicsX11::AppSupportPath(std::string* pPath)
{
  linuxdesktop::AppSupportPath(pPath);
}

void IGraphicsX11::SandboxSafeAppSupportPath(std::string* pPath)
{
  linuxdesktop::AppSupportPath(pPath);
}
