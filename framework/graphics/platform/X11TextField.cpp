/*
 * Shows the typed-value field. Open makes a child window and a presenter without shared memory for
 * it. Show repaints the whole bitmap with background, text and caret, then presents it. Close
 * undoes both, and Open calls it first, so reopening replaces any open field.
 */
#include "framework/graphics/platform/X11TextField.h"

#include <algorithm>

#include "framework/graphics/platform/X11Connection.h"
#include "framework/graphics/platform/X11Text.h"
#include "framework/raster/RAS_Draw.h"

namespace
{
constexpr int kPadding = 2;
}

X11TextField::~X11TextField()
{
  Close();
}

bool X11TextField::Open(X11Connection* pConn, xcb_window_t parent, const IRECT& area, const IText& style)
{
  Close();
  if (!pConn || pConn->Dead()) return false;
  mConn = pConn;
  // An area of 100 x 20 gives a 101 x 21 window; the max keeps an empty area at 1 x 1.
  mW = std::max(1, area.W() + 1);
  mH = std::max(1, area.H() + 1);
  mText = style;
  mText.mCached = nullptr;  // another size: another font
  mText.mSize = std::max(1, (int)(style.mSize * 0.9));
  mText.mColor = style.mTextEntryFGColor;
  mText.mOrientation = 0;
  mBackground = style.mTextEntryBGColor;
  // Made opaque whatever the style's alpha, since the fill copies this colour into every pixel.
  mBackground.A = 255;

  xcb_connection_t* c = pConn->Conn();
  xcb_screen_t* screen = pConn->Screen();
  mWindow = xcb_generate_id(c);
  const uint32_t mask = XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP;
  const uint32_t values[] = {XCB_NONE, 0, XCB_EVENT_MASK_EXPOSURE, screen->default_colormap};
  xcb_create_window(c, pConn->Format().mDepth, mWindow, parent, (int16_t)area.L, (int16_t)area.T, (uint16_t)mW,
                    (uint16_t)mH, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, pConn->Format().mVisual, mask, values);
  if (!mPresenter.Init(pConn, mWindow, mW, mH, false))
  {
    Close();
    return false;
  }
  mBitmap.resize(mW, mH);
  xcb_map_window(c, mWindow);
  mPainted = false;
  mConn->Flush();
  return true;
}

void X11TextField::Close()
{
  mPresenter.Release();
  if (mWindow && mConn && !mConn->Dead())
  {
    xcb_destroy_window(mConn->Conn(), mWindow);
    mConn->Flush();
  }
  mWindow = 0;
  mShown.clear();
  mPainted = false;
}

void X11TextField::Show(const std::string& contents, bool force)
{
  if (!mWindow) return;
  // The first Show after Open always paints, because Open and Close clear mPainted.
  if (mPainted && !force && contents == mShown) return;
  mShown = contents;
  mPainted = true;
  RAS_FillRect(&mBitmap, 0, 0, mW, mH, mBackground.ToPixel(), 1.0f, RAS_BLIT_COPY);
  const IRECT inner(kPadding, 0, mW - kPadding, mH);
  x11text::Draw(&mBitmap, &mText, contents.c_str(), inner);
  // The caret after the last character, where the next one goes.
  int w = 0, h = 0;
  x11text::Measure(&mText, contents.c_str(), &w, &h);
  int x = inner.L + w;
  // Far alignment puts the caret at the inner right edge. Centred text ends half its width past
  // the middle: with inner 2..98 and w 31, that is 50 + 16 = 66.
  if (mText.mAlign == IText::kAlignFar)
    x = inner.R - 1;
  else if (mText.mAlign != IText::kAlignNear)
    x = (inner.L + inner.R) / 2 + (w + 1) / 2;
  x = std::min(std::max(x, 0), mW - 1);
  // As tall as the text or the font size, whichever is more, but at most two pixels short of the
  // window.
  const int caretH = std::min(mH - 2, std::max(h, mText.mSize));
  RAS_FillRect(&mBitmap, x, (mH - caretH) / 2, 1, caretH, mText.mColor.ToPixel(), 1.0f, RAS_BLIT_COPY);
  mPresenter.Present(&mBitmap, IRECT(0, 0, mW, mH));
}
