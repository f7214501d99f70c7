/*
 * Runs the editor without a display. A flag stands for the window, the owner drives the timer and
 * injects mouse and key events, and drawn regions are copied into a published surface under their
 * own mutex. Menus, typed-value fields, file prompts, message boxes, URLs and the clipboard are
 * answered from scripted responders or queued answers and are recorded for inspection. A
 * typed-value field lives in one ITextEntry: CreateTextEntry fills it, KeyDown or TypeText edit
 * it, and CommitTextEntry or ForceEndUserEdit end it.
 */
#include "framework/graphics/platform/IGraphicsHeadless.h"

#include <cmath>

#include "framework/graphics/IControl.h"
#include "framework/graphics/IPopupMenu.h"
#include "framework/graphics/platform/LinuxDesktopPaths.h"
#include "framework/raster/RAS_Blit.h"
#include "framework/raster/RAS_Draw.h"
#include "framework/raster/RAS_PNG.h"

IGraphicsHeadless::IGraphicsHeadless(IEffectBase* pPlug, int w, int h, int fps) : IGraphics(pPlug, w, h, fps) {}

IGraphicsHeadless::~IGraphicsHeadless()
{
  // Closing discards any open field without applying it.
  CloseWindow();
}

// ---- Window and timer ------------------------------------------------------------------------

void* IGraphicsHeadless::OpenWindow(void* pParent)
{
  Scope s(this);
  // Reopening closes first, which also drops an open field.
  if (mOpen) CloseWindow();
  mParent = pParent;
  mOpen = true;
  // A new window shows everything: the first tick draws the whole editor.
  SetAllControlsDirty();
  return this;
}

void IGraphicsHeadless::CloseWindow()
{
  Scope s(this);
  ForceEndUserEdit();
  mOpen = false;
  mParent = nullptr;
}

bool IGraphicsHeadless::WindowIsOpen()
{
  Scope s(this);
  return mOpen;
}

void* IGraphicsHeadless::GetWindow()
{
  Scope s(this);
  return mOpen ? this : nullptr;
}

bool IGraphicsHeadless::Tick(IRECT* pDrawn)
{
  Scope s(this);
  // A closed window neither counts a tick nor redraws.
  if (!mOpen) return false;
  ++mTicks;
  return RedrawTick(pDrawn);
}

int IGraphicsHeadless::Ticks()
{
  Scope s(this);
  return mTicks;
}

// ---- The published surface -----------------------------------------------------------------------

bool IGraphicsHeadless::DrawScreen(IRECT* pR)
{
  RAS_IBitmap* surface = GetDrawBitmap();
  if (!surface) return false;
  std::lock_guard<std::mutex> lock(mPublishMutex);
  // A size change or a null region replaces the whole copy; otherwise only the drawn region,
  // clipped to the surface, is blitted. The draw surface is fetched before locking, so the lock
  // covers only the copy.
  if (mPresented.getWidth() != surface->getWidth() || mPresented.getHeight() != surface->getHeight() || !pR)
    RAS_Copy(&mPresented, surface);
  else
  {
    // Only the region drawn changed since the last publication.
    IRECT whole(0, 0, surface->getWidth(), surface->getHeight());
    IRECT r = pR->Intersect(&whole);
    if (!r.Empty()) RAS_Blit(&mPresented, surface, r.L, r.T, r.L, r.T, r.W(), r.H(), 1.0f, RAS_BLIT_COPY);
  }
  // Counted even when the clipped region is empty.
  ++mPresentedFrames;
  return true;
}

int IGraphicsHeadless::PresentedFrames()
{
  std::lock_guard<std::mutex> lock(mPublishMutex);
  return mPresentedFrames;
}

IColor IGraphicsHeadless::PresentedPoint(int x, int y)
{
  std::lock_guard<std::mutex> lock(mPublishMutex);
  return IColor::FromPixel(RAS_GetPixel(&mPresented, x, y));
}

bool IGraphicsHeadless::CopyPresented(RAS_MemBitmap* pOut)
{
  if (!pOut) return false;
  std::lock_guard<std::mutex> lock(mPublishMutex);
  if (mPresentedFrames == 0) return false;
  RAS_Copy(pOut, &mPresented);
  return true;
}

bool IGraphicsHeadless::SavePresentedPNG(const char* path)
{
  RAS_MemBitmap copy;
  // The copy is taken under the lock and the file is written after the lock is released, so
  // readers do not wait on the disk.
  return CopyPresented(&copy) && RAS_SavePNG(path, &copy, false);
}

RAS_IBitmap* IGraphicsHeadless::OSLoadBitmap(int, const char* name)
{
  return LoadPNGResource(name);
}

// ---- Events ------------------------------------------------------------------------------------------

IMouseMod IGraphicsHeadless::Mods(EMouseButton button, int mods) const
{
  return MakeMouseMod(button, (mods & kModShift) != 0, (mods & kModControl) != 0, (mods & kModAlt) != 0);
}

void IGraphicsHeadless::RememberPosition(int x, int y)
{
  mLastX = x;
  mLastY = y;
}

void IGraphicsHeadless::MouseDown(int x, int y, EMouseButton button, int mods, int clickCount)
{
  Scope s(this);
  RememberPosition(x, y);
  IMouseMod mod = Mods(button, mods);
  // Only the left button can double-click; a right press with clickCount 2 is a plain press.
  if (button == kMouseButtonLeft && clickCount >= 2)
    OnMouseDblClick(x, y, &mod);
  else
    OnMouseDown(x, y, &mod);
}

void IGraphicsHeadless::MouseUp(int x, int y, EMouseButton button, int mods)
{
  Scope s(this);
  RememberPosition(x, y);
  IMouseMod mod = Mods(button, mods);
  OnMouseUp(x, y, &mod);
}

void IGraphicsHeadless::MouseDrag(int x, int y, EMouseButton button, int mods)
{
  Scope s(this);
  RememberPosition(x, y);
  if (mEntry.mOpen) return;
  IMouseMod mod = Mods(button, mods);
  OnMouseDrag(x, y, &mod);
}

void IGraphicsHeadless::MouseMove(int x, int y, int mods)
{
  Scope s(this);
  RememberPosition(x, y);
  IMouseMod mod(false, false, (mods & kModShift) != 0, (mods & kModControl) != 0, (mods & kModAlt) != 0);
  OnMouseOver(x, y, &mod);
}

void IGraphicsHeadless::MouseWheel(int x, int y, float dy, int mods)
{
  Scope s(this);
  RememberPosition(x, y);
  ForceEndUserEdit();
  IMouseMod mod(false, false, (mods & kModShift) != 0, (mods & kModControl) != 0, (mods & kModAlt) != 0);
  // Truncation goes toward zero: 2.7 gives 2 notches, and -0.5 gives 0, which is still delivered.
  // NaN and infinities fail the bound, which also keeps the int cast in range.
  const float notches = std::trunc(dy);
  if (!(std::fabs(notches) < 1e6f)) return;  // no number, or a wheel no hand turns
  OnMouseWheel(x, y, &mod, (int)notches);
}

void IGraphicsHeadless::MouseLeave()
{
  Scope s(this);
  OnMouseOut();
}

void IGraphicsHeadless::Click(int x, int y, EMouseButton button, int mods)
{
  MouseDown(x, y, button, mods, 1);
  MouseUp(x, y, button, mods);
}

void IGraphicsHeadless::DoubleClick(int x, int y, int mods)
{
  // Controls see press, release, double click, release: the first click is a plain one.
  Click(x, y, kMouseButtonLeft, mods);
  MouseDown(x, y, kMouseButtonLeft, mods, 2);
  MouseUp(x, y, kMouseButtonLeft, mods);
}

bool IGraphicsHeadless::KeyDown(int key)
{
  Scope s(this);
  if (mEntry.mOpen)
  {
    // With a field open, every key is consumed. Return, Escape and Backspace are checked before
    // the 1..255 typing branch, which would otherwise type them.
    if (key == kKeyReturn || key == '\n')
      CommitTextEntry();
    else if (key == kKeyEscape)
      ForceEndUserEdit();
    else if (key == kKeyBackspace)
    {
      if (!mEntry.mContents.empty()) mEntry.mContents.pop_back();
    }
    else if (key > 0 && key < 0x100)
    {
      const char c[2] = {(char)key, '\0'};
      TypeText(c);
    }
    return true;
  }
  int iKey = kIKeyNone;
  switch (key)
  {
    case kKeyArrowUp:
      iKey = kIKeyUp;
      break;
    case kKeyArrowDown:
      iKey = kIKeyDown;
      break;
    case kKeyArrowLeft:
      iKey = kIKeyLeft;
      break;
    case kKeyArrowRight:
      iKey = kIKeyRight;
      break;
    default:
      // Keys past 0xFF other than the arrows, such as kKeyF1, map to none and are left to the
      // host.
      iKey = key > 0 && key < 0x100 ? IKeyFromChar(key) : kIKeyNone;
      break;
  }
  if (iKey == kIKeyNone) return false;
  // The key is aimed at the last injected mouse position.
  return OnKeyDown(mLastX, mLastY, iKey);
}

// ---- Pop-up menus -----------------------------------------------------------------------------------

IGraphicsHeadless::ShownMenu IGraphicsHeadless::Snapshot(IPopupMenu* pMenu, const IRECT& area)
{
  ShownMenu shown;
  shown.mArea = area;
  for (int i = 0; i < pMenu->GetNItems(); ++i)
  {
    shown.mTexts.push_back(pMenu->GetItemDisplayText(i));
    shown.mFlags.push_back(pMenu->GetItem(i)->GetFlags());
  }
  return shown;
}

IPopupMenu* IGraphicsHeadless::CreateIPopupMenu(IPopupMenu* pMenu, IRECT* pAreaRect)
{
  Scope s(this);
  ReleaseMouseCapture();
  // Mouse capture is released even when no menu is shown.
  if (!mOpen || !pMenu) return nullptr;
  const IRECT area = pAreaRect ? *pAreaRect : IRECT();
  // The menu is recorded before it is answered, so dismissed menus appear too.
  mShownMenus.push_back(Snapshot(pMenu, area));
  if (mMenuResponder) return mMenuResponder(pMenu, area);
  // A responder takes precedence and leaves the queue untouched; a queued answer is consumed even
  // when it dismisses the menu.
  if (mMenuChoices.empty()) return nullptr;
  const int choice = mMenuChoices.front();
  mMenuChoices.pop_front();
  IPopupMenuItem* pItem = pMenu->GetItem(choice);
  // Only an entry a user could pick: enabled, not a separator or a title.
  if (!pItem || !pItem->GetEnabled() || pItem->GetIsSeparator() || pItem->GetSubmenu()) return nullptr;
  pMenu->SetChosenItemIdx(choice);
  return pMenu;
}

// ---- Typed-value fields --------------------------------------------------------------------------------

void IGraphicsHeadless::CreateTextEntry(IControl* pControl, IText* pText, IRECT* pTextRect, const char* initialText,
                                        IParam* pParam)
{
  Scope s(this);
  // A second field while one is open is ignored. The responder runs after Open, so it can type or
  // commit at once.
  if (!pControl || mEntry.mOpen) return;
  mEntry.Open(pControl, pText, pTextRect, initialText, pParam);
  if (mTextEntryResponder) mTextEntryResponder(this);
}

void IGraphicsHeadless::ForceEndUserEdit()
{
  Scope s(this);
  // Discards the typed text without applying it.
  mEntry = ITextEntry();
}

int IGraphicsHeadless::TypeText(const char* txt)
{
  Scope s(this);
  if (!mEntry.mOpen || !txt) return 0;
  int accepted = 0;
  // A refused character is dropped and the rest are still tried: "12a3" in an integer field gives
  // "123" and returns 3.
  for (const char* p = txt; *p; ++p)
    if (mEntry.Type(*p)) ++accepted;
  return accepted;
}

void IGraphicsHeadless::SetTextEntryContents(const char* txt)
{
  Scope s(this);
  // Bypasses the filter, including its length limit.
  if (mEntry.mOpen) mEntry.mContents = txt ? txt : "";
}

void IGraphicsHeadless::CommitTextEntry()
{
  Scope s(this);
  if (!mEntry.Commit(this)) return;
  // Only after a commit is every control redrawn on the next tick.
  SetAllControlsDirty();
}

// ---- Desktop operations -----------------------------------------------------------------------------------

void IGraphicsHeadless::HideMouseCursor()
{
  Scope s(this);
  // Only the first hide remembers the point; repeated hides keep it.
  if (mCursorHidden) return;
  mCursorHidden = true;
  mHiddenMousePointX = mLastX;
  mHiddenMousePointY = mLastY;
}

void IGraphicsHeadless::ShowMouseCursor()
{
  Scope s(this);
  mCursorHidden = false;
  mHiddenMousePointX = mHiddenMousePointY = -1;
}

int IGraphicsHeadless::ShowMessageBox(const char* text, const char* caption, int)
{
  Scope s(this);
  // Recorded as "caption: text"; the type is ignored and the scripted answer is returned.
  mMessageBoxes.push_back(std::string(caption ? caption : "") + ": " + (text ? text : ""));
  return mMessageBoxAnswer;
}

bool IGraphicsHeadless::OpenURL(const char* url, const char*, const char*, const char*)
{
  Scope s(this);
  // A null or empty URL is neither recorded nor opened.
  if (!url || !*url) return false;
  mURLs.push_back(url);
  return mOpenURLResult;
}

void IGraphicsHeadless::PromptForFile(std::string* pFilename, EFileAction action, std::string* pDir,
                                      const char* extensions)
{
  Scope s(this);
  if (!pFilename) return;
  const std::string dir = pDir ? *pDir : std::string();
  *pFilename = mFileResponder ? mFileResponder(action, dir, extensions ? extensions : "") : std::string();
  // The directory becomes the chosen path up to and including its last '/': "/tmp/a/b.wav" gives
  // "/tmp/a/". An empty answer leaves it unchanged.
  if (pDir && !pFilename->empty())
  {
    const size_t slash = pFilename->rfind('/');
    if (slash != std::string::npos) *pDir = pFilename->substr(0, slash + 1);
  }
}

bool IGraphicsHeadless::PromptForColor(IColor*, const char*)
{
  return false;
}

bool IGraphicsHeadless::GetTextFromClipboard(std::string* pStr)
{
  Scope s(this);
  if (!pStr) return false;
  *pStr = mClipboard;
  // The string is written even when empty; only the result tells the two cases apart.
  return !mClipboard.empty();
}

void IGraphicsHeadless::HostPath(std::string* pPath)
{
  linuxdesktop::HostPath(pPath);
}

void IGraphicsHeadless::PluginPath(std::string* pPath)
{
  linuxdesktop::PluginPath(pPath);
}

void IGraphicsHeadless::DesktopPath(std::string* pPath)
{
  linuxdesktop::DesktopPath(pPath);
}

void IGraphicsHeadless::AppSupportPath(std::string* pPath)
{
  linuxdesktop::AppSupportPath(pPath);
}

void IGraphicsHeadless::SandboxSafeAppSupportPath(std::string* pPath)
{
  // Uses the same folder as AppSupportPath.
  linuxdesktop::AppSupportPath(pPath);
}
