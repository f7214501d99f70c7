#pragma once
// The model of a pop-up menu: an ordered list of entries, each with a text, an
// optional sub-menu and flags; the backend shows it and sets the chosen entry.

#include <memory>
#include <string>
#include <vector>

class IPopupMenu;

class IPopupMenuItem
{
public:
  enum Flags
  {
    kNoFlags = 0,
    kDisabled = 1 << 0,
    kTitle = 1 << 1,
    kChecked = 1 << 2,
    kSeparator = 1 << 3
  };

  IPopupMenuItem(const char* text, int flags = kNoFlags);
  // The sub-menu is not owned by the item.
  IPopupMenuItem(const char* text, IPopupMenu* pSubMenu);

  void SetChecked(bool state);
  const char* GetText() const { return mText.c_str(); }
  IPopupMenu* GetSubmenu() const { return mSubmenu; }
  int GetFlags() const { return mFlags; }
  bool GetEnabled() const { return !(mFlags & kDisabled); }
  bool GetChecked() const { return (mFlags & kChecked) != 0; }
  bool GetIsTitle() const { return (mFlags & kTitle) != 0; }
  bool GetIsSeparator() const { return (mFlags & kSeparator) != 0; }

private:
  std::string mText;
  IPopupMenu* mSubmenu;
  int mFlags;
};

class IPopupMenu
{
public:
  IPopupMenu() = default;
  // Deletes every item (not the items' sub-menus).
  ~IPopupMenu();
  IPopupMenu(const IPopupMenu&) = delete;
  IPopupMenu& operator=(const IPopupMenu&) = delete;

  // index -1 appends; any other index inserts there, held to 0 .. count (so a
  // negative one inserts at the front). The menu takes ownership; a null item
  // adds nothing and gives null.
  IPopupMenuItem* AddItem(IPopupMenuItem* pItem, int index = -1);
  IPopupMenuItem* AddItem(const char* text, int index = -1, int itemFlags = IPopupMenuItem::kNoFlags);
  IPopupMenuItem* AddItem(const char* text, int index, IPopupMenu* pSubmenu);
  IPopupMenuItem* AddItem(const char* text, IPopupMenu* pSubmenu);
  IPopupMenuItem* AddSeparator(int index = -1);

  // Numbering put in front of the entries' texts: 0 none, 1 "%1d: ", 2 "%02d: ",
  // 3 "%03d: "; any other value is ignored.
  void SetPrefix(int count);
  int GetPrefix() const { return mPrefix; }
  void SetMultiCheck(bool multicheck) { mCanMultiCheck = multicheck; }
  bool GetCanMultiCheck() const { return mCanMultiCheck; }

  int GetNItems() const { return static_cast<int>(mMenuItems.size()); }
  // Null outside 0 .. count - 1.
  IPopupMenuItem* GetItem(int index);
  // "" outside the list.
  const char* GetItemText(int index);
  // The entry's text as a menu shows it, with the numbering of the prefix
  // (counting every entry from 1, separators included).
  std::string GetItemDisplayText(int index);
  // False when the index is outside the list.
  bool CheckItem(int index, bool state);
  void CheckItemAlone(int index);
  bool IsItemChecked(int index);

  int GetChosenItemIdx() const { return mChosenItemIdx; }
  void SetChosenItemIdx(int index) { mChosenItemIdx = index; }

private:
  int mPrefix = 0;
  int mChosenItemIdx = -1;
  bool mCanMultiCheck = false;
  std::vector<std::unique_ptr<IPopupMenuItem>> mMenuItems;
};
