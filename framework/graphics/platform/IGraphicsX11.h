#pragma once
// The X11 editor backend: the editor inside a real Linux host.
//
// OpenWindow takes the X window id the host passes with effEditOpen and makes
// a child window of the editor's size in it. Each open editor has its own
// connection to the server (X11Connection, XCB) and its own thread, which
// runs everything that touches that connection:
// - the redraw timer, at FPS() ticks per second, whether or not the host ever
//   sends idle requests (a host that pumps effEditIdle only adds OnIdle calls;
//   the ticks do not depend on them);
// - the window's events: presses, releases, drags, moves, wheel and keys,
//   delivered 1:1 in editor pixels (Control+click stands for the Mac's
//   Command+click); exposures redraw from the surface;
// - presenting the surface (X11Presenter; MIT-SHM on a local server);
// - the pop-up menu (modal, run in that thread) and the typed-value field.
// A tick and an event each hold the editor's lock; the instance mutex is
// taken only where the editor core delivers to the plug-in (after the
// editor's lock is let go), never across a redraw.
//
// While a host sends no idle requests (some never do), the timer calls the
// plug-in's OnIdle itself, under the instance mutex when it is free at once,
// so what the plug-in shows from its idle calls (the sequencer's step lights)
// still moves.
//
// Closing (CloseWindow, also from the destructor) asks the thread to stop and
// waits for it; the thread finishes what it is doing (a redraw under way, a
// gesture being delivered), takes its window down and drops its connection.
// So CloseWindow must not be called with the plug-in's instance mutex held
// (the VST 2 binding lets it go around effEditOpen and effEditClose). When the
// server goes away the thread notices the broken connection, stops drawing and
// ends; the host goes on, and a later OpenWindow connects afresh.

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "framework/graphics/IGraphics.h"
#include "framework/graphics/ITextEntry.h"
#include "framework/graphics/platform/X11PopupMenu.h"

class X11Connection;
class X11Presenter;
class X11TextField;
class X11Tooltip;

class IGraphicsX11 : public IGraphics, private X11ModalHost
{
public:
  IGraphicsX11(IEffectBase* pPlug, int w, int h, int fps = 0);
  ~IGraphicsX11() override;

  // ---- Window, timer, host idle ---------------------------------------------------------
  // pParent is the host's X window id. Null when there is no server, no such
  // window, or the window cannot be made.
  void* OpenWindow(void* pParent) override;
  void CloseWindow() override;
  // True from a successful OpenWindow until CloseWindow, or until the window
  // was lost (the server went away, the host destroyed it).
  bool WindowIsOpen() override;
  // The editor's X window id, or null.
  void* GetWindow() override;
  void OnHostIdle() override;

  // ---- Presenting ------------------------------------------------------------------------------
  // On the editor's thread the region goes to the window at once; from any
  // other thread it is sent by the editor's thread shortly after.
  bool DrawScreen(IRECT* pR) override;
  RAS_IBitmap* OSLoadBitmap(int id, const char* name) override;

  // ---- Menus and typed values --------------------------------------------------------------------
  // Shown only from the editor's thread (the control's event); elsewhere null.
  IPopupMenu* CreateIPopupMenu(IPopupMenu* pMenu, IRECT* pAreaRect) override;
  void CreateTextEntry(IControl* pControl, IText* pText, IRECT* pTextRect, const char* initialText,
                       IParam* pParam) override;
  void ForceEndUserEdit() override;

  // ---- Desktop operations ------------------------------------------------------------------------
  void HideMouseCursor() override;
  void ShowMouseCursor() override;
  // Tool tips are looked up when the pointer rests on a control (GetTooltipAt)
  // and shown beside it; nothing to register.
  void UpdateTooltips() override {}
  // No message boxes of our own: 0 (no button chosen).
  int ShowMessageBox(const char* text, const char* caption, int type) override;
  // Hands the address to xdg-open, without waiting for it.
  bool OpenURL(const char* url, const char* msgWindowTitle = nullptr, const char* confirmMsg = nullptr,
               const char* errMsgOnFailure = nullptr) override;
  // No file dialog: no file chosen.
  void PromptForFile(std::string* pFilename, EFileAction action = kFileOpen, std::string* pDir = nullptr,
                     const char* extensions = "") override;
  bool PromptForColor(IColor* pColor, const char* prompt = "") override;
  // The CLIPBOARD selection as text, asked for from the editor's thread.
  bool GetTextFromClipboard(std::string* pStr) override;
  void HostPath(std::string* pPath) override;
  void PluginPath(std::string* pPath) override;
  void DesktopPath(std::string* pPath) override;
  void AppSupportPath(std::string* pPath) override;
  void SandboxSafeAppSupportPath(std::string* pPath) override;
  void AttachSubWindow(void*) override {}
  void RemoveSubWindow() override {}

  // ---- For tests and tools -------------------------------------------------------------------------
  // Timer ticks run since the window opened, and presentations of the surface
  // on the screen (counted once the server has them).
  int Ticks() const { return mTicks.load(); }
  int Presentations() const { return mPresentations.load(); }
  // Whether the window's pixels go through shared memory.
  bool UsesSharedMemory() const { return mUsesShm.load(); }
  // Whether a typed-value field is open.
  bool TextEntryIsOpen();

private:
  // ---- The editor's thread ----
  void Run();
  void Tick();
  // Waits until an event comes, the thread is woken or the next tick is due
  // (then runs it).
  void WaitAndTick();
  void HandleEvents();
  void HandleEvent(xcb_generic_event_t* pEvent);
  void HandleButton(xcb_button_press_event_t* pEvent, bool press);
  void HandleMotion(xcb_motion_notify_event_t* pEvent);
  void HandleKey(xcb_key_press_event_t* pEvent, bool press);
  void PresentPending();
  void SyncSize();
  void SyncTextField();
  void SyncCursor();
  void SyncTooltip();
  void CommitTextEntry();
  void StandInForHostIdle();
  void Wake();
  void TearDown();
  bool OnEditorThread() const { return std::this_thread::get_id() == mThreadId.load(); }
  // Stops and joins the editor's thread (not from the thread itself).
  void StopThread();

  // X11ModalHost
  bool ModalMustEnd() override;
  void ModalWait() override;
  void ModalForeignEvent(xcb_generic_event_t* pEvent) override;

  std::mutex mWindowMutex;  // OpenWindow and CloseWindow, one at a time
  std::thread mThread;
  std::atomic<std::thread::id> mThreadId{};
  std::atomic<bool> mStop{false};
  std::atomic<bool> mOpen{false};
  std::atomic<uintptr_t> mWindowId{0};
  int mWakeFd = -1;  // eventfd

  // Used only by the thread that owns the connection (see X11Connection).
  std::unique_ptr<X11Connection> mConn;
  std::unique_ptr<X11Presenter> mPresenter;
  std::unique_ptr<X11TextField> mField;
  std::unique_ptr<X11Tooltip> mTooltip;
  bool mPointerInside = false;
  bool mTooltipDone = false;  // shown (or found empty) since the pointer last moved
  std::chrono::steady_clock::time_point mRestingSince;
  int mRestRootX = 0, mRestRootY = 0;
  xcb_window_t mWindow = 0;
  xcb_window_t mParent = 0;
  int mWindowW = 0, mWindowH = 0;
  xcb_cursor_t mBlankCursor = 0;
  bool mCursorShownHidden = false;
  bool mWindowLost = false;
  bool mExposed = false;          // the window has been shown
  bool mInModal = false;          // a menu's loop runs
  bool mMenuDuringPress = false;  // a menu ran inside the press being handled
  uint8_t mStaleRelease = 0;      // the release of this button was given already
  unsigned mFieldGeneration = 0;  // the field the window shows
  std::chrono::steady_clock::time_point mNextTick;
  std::chrono::nanoseconds mPeriod;
  // Click counting (X reports single presses only).
  uint8_t mLastButton = 0;
  uint32_t mLastPressTime = 0;
  int mLastPressX = 0, mLastPressY = 0;
  int mClickCount = 0;
  int mLastX = 0, mLastY = 0;
  // Keys the editor did not take go on to the host's window; their releases
  // follow them.
  bool mForwarded[256] = {};

  // Under the editor's lock.
  ITextEntry mEntry;
  unsigned mEntryGeneration = 0;  // counts the fields opened
  IRECT mPendingPresent;          // drawn on other threads, to present
  bool mWantHiddenCursor = false;

  std::atomic<int> mTicks{0};
  std::atomic<int> mPresentations{0};
  std::atomic<bool> mUsesShm{false};
  std::atomic<long long> mLastHostIdleNs{0};
};
