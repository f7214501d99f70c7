#pragma once
// The tool tip of the control under a resting pointer: a small
// override-redirect window with the text, near the pointer.

#include <xcb/xcb.h>

#include <string>

#include "framework/graphics/platform/X11Presenter.h"
#include "framework/raster/RAS_Bitmap.h"

class X11Connection;

class X11Tooltip
{
public:
  X11Tooltip() = default;
  ~X11Tooltip();
  X11Tooltip(const X11Tooltip&) = delete;
  X11Tooltip& operator=(const X11Tooltip&) = delete;

  // Shows the text with its top-left corner at (rootX, rootY) on the screen,
  // kept on the screen.
  void Show(X11Connection* pConn, int rootX, int rootY, const std::string& text);
  void Hide();
  bool Shown() const { return mWindow != 0; }
  // Draws again after an exposure of its window.
  void Expose(xcb_window_t window);

private:
  X11Connection* mConn = nullptr;
  xcb_window_t mWindow = 0;
  RAS_MemBitmap mBitmap;
  X11Presenter mPresenter;
};
