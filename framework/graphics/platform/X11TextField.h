#pragma once
// The window of the editor's typed-value field on X11: a borderless child of
// the editor's window over the area asked for, showing the text being typed
// and a caret at its end, in the text style's face at nine tenths of its
// size and in its text-entry colours. What is typed, and when editing ends,
// is the editor's business (IGraphicsX11); this only shows it.

#include <xcb/xcb.h>

#include <string>

#include "framework/graphics/IGraphicsTypes.h"
#include "framework/graphics/platform/X11Presenter.h"
#include "framework/raster/RAS_Bitmap.h"

class X11Connection;

class X11TextField
{
public:
  X11TextField() = default;
  ~X11TextField();
  X11TextField(const X11TextField&) = delete;
  X11TextField& operator=(const X11TextField&) = delete;

  // A field over the area (editor pixels; one pixel wider and taller, as the
  // field's frame takes the exclusive edges too) in the editor's window.
  bool Open(X11Connection* pConn, xcb_window_t parent, const IRECT& area, const IText& style);
  void Close();
  bool IsOpen() const { return mWindow != 0; }
  xcb_window_t Window() const { return mWindow; }
  // Draws the contents (only when they changed, unless forced) and shows them.
  void Show(const std::string& contents, bool force = false);

private:
  X11Connection* mConn = nullptr;
  xcb_window_t mWindow = 0;
  int mW = 0, mH = 0;
  IText mText;
  IColor mBackground;
  std::string mShown;
  bool mPainted = false;
  RAS_MemBitmap mBitmap;
  X11Presenter mPresenter;
};
