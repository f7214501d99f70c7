/*
 * Shows a tool tip as an override-redirect window on the root. Show first hides any earlier tip,
 * then measures the text and sizes the window with padding. It draws frame, paper and text into a
 * bitmap once and presents it again whenever Expose names its window.
 */
#include "framework/graphics/platform/X11Tooltip.h"

#include <algorithm>

#include "framework/graphics/platform/X11Connection.h"
#include "framework/graphics/platform/X11Text.h"
#include "framework/raster/RAS_Draw.h"

namespace
{
constexpr int kPadding = 4;
const IColor kPaper(255, 255, 255, 225), kInk(255, 0, 0, 0), kFrame(255, 120, 120, 120);
}  // namespace

X11Tooltip::~X11Tooltip()
{
  Hide();
}

void X11Tooltip::Show(X11Connection* pConn, int rootX, int rootY, const std::string& text)
{
  Hide();
  if (!pConn || pConn->Dead() || text.empty()) return;
  IText style(12, &kInk, "Sans", IText::kStyleNormal, IText::kAlignNear);
  int tw = 0, th = 0;
  // A text no font can measure shows nothing; the earlier tip is already gone.
  if (!x11text::Measure(&style, text.c_str(), &tw, &th)) return;
  const int w = tw + 2 * kPadding, h = th + 2 * kPadding;
  xcb_screen_t* screen = pConn->Screen();
  // Kept on the screen: rootX 1900 with w 60 on a 1920-pixel screen starts at 1860. A tip wider
  // than the screen starts at 0.
  const int x = std::max(0, std::min(rootX, screen->width_in_pixels - w));
  const int y = std::max(0, std::min(rootY, screen->height_in_pixels - h));

  mConn = pConn;
  xcb_connection_t* c = pConn->Conn();
  mWindow = xcb_generate_id(c);
  // In the mask's bit order: border pixel 0, override-redirect on, exposures reported, the default
  // colormap.
  const uint32_t values[] = {0, 1, XCB_EVENT_MASK_EXPOSURE, screen->default_colormap};
  xcb_create_window(c, pConn->Format().mDepth, mWindow, screen->root, (int16_t)x, (int16_t)y, (uint16_t)w, (uint16_t)h,
                    0, XCB_WINDOW_CLASS_INPUT_OUTPUT, pConn->Format().mVisual,
                    XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP, values);
  mBitmap.resize(w, h);
  RAS_FillRect(&mBitmap, 0, 0, w, h, kFrame.ToPixel(), 1.0f, RAS_BLIT_COPY);
  RAS_FillRect(&mBitmap, 1, 1, w - 2, h - 2, kPaper.ToPixel(), 1.0f, RAS_BLIT_COPY);
  x11text::Draw(&mBitmap, &style, text.c_str(), IRECT(kPadding, 0, w - kPadding, h));
  mPresenter.Init(pConn, mWindow, w, h, false);
  xcb_map_window(c, mWindow);
  pConn->Flush();
}

void X11Tooltip::Expose(xcb_window_t window)
{
  if (mWindow && window == mWindow) mPresenter.Present(&mBitmap, IRECT(0, 0, mBitmap.getWidth(), mBitmap.getHeight()));
}

void X11Tooltip::Hide()
{
  mPresenter.Release();
  if (mWindow && mConn && !mConn->Dead())
  {
    xcb_destroy_window(mConn->Conn(), mWindow);
    mConn->Flush();
  }
  mWindow = 0;
}
