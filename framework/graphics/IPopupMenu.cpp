/*
 * Builds and queries the menu model: each AddItem overload wraps its text in a new item and passes
 * it to the pointer overload, which stores it in a vector of unique_ptr so the menu deletes it.
 * Item indices are positions in that vector, so an insertion shifts the index of every later item,
 * and check marks and numbering follow those positions.
 */
#include "framework/graphics/IPopupMenu.h"

#include <cstdio>

IPopupMenuItem::IPopupMenuItem(const char* text, int flags) : mText(text ? text : ""), mSubmenu(nullptr), mFlags(flags)
{
}

IPopupMenuItem::IPopupMenuItem(const char* text, IPopupMenu* pSubMenu)
    : mText(text ? text : ""), mSubmenu(pSubMenu), mFlags(kNoFlags)
{
}

void IPopupMenuItem::SetChecked(bool state)
{
  // Only the checked bit changes; the other flags stay as they were.
  if (state)
    mFlags |= kChecked;
  else
    mFlags &= ~kChecked;
}

IPopupMenu::~IPopupMenu() = default;

IPopupMenuItem* IPopupMenu::AddItem(IPopupMenuItem* pItem, int index)
{
  if (!pItem) return nullptr;
  const int n = GetNItems();
  if (index == -1 || index >= n)
    mMenuItems.emplace_back(pItem);
  else
    mMenuItems.emplace(mMenuItems.begin() + (index < 0 ? 0 : index), pItem);
  return pItem;
}

IPopupMenuItem* IPopupMenu::AddItem(const char* text, int index, int itemFlags)
{
  return AddItem(new IPopupMenuItem(text, itemFlags), index);
}

IPopupMenuItem* IPopupMenu::AddItem(const char* text, int index, IPopupMenu* pSubmenu)
{
  return AddItem(new IPopupMenuItem(text, pSubmenu), index);
}

IPopupMenuItem* IPopupMenu::AddItem(const char* text, IPopupMenu* pSubmenu)
{
  return AddItem(new IPopupMenuItem(text, pSubmenu), -1);
}

IPopupMenuItem* IPopupMenu::AddSeparator(int index)
{
  // A separator is an ordinary item with empty text and the separator flag, so it takes an index
  // and counts in GetNItems.
  return AddItem(new IPopupMenuItem("", IPopupMenuItem::kSeparator), index);
}

void IPopupMenu::SetPrefix(int count)
{
  if (count >= 0 && count <= 3) mPrefix = count;
}

IPopupMenuItem* IPopupMenu::GetItem(int index)
{
  return index >= 0 && index < GetNItems() ? mMenuItems[index].get() : nullptr;
}

const char* IPopupMenu::GetItemText(int index)
{
  IPopupMenuItem* pItem = GetItem(index);
  return pItem ? pItem->GetText() : "";
}

std::string IPopupMenu::GetItemDisplayText(int index)
{
  IPopupMenuItem* pItem = GetItem(index);
  if (!pItem) return std::string();
  char prefix[32] = "";
  switch (mPrefix)
  {
    case 1:
      // With prefix 2 the entry at index 4 reads "05: " plus its text; wider numbers still print
      // in full, so index 999 at prefix 3 gives "1000: ".
      std::snprintf(prefix, sizeof(prefix), "%1d: ", index + 1);
      break;
    case 2:
      std::snprintf(prefix, sizeof(prefix), "%02d: ", index + 1);
      break;
    case 3:
      std::snprintf(prefix, sizeof(prefix), "%03d: ", index + 1);
      break;
    default:
      break;
  }
  return std::string(prefix) + pItem->GetText();
}

bool IPopupMenu::CheckItem(int index, bool state)
{
  IPopupMenuItem* pItem = GetItem(index);
  if (!pItem) return false;
  pItem->SetChecked(state);
  return true;
}

void IPopupMenu::CheckItemAlone(int index)
{
  // Checks the entry at index and clears every other one; an index outside the list clears them
  // all.
  for (int i = 0; i < GetNItems(); ++i) mMenuItems[i]->SetChecked(i == index);
}

bool IPopupMenu::IsItemChecked(int index)
{
  IPopupMenuItem* pItem = GetItem(index);
  return pItem && pItem->GetChecked();
}
