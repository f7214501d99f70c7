/*
 * Runs a modal, cascading pop-up menu made of override-redirect windows on the root, one per open
 * level. Each level is painted into its own bitmap and shown by its own presenter. Run opens the
 * first level, grabs pointer and keyboard, and polls until an entry is chosen or the menu is
 * dismissed; waiting and other windows' events are left to the X11ModalHost. mLevels is a stack
 * with the deepest level in front. Pointer and keys both go through SetHover, OpenSubmenu and
 * Choose.
 */
#include "framework/graphics/platform/X11PopupMenu.h"

#include <algorithm>

#include "framework/graphics/IPopupMenu.h"
#include "framework/graphics/platform/X11Connection.h"
#include "framework/graphics/platform/X11Keys.h"
#include "framework/graphics/platform/X11Text.h"
#include "framework/raster/RAS_Draw.h"

namespace
{

constexpr int kTextLeft = 22;     // room for the check mark
constexpr int kTitleIndent = 12;  // title entries sit one level in
constexpr int kTextRight = 24;    // room for the sub-menu arrow
constexpr int kMinWidth = 80;
constexpr int kFontSize = 13;

const IColor kBackground(255, 242, 242, 242);
const IColor kBorder(255, 120, 120, 120);
const IColor kHighlight(255, 52, 101, 164);
const IColor kText(255, 0, 0, 0);
const IColor kHighlightText(255, 255, 255, 255);
const IColor kDisabledText(255, 150, 150, 150);
const IColor kSeparator(255, 190, 190, 190);

// Measuring and drawing use the same text, so measured widths match what is drawn.
IText MenuText(const IColor& color)
{
  return IText(kFontSize, &color, "Sans", IText::kStyleNormal, IText::kAlignNear);
}

}  // namespace

// Separators and disabled entries are never lit, stepped to by keys, or chosen.
bool X11PopupMenu::Row::Selectable() const
{
  return !(mFlags & (IPopupMenuItem::kSeparator | IPopupMenuItem::kDisabled));
}

X11PopupMenu::X11PopupMenu(X11Connection* pConn, X11ModalHost* pHost) : mConn(pConn), mHost(pHost) {}

X11PopupMenu::~X11PopupMenu()
{
  CloseLevelsAfter(-1);
}

// Returns the menu whose entry was chosen, which is pMenu or one of its sub-menus with its chosen
// index set. Returns null when the menu is dismissed or has nothing to show. aboveY is where the
// bottom edge goes when the menu does not fit below.
IPopupMenu* X11PopupMenu::Run(IPopupMenu* pMenu, int rootX, int rootY, int aboveY)
{
  if (!pMenu || !mConn || mConn->Dead() || pMenu->GetNItems() == 0) return nullptr;
  mDone = false;
  mEngaged = false;
  mChosen = nullptr;
  if (!OpenLevel(pMenu, rootX, rootY, aboveY)) return nullptr;

  xcb_connection_t* c = mConn->Conn();
  const xcb_window_t grabWindow = mLevels[0]->mWindow;
  // Every pointer event comes to the menu while it is up, wherever it
  // happens, with screen coordinates: a press outside dismisses it.
  xcb_grab_pointer_cookie_t pc = xcb_grab_pointer(
      c, 0, grabWindow, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION,
      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME);
  xcb_grab_keyboard_cookie_t kc =
      xcb_grab_keyboard(c, 0, grabWindow, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
  // Waiting for the grab replies puts the grabs in place before the first event is read.
  free(xcb_grab_pointer_reply(c, pc, nullptr));
  free(xcb_grab_keyboard_reply(c, kc, nullptr));

  while (!mDone)
  {
    // The host can end the menu, and a broken connection ends it. When no event is waiting, the
    // host decides how to wait.
    if (mHost->ModalMustEnd() || mConn->Dead()) break;
    X11Event e = mConn->PollEvent();
    if (!e)
    {
      mHost->ModalWait();
      continue;
    }
    HandleEvent(e.get());
  }

  if (!mConn->Dead())
  {
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
  }
  CloseLevelsAfter(-1);
  mConn->Flush();
  return mChosen;
}

bool X11PopupMenu::OpenLevel(IPopupMenu* pMenu, int x, int y, int aboveY)
{
  std::unique_ptr<Level> level(new Level);
  level->mMenu = pMenu;
  IText measureText = MenuText(kText);
  // Rows start at y 1, below the 1-pixel border, and the height adds 1 for the bottom border. Two
  // rows and a separator give 1 + 2 kRowHeight + kSeparatorHeight + 1.
  int width = kMinWidth, top = 1;
  for (int i = 0; i < pMenu->GetNItems(); ++i)
  {
    IPopupMenuItem* item = pMenu->GetItem(i);
    Row row;
    row.mFlags = item->GetFlags();
    row.mSubmenu = item->GetSubmenu();
    row.mText = pMenu->GetItemDisplayText(i);
    row.mTop = top;
    row.mHeight = item->GetIsSeparator() ? kSeparatorHeight : kRowHeight;
    top += row.mHeight;
    // The width is the widest text plus margins, at least kMinWidth: 100 pixels of plain text need
    // 22 + 100 + 24 = 146, and a title adds 12. Text that cannot be measured does not widen the
    // level.
    int w = 0;
    if (!item->GetIsSeparator() && x11text::Measure(&measureText, row.mText.c_str(), &w, nullptr))
      width = std::max(width, kTextLeft + (item->GetIsTitle() ? kTitleIndent : 0) + w + kTextRight);
    level->mRows.push_back(row);
  }
  level->mW = width;
  level->mH = top + 1;

  // On the screen: to the left when too wide, above when too tall.
  xcb_screen_t* screen = mConn->Screen();
  const int sw = screen->width_in_pixels, sh = screen->height_in_pixels;
  // A menu 150 wide at x 1850 on a screen 1920 wide moves to 1770.
  if (x + level->mW > sw) x = std::max(0, sw - level->mW);
  // A menu 300 tall at y 900, with aboveY 880 on a screen 1080 high, goes to 580. If that would
  // cross the top, the menu is placed up from the screen's bottom instead, but not past 0.
  if (y + level->mH > sh) y = aboveY - level->mH >= 0 ? aboveY - level->mH : std::max(0, sh - level->mH);
  level->mX = std::max(0, x);
  level->mY = std::max(0, y);

  xcb_connection_t* c = mConn->Conn();
  level->mWindow = xcb_generate_id(c);
  // Override-redirect keeps the window manager from placing or decorating the window. The window
  // uses the connection's depth and visual.
  const uint32_t mask = XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_SAVE_UNDER |
                        XCB_CW_EVENT_MASK | XCB_CW_COLORMAP;
  const uint32_t values[] = {screen->white_pixel,
                             0,
                             1,
                             1,
                             XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                 XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_KEY_PRESS,
                             screen->default_colormap};
  xcb_create_window(c, mConn->Format().mDepth, level->mWindow, screen->root, (int16_t)level->mX, (int16_t)level->mY,
                    (uint16_t)level->mW, (uint16_t)level->mH, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, mConn->Format().mVisual,
                    mask, values);
  // A level whose presenter cannot start is not shown: its window is destroyed and nothing is
  // added.
  if (!level->mPresenter.Init(mConn, level->mWindow, level->mW, level->mH, false))
  {
    xcb_destroy_window(c, level->mWindow);
    return false;
  }
  level->mBitmap.resize(level->mW, level->mH);
  Paint(level.get());
  xcb_map_window(c, level->mWindow);
  mConn->Flush();
  mLevels.push_back(std::move(level));
  return true;
}

void X11PopupMenu::CloseLevelsAfter(int level)
{
  // Levels 0 to level are kept: with three open, CloseLevelsAfter(0) removes level 2, then level
  // 1, and -1 removes all.
  while ((int)mLevels.size() > level + 1)
  {
    Level* l = mLevels.back().get();
    l->mPresenter.Release();
    if (!mConn->Dead()) xcb_destroy_window(mConn->Conn(), l->mWindow);
    mLevels.pop_back();
  }
  // The kept deepest level forgets its open sub-menu, so OpenSubmenu can open one from it again.
  if (level >= 0 && level < (int)mLevels.size()) mLevels[level]->mOpenedFrom = -1;
  mConn->Flush();
}

// The whole level is redrawn each time: the border is the full fill, and the inside is filled 1
// pixel in.
void X11PopupMenu::Paint(Level* pLevel)
{
  RAS_IBitmap* bmp = &pLevel->mBitmap;
  const int w = pLevel->mW, h = pLevel->mH;
  RAS_FillRect(bmp, 0, 0, w, h, kBorder.ToPixel(), 1.0f, RAS_BLIT_COPY);
  RAS_FillRect(bmp, 1, 1, w - 2, h - 2, kBackground.ToPixel(), 1.0f, RAS_BLIT_COPY);
  for (int i = 0; i < (int)pLevel->mRows.size(); ++i)
  {
    const Row& row = pLevel->mRows[i];
    if (row.mFlags & IPopupMenuItem::kSeparator)
    {
      RAS_FillRect(bmp, 4, row.mTop + row.mHeight / 2, w - 8, 1, kSeparator.ToPixel(), 1.0f, RAS_BLIT_COPY);
      continue;
    }
    const bool lit = i == pLevel->mHover && row.Selectable();
    if (lit) RAS_FillRect(bmp, 1, row.mTop, w - 2, row.mHeight, kHighlight.ToPixel(), 1.0f, RAS_BLIT_COPY);
    const IColor color = !row.Selectable() ? kDisabledText : lit ? kHighlightText : kText;
    IText text = MenuText(color);
    const int left = kTextLeft + ((row.mFlags & IPopupMenuItem::kTitle) ? kTitleIndent : 0);
    x11text::Draw(bmp, &text, row.mText.c_str(), IRECT(left, row.mTop, w - kTextRight + 8, row.mTop + row.mHeight));
    const int mid = row.mTop + row.mHeight / 2;
    if (row.mFlags & IPopupMenuItem::kChecked)
    {
      // The check mark is two strokes, each drawn twice a pixel apart to thicken it.
      RAS_Line(bmp, 6, mid, 9, mid + 3, color.ToPixel(), 1.0f, RAS_BLIT_COPY, true);
      RAS_Line(bmp, 9, mid + 3, 15, mid - 4, color.ToPixel(), 1.0f, RAS_BLIT_COPY, true);
      RAS_Line(bmp, 6, mid + 1, 9, mid + 4, color.ToPixel(), 1.0f, RAS_BLIT_COPY, true);
      RAS_Line(bmp, 9, mid + 4, 15, mid - 3, color.ToPixel(), 1.0f, RAS_BLIT_COPY, true);
    }
    if (row.mSubmenu) RAS_FillTriangle(bmp, w - 14, mid - 4, w - 14, mid + 5, w - 9, mid, color.ToPixel(), 1.0f, 0);
  }
  pLevel->mPresenter.Present(bmp, IRECT(0, 0, w, h));
}

// The row is -1 on a border, for example at y 0 of a level.
bool X11PopupMenu::Hit(int rootX, int rootY, int* pLevel, int* pRow) const
{
  // The deepest level is in front.
  for (int l = (int)mLevels.size() - 1; l >= 0; --l)
  {
    const Level& level = *mLevels[l];
    const int x = rootX - level.mX, y = rootY - level.mY;
    if (x < 0 || y < 0 || x >= level.mW || y >= level.mH) continue;
    *pLevel = l;
    *pRow = -1;
    for (int i = 0; i < (int)level.mRows.size(); ++i)
      if (y >= level.mRows[i].mTop && y < level.mRows[i].mTop + level.mRows[i].mHeight) *pRow = i;
    return true;
  }
  return false;
}

// The level repaints only when the hover changes. Moving to another row of a level that opened a
// sub-menu closes that sub-menu and every deeper level; staying on the opening row keeps it.
void X11PopupMenu::SetHover(int level, int row)
{
  if (level < 0 || level >= (int)mLevels.size()) return;
  Level* l = mLevels[level].get();
  if (l->mHover != row)
  {
    l->mHover = row;
    Paint(l);
  }
  // Another entry of this level: the sub-menu of the previous one goes.
  if (l->mOpenedFrom >= 0 && l->mOpenedFrom != row) CloseLevelsAfter(level);
}

void X11PopupMenu::OpenSubmenu(int level)
{
  Level* l = mLevels[level].get();
  if (l->mHover < 0 || l->mOpenedFrom == l->mHover) return;
  const Row& row = l->mRows[l->mHover];
  if (!row.mSubmenu || !row.Selectable() || row.mSubmenu->GetNItems() == 0) return;
  CloseLevelsAfter(level);
  // The sub-menu overlaps its parent's right edge by 2 pixels, with its first row level with the
  // parent row. If it is too tall, it ends at the parent row's bottom. mOpenedFrom is set only
  // when the sub-menu opened.
  if (OpenLevel(row.mSubmenu, l->mX + l->mW - 2, l->mY + row.mTop - 1, l->mY + row.mTop + row.mHeight))
    l->mOpenedFrom = l->mHover;
}

void X11PopupMenu::Choose(int level, int row)
{
  if (level < 0 || level >= (int)mLevels.size()) return;
  Level* l = mLevels[level].get();
  if (row < 0 || row >= (int)l->mRows.size()) return;
  const Row& r = l->mRows[row];
  if (!r.Selectable()) return;
  // An entry with a sub-menu opens it instead of ending the menu.
  if (r.mSubmenu)
  {
    SetHover(level, row);
    OpenSubmenu(level);
    return;
  }
  l->mMenu->SetChosenItemIdx(row);
  mChosen = l->mMenu;
  mDone = true;
}

void X11PopupMenu::MoveHover(int step)
{
  const int level = (int)mLevels.size() - 1;
  Level* l = mLevels[level].get();
  const int n = (int)l->mRows.size();
  int row = l->mHover;
  for (int tries = 0; tries < n; ++tries)
  {
    // Moves wrap both ways: in 4 rows, row 0 with step -1 gives (0 - 1 + 4) % 4 = 3. With no
    // hover, Down starts at the first row and Up at the last. The loop makes at most n tries, so a
    // level with no selectable row ends it, and the check below then leaves the hover alone.
    row = row < 0 ? (step > 0 ? 0 : n - 1) : (row + step + n) % n;
    if (l->mRows[row].Selectable()) break;
  }
  if (row >= 0 && l->mRows[row].Selectable()) SetHover(level, row);
}

void X11PopupMenu::HandleKey(uint32_t keysym)
{
  const int level = (int)mLevels.size() - 1;
  Level* l = mLevels[level].get();
  switch (keysym)
  {
    case x11keys::kEscape:
      mDone = true;
      break;
    case x11keys::kUp:
    case x11keys::kKeypadUp:
      MoveHover(-1);
      break;
    case x11keys::kDown:
    case x11keys::kKeypadDown:
      MoveHover(1);
      break;
    case x11keys::kRight:
    case x11keys::kKeypadRight:
      OpenSubmenu(level);
      // A new deeper level opened, so MoveHover, which acts on the deepest level, lights its first
      // selectable row.
      if ((int)mLevels.size() > level + 1) MoveHover(1);
      break;
    case x11keys::kLeft:
    case x11keys::kKeypadLeft:
      if (level > 0) CloseLevelsAfter(level - 1);
      break;
    default:
      if (x11keys::IsCommitKey(keysym) && l->mHover >= 0)
      {
        Choose(level, l->mHover);
        if ((int)mLevels.size() > level + 1) MoveHover(1);
      }
      break;
  }
}

void X11PopupMenu::HandleEvent(xcb_generic_event_t* pEvent)
{
  // The high bit marks an event sent by SendEvent; masking it off lets such events count too.
  switch (pEvent->response_type & ~0x80)
  {
    case XCB_EXPOSE:
    {
      auto* e = reinterpret_cast<xcb_expose_event_t*>(pEvent);
      // An exposure of a menu window is redrawn from that level's bitmap; any other window's
      // exposure goes to the host.
      for (auto& l : mLevels)
        if (l->mWindow == e->window)
        {
          l->mPresenter.Present(&l->mBitmap, IRECT(e->x, e->y, e->x + e->width, e->y + e->height));
          return;
        }
      mHost->ModalForeignEvent(pEvent);
      return;
    }
    case XCB_MOTION_NOTIFY:
    {
      auto* e = reinterpret_cast<xcb_motion_notify_event_t*>(pEvent);
      int level, row;
      // Motion outside every level changes nothing, so the last hover stays lit.
      if (!Hit(e->root_x, e->root_y, &level, &row)) return;
      mEngaged = true;
      SetHover(level, row);
      OpenSubmenu(level);
      return;
    }
    case XCB_BUTTON_PRESS:
    {
      auto* e = reinterpret_cast<xcb_button_press_event_t*>(pEvent);
      if (e->detail >= 4 && e->detail <= 7) return;  // the wheel
      int level, row;
      if (!Hit(e->root_x, e->root_y, &level, &row))
      {
        mDone = true;
        return;
      }
      mEngaged = true;
      return;
    }
    case XCB_BUTTON_RELEASE:
    {
      auto* e = reinterpret_cast<xcb_button_release_event_t*>(pEvent);
      if (e->detail >= 4 && e->detail <= 7) return;
      int level, row;
      // A release chooses only after motion over the menu or a press inside it since Run began.
      // Without either, a release chooses nothing.
      if (mEngaged && Hit(e->root_x, e->root_y, &level, &row)) Choose(level, row);
      return;
    }
    case XCB_KEY_PRESS:
    {
      auto* e = reinterpret_cast<xcb_key_press_event_t*>(pEvent);
      HandleKey(mConn->KeysymFor(e->detail, e->state));
      return;
    }
    case XCB_KEY_RELEASE:
      return;
    default:
      mHost->ModalForeignEvent(pEvent);
      return;
  }
}
