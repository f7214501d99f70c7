#pragma once
// The editor's own pop-up menu on X11: an override-redirect window per open
// level (the menu and the sub-menus shown from it), drawn with the raster
// library and the editor's fonts, with the pointer and keyboard grabbed while
// it is up. It is modal: Run returns once the user chose an entry or
// dismissed the menu (a press outside it, Escape), or the editor is closing.
//
// Mouse: entries light up under the pointer; an entry with a sub-menu opens
// it to its right. A release on an entry chooses it, once the pointer has
// been over the menu (so the release of the press that opened the menu does
// not choose what happens to lie under it). Keys: Up and Down move, Right
// and Return open a sub-menu, Return chooses, Left closes a sub-menu, Escape
// dismisses.

#include <xcb/xcb.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/IGraphicsTypes.h"
#include "framework/graphics/platform/X11Presenter.h"
#include "framework/raster/RAS_Bitmap.h"

class IPopupMenu;
class X11Connection;

// What a modal loop needs of the editor that runs it.
class X11ModalHost
{
public:
  virtual ~X11ModalHost() = default;
  // True when the loop must end at once (the editor is closing).
  virtual bool ModalMustEnd() = 0;
  // Waits for the next event or the editor's next timer tick, and runs the
  // tick when it is due.
  virtual void ModalWait() = 0;
  // An event that is not the loop's own (the editor's window was exposed...).
  virtual void ModalForeignEvent(xcb_generic_event_t* pEvent) = 0;
};

class X11PopupMenu
{
public:
  X11PopupMenu(X11Connection* pConn, X11ModalHost* pHost);
  ~X11PopupMenu();
  X11PopupMenu(const X11PopupMenu&) = delete;
  X11PopupMenu& operator=(const X11PopupMenu&) = delete;

  // Shows the menu with its top-left corner at (rootX, rootY) in screen
  // coordinates, kept on the screen (above aboveY when there is no room
  // below). Returns the menu whose chosen item index was set (pMenu or one of
  // its sub-menus), or null.
  IPopupMenu* Run(IPopupMenu* pMenu, int rootX, int rootY, int aboveY);

  // Pixel size of one entry row and of a separator row.
  static constexpr int kRowHeight = 20;
  static constexpr int kSeparatorHeight = 7;

private:
  struct Row
  {
    int mTop = 0, mHeight = 0;
    std::string mText;
    int mFlags = 0;
    IPopupMenu* mSubmenu = nullptr;
    bool Selectable() const;
  };
  struct Level
  {
    IPopupMenu* mMenu = nullptr;
    xcb_window_t mWindow = 0;
    int mX = 0, mY = 0, mW = 0, mH = 0;  // on the screen
    std::vector<Row> mRows;
    int mHover = -1;
    int mOpenedFrom = -1;  // the row whose sub-menu is the next level
    RAS_MemBitmap mBitmap;
    X11Presenter mPresenter;
  };

  bool OpenLevel(IPopupMenu* pMenu, int x, int y, int aboveY);
  void CloseLevelsAfter(int level);
  void Paint(Level* pLevel);
  void SetHover(int level, int row);
  void OpenSubmenu(int level);
  // The level and row at a screen position; false when outside every level.
  bool Hit(int rootX, int rootY, int* pLevel, int* pRow) const;
  void Choose(int level, int row);
  void HandleKey(uint32_t keysym);
  void HandleEvent(xcb_generic_event_t* pEvent);
  void MoveHover(int step);

  X11Connection* mConn;
  X11ModalHost* mHost;
  std::vector<std::unique_ptr<Level>> mLevels;
  bool mDone = false;
  bool mEngaged = false;  // the pointer has been over the menu, or pressed in it
  IPopupMenu* mChosen = nullptr;
};
