#pragma once
// The headless editor backend: everything an editor needs without a display.
//
// - The "window" is a flag: OpenWindow succeeds without a display and returns
//   a non-null handle; every control is drawn on the first tick after it.
// - The timer is ticked by the owner (Tick), at FPS() ticks per second or as
//   a test likes; a tick runs the editor's redraw cycle.
// - DrawScreen publishes the drawing surface: a copy that any thread may read
//   (PresentedPoint, CopyPresented) or save as PNG, taken under a lock of its
//   own, so a reader never waits for a whole redraw.
// - Pop-up menus and typed-value fields are answered by a scriptable
//   responder, or by answers queued beforehand; every menu shown is recorded
//   as its entries' texts (numbering included) and flags.
// - Events are injected in editor pixels with platform modifiers; a Control
//   press stands for the Mac's Command press (a right click), as on every
//   Linux backend (MakeMouseMod).
// - The desktop operations answer without a desktop: no message box (0), no
//   URL opened, no file or colour chosen, an empty clipboard, unless a test
//   scripts otherwise; the paths are the Linux ones.

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "framework/graphics/IGraphics.h"
#include "framework/graphics/ITextEntry.h"
#include "framework/raster/RAS_Bitmap.h"

class IGraphicsHeadless : public IGraphics
{
public:
  // Platform modifier keys of an injected event.
  enum EModifier
  {
    kModNone = 0,
    kModShift = 1 << 0,
    kModControl = 1 << 1,
    kModAlt = 1 << 2
  };
  // Keys without a character, for KeyDown.
  enum EPlatformKey
  {
    kKeyReturn = '\r',
    kKeyEscape = 27,
    kKeyBackspace = 8,
    kKeyArrowUp = 0x100,
    kKeyArrowDown,
    kKeyArrowLeft,
    kKeyArrowRight,
    kKeyF1
  };

  // One menu as it was shown.
  struct ShownMenu
  {
    IRECT mArea;
    std::vector<std::string> mTexts;  // as displayed, numbering included
    std::vector<int> mFlags;          // IPopupMenuItem flags
  };
  // Answers a menu: the menu (or sub-menu) whose chosen item index it set, or
  // null to dismiss it.
  typedef std::function<IPopupMenu*(IPopupMenu* pMenu, const IRECT& area)> MenuResponder;
  // Called when a typed-value field opens; it may type and commit at once.
  typedef std::function<void(IGraphicsHeadless* pGraphics)> TextEntryResponder;
  // Answers a file prompt with a path ("" for none).
  typedef std::function<std::string(EFileAction action, const std::string& dir, const char* extensions)> FileResponder;

  IGraphicsHeadless(IEffectBase* pPlug, int w, int h, int fps = 0);
  ~IGraphicsHeadless() override;

  // ---- Window and timer ------------------------------------------------------------
  void* OpenWindow(void* pParent) override;
  void CloseWindow() override;
  bool WindowIsOpen() override;
  void* GetWindow() override;
  // One timer tick: the redraw cycle, only while the window is open. True when
  // something was drawn (*pDrawn receives the region).
  bool Tick(IRECT* pDrawn = nullptr);
  int Ticks();

  // ---- The published surface ----------------------------------------------------------
  bool DrawScreen(IRECT* pR) override;
  // Number of times the surface was published.
  int PresentedFrames();
  // The published pixel; transparent before the first publication.
  IColor PresentedPoint(int x, int y);
  // A copy of the published surface; false before the first publication.
  bool CopyPresented(RAS_MemBitmap* pOut);
  // Writes the published surface as an RGB PNG (its alpha byte is not shown).
  bool SavePresentedPNG(const char* path);

  // ---- Bitmaps ------------------------------------------------------------------------
  // From the module's compiled-in resources (names ending in ".png").
  RAS_IBitmap* OSLoadBitmap(int id, const char* name) override;

  // ---- Event injection, in editor pixels ----------------------------------------------------
  // A left press with clickCount 2 or more is a double click.
  void MouseDown(int x, int y, EMouseButton button = kMouseButtonLeft, int mods = kModNone, int clickCount = 1);
  void MouseUp(int x, int y, EMouseButton button = kMouseButtonLeft, int mods = kModNone);
  // Ignored while a typed-value field is open.
  void MouseDrag(int x, int y, EMouseButton button = kMouseButtonLeft, int mods = kModNone);
  void MouseMove(int x, int y, int mods = kModNone);
  // Closes an open field first; dy is truncated to whole notches.
  void MouseWheel(int x, int y, float dy, int mods = kModNone);
  void MouseLeave();
  // A press and its release (and, for clickCount 2, the double click's press
  // and release after them).
  void Click(int x, int y, EMouseButton button = kMouseButtonLeft, int mods = kModNone);
  void DoubleClick(int x, int y, int mods = kModNone);
  // A character or an EPlatformKey at the last mouse position. With a field
  // open the key edits it (Return commits, Escape cancels). False when the
  // editor did not take the key: a host would get it.
  bool KeyDown(int key);

  // ---- Pop-up menus ----------------------------------------------------------------------
  // (The scripting and the records below belong to the thread that drives the
  // editor; they are read and set there.)
  IPopupMenu* CreateIPopupMenu(IPopupMenu* pMenu, IRECT* pAreaRect) override;
  void SetMenuResponder(MenuResponder responder) { mMenuResponder = std::move(responder); }
  // Answers for the next menus without a responder, in order: the entry to
  // choose, or -1 to dismiss. With none queued a menu is dismissed.
  void QueueMenuChoice(int index) { mMenuChoices.push_back(index); }
  const std::vector<ShownMenu>& ShownMenus() const { return mShownMenus; }

  // ---- Typed-value fields ---------------------------------------------------------------------
  void CreateTextEntry(IControl* pControl, IText* pText, IRECT* pTextRect, const char* initialText,
                       IParam* pParam) override;
  void ForceEndUserEdit() override;
  void SetTextEntryResponder(TextEntryResponder responder) { mTextEntryResponder = std::move(responder); }
  bool TextEntryIsOpen() const { return mEntry.mOpen; }
  const std::string& TextEntryContents() const { return mEntry.mContents; }
  IRECT TextEntryRect() const { return mEntry.mRect; }
  const ITextEntryFilter& TextEntryFilter() const { return mEntry.mFilter; }
  const IText& TextEntryStyle() const { return mEntry.mText; }
  // Types the characters one keystroke at a time; each keystroke the filter
  // refuses is dropped. Returns the number accepted.
  int TypeText(const char* txt);
  // Replaces the contents by other means than typing (a paste, say): unfiltered.
  void SetTextEntryContents(const char* txt);
  // Ends the edit as Return does: the text is applied once and the field closes.
  void CommitTextEntry();

  // ---- Desktop operations ---------------------------------------------------------------------
  void HideMouseCursor() override;
  void ShowMouseCursor() override;
  bool MouseCursorHidden() const { return mCursorHidden; }
  void UpdateTooltips() override {}
  int ShowMessageBox(const char* text, const char* caption, int type) override;
  void SetMessageBoxAnswer(int answer) { mMessageBoxAnswer = answer; }
  const std::vector<std::string>& MessageBoxes() const { return mMessageBoxes; }
  bool OpenURL(const char* url, const char* msgWindowTitle = nullptr, const char* confirmMsg = nullptr,
               const char* errMsgOnFailure = nullptr) override;
  // Whether OpenURL reports success (no desktop: false by default).
  void SetOpenURLResult(bool opened) { mOpenURLResult = opened; }
  const std::vector<std::string>& RequestedURLs() const { return mURLs; }
  void PromptForFile(std::string* pFilename, EFileAction action = kFileOpen, std::string* pDir = nullptr,
                     const char* extensions = "") override;
  void SetFileResponder(FileResponder responder) { mFileResponder = std::move(responder); }
  bool PromptForColor(IColor* pColor, const char* prompt = "") override;
  bool GetTextFromClipboard(std::string* pStr) override;
  void SetClipboardText(const char* txt) { mClipboard = txt ? txt : ""; }
  void HostPath(std::string* pPath) override;
  void PluginPath(std::string* pPath) override;
  void DesktopPath(std::string* pPath) override;
  void AppSupportPath(std::string* pPath) override;
  void SandboxSafeAppSupportPath(std::string* pPath) override;
  void AttachSubWindow(void* hostWindow) override { mSubWindowParent = hostWindow; }
  void RemoveSubWindow() override { mSubWindowParent = nullptr; }

private:
  IMouseMod Mods(EMouseButton button, int mods) const;
  void RememberPosition(int x, int y);
  ShownMenu Snapshot(IPopupMenu* pMenu, const IRECT& area);

  bool mOpen = false;
  int mTicks = 0;
  int mLastX = 0, mLastY = 0;
  void* mParent = nullptr;
  void* mSubWindowParent = nullptr;

  std::mutex mPublishMutex;  // the published copy
  RAS_MemBitmap mPresented;
  int mPresentedFrames = 0;

  MenuResponder mMenuResponder;
  std::deque<int> mMenuChoices;
  std::vector<ShownMenu> mShownMenus;
  TextEntryResponder mTextEntryResponder;
  ITextEntry mEntry;
  FileResponder mFileResponder;
  int mMessageBoxAnswer = 0;
  std::vector<std::string> mMessageBoxes;
  bool mOpenURLResult = false;
  std::vector<std::string> mURLs;
  std::string mClipboard;
};
