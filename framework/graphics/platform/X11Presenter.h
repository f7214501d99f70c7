#pragma once
// Puts regions of a raster bitmap into an X window: the pixels converted to
// the server's format in a staging image, then sent with a PutImage request
// or, when the server shares memory with us (MIT-SHM on a local server), with
// ShmPutImage from a shared segment, which saves copying the pixels through
// the socket.

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

#include "framework/graphics/IGraphicsTypes.h"
#include "framework/raster/RAS_Bitmap.h"

class X11Connection;

class X11Presenter
{
public:
  X11Presenter() = default;
  ~X11Presenter();
  X11Presenter(const X11Presenter&) = delete;
  X11Presenter& operator=(const X11Presenter&) = delete;

  // For a window of w x h pixels. useShm: try shared memory first.
  bool Init(X11Connection* pConn, xcb_window_t window, int w, int h, bool useShm);
  // Frees the server's and our resources (only the server's when the
  // connection still works).
  void Release();
  // The region r of the bitmap (clipped to both) to the same place in the
  // window. False when nothing could be sent.
  bool Present(RAS_IBitmap* pBitmap, IRECT r);
  bool UsesShm() const { return mShmSeg != 0; }

private:
  bool InitShm();
  void Convert(RAS_IBitmap* pBitmap, const IRECT& r, uint8_t* pDest, int destRowBytes) const;

  X11Connection* mConn = nullptr;
  xcb_window_t mWindow = 0;
  xcb_gcontext_t mGC = 0;
  int mW = 0, mH = 0;
  std::vector<uint8_t> mStaging;  // without shared memory
  uint32_t mShmSeg = 0;
  uint8_t* mShmAddr = nullptr;
  int mShmRowBytes = 0;
  // Channel placement for the general conversion.
  int mShift[3] = {0, 0, 0}, mBits[3] = {0, 0, 0};
  bool mFast = false;  // 32-bit 0x00RRGGBB in the machine's byte order
};
