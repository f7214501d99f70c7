#include "framework/graphics/platform/X11Presenter.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "framework/graphics/platform/X11Connection.h"

namespace
{

void MaskPlacement(uint32_t mask, int* pShift, int* pBits)
{
  int shift = 0, bits = 0;
  if (mask)
  {
    while (!(mask & 1u))
    {
      mask >>= 1;
      ++shift;
    }
    while (mask & 1u)
    {
      mask >>= 1;
      ++bits;
    }
  }
  *pShift = shift;
  *pBits = bits;
}

bool LittleEndianHost()
{
  const uint16_t probe = 1;
  uint8_t first;
  std::memcpy(&first, &probe, 1);
  return first == 1;
}

}  // namespace

X11Presenter::~X11Presenter()
{
  Release();
}

bool X11Presenter::Init(X11Connection* pConn, xcb_window_t window, int w, int h, bool useShm)
{
  Release();
  if (!pConn || pConn->Dead() || w <= 0 || h <= 0) return false;
  mConn = pConn;
  mWindow = window;
  mW = w;
  mH = h;
  const X11PixelFormat& f = pConn->Format();
  MaskPlacement(f.mRedMask, &mShift[0], &mBits[0]);
  MaskPlacement(f.mGreenMask, &mShift[1], &mBits[1]);
  MaskPlacement(f.mBlueMask, &mShift[2], &mBits[2]);
  mFast = f.mBitsPerPixel == 32 && f.mRedMask == 0xff0000u && f.mGreenMask == 0xff00u && f.mBlueMask == 0xffu &&
          !f.mMSBFirst && LittleEndianHost();

  xcb_connection_t* c = pConn->Conn();
  mGC = xcb_generate_id(c);
  const uint32_t values[] = {0};
  xcb_create_gc(c, mGC, window, XCB_GC_GRAPHICS_EXPOSURES, values);
  if (!(useShm && InitShm())) mStaging.resize((size_t)f.RowBytes(w) * (size_t)h);
  return true;
}

bool X11Presenter::InitShm()
{
  xcb_connection_t* c = mConn->Conn();
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_shm_id);
  if (!ext || !ext->present) return false;
  const int rowBytes = mConn->Format().RowBytes(mW);
  const size_t bytes = (size_t)rowBytes * (size_t)mH;
  const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id < 0) return false;
  void* addr = shmat(id, nullptr, 0);
  if (addr == (void*)-1)
  {
    shmctl(id, IPC_RMID, nullptr);
    return false;
  }
  const uint32_t seg = xcb_generate_id(c);
  std::unique_ptr<xcb_generic_error_t, X11Free> error(
      xcb_request_check(c, xcb_shm_attach_checked(c, seg, (uint32_t)id, 0)));
  // Marked for removal at once: the segment goes when both sides detach, even
  // if this process ends without cleaning up.
  shmctl(id, IPC_RMID, nullptr);
  if (error || mConn->Dead())
  {
    // A server on another machine cannot attach our memory.
    shmdt(addr);
    return false;
  }
  mShmSeg = seg;
  mShmAddr = static_cast<uint8_t*>(addr);
  mShmRowBytes = rowBytes;
  return true;
}

void X11Presenter::Release()
{
  if (mConn && !mConn->Dead())
  {
    xcb_connection_t* c = mConn->Conn();
    if (mShmSeg) xcb_shm_detach(c, mShmSeg);
    if (mGC) xcb_free_gc(c, mGC);
    // The server must be done with the segment before it is unmapped here.
    if (mShmSeg) mConn->Sync();
  }
  if (mShmAddr) shmdt(mShmAddr);
  mShmAddr = nullptr;
  mShmSeg = 0;
  mGC = 0;
  mStaging.clear();
  mStaging.shrink_to_fit();
  mConn = nullptr;
}

void X11Presenter::Convert(RAS_IBitmap* pBitmap, const IRECT& r, uint8_t* pDest, int destRowBytes) const
{
  const X11PixelFormat& f = mConn->Format();
  const int bpp = f.BytesPerPixel();
  const uint32_t unused = ~(f.mRedMask | f.mGreenMask | f.mBlueMask);
  for (int y = r.T; y < r.B; ++y)
  {
    const RAS_Pixel* src = RAS_RowPtr(pBitmap, y) + r.L;
    uint8_t* dst = pDest + (size_t)(y - r.T) * (size_t)destRowBytes;
    if (mFast)
    {
      uint32_t* out = reinterpret_cast<uint32_t*>(dst);
      // A, R, G, B in memory, read little-endian, byte-swapped: 0xAARRGGBB;
      // the top byte is padding or alpha, shown opaque.
      for (int x = 0; x < r.W(); ++x) out[x] = __builtin_bswap32(src[x]) | 0xff000000u;
      continue;
    }
    for (int x = 0; x < r.W(); ++x)
    {
      const int ch[3] = {RAS_PixelR(src[x]), RAS_PixelG(src[x]), RAS_PixelB(src[x])};
      uint32_t v = bpp == 4 ? unused : 0;
      for (int i = 0; i < 3; ++i)
      {
        const uint32_t c = mBits[i] >= 8 ? (uint32_t)ch[i] << (mBits[i] - 8) : (uint32_t)ch[i] >> (8 - mBits[i]);
        v |= c << mShift[i];
      }
      uint8_t* p = dst + x * bpp;
      for (int b = 0; b < bpp; ++b)
      {
        const int shift = f.mMSBFirst ? 8 * (bpp - 1 - b) : 8 * b;
        p[b] = (uint8_t)(v >> shift);
      }
    }
  }
}

bool X11Presenter::Present(RAS_IBitmap* pBitmap, IRECT r)
{
  if (!mConn || mConn->Dead() || !pBitmap || !pBitmap->getBits()) return false;
  const IRECT bounds(0, 0, std::min(mW, pBitmap->getWidth()), std::min(mH, pBitmap->getHeight()));
  r = r.Intersect(&bounds);
  if (r.Empty() || r.W() <= 0 || r.H() <= 0) return false;
  xcb_connection_t* c = mConn->Conn();
  const X11PixelFormat& f = mConn->Format();

  if (mShmSeg)
  {
    // In place in a window-sized image; the server reads the region from it.
    Convert(pBitmap, r, mShmAddr + (size_t)r.T * (size_t)mShmRowBytes + (size_t)r.L * (size_t)f.BytesPerPixel(),
            mShmRowBytes);
    xcb_shm_put_image(c, mWindow, mGC, (uint16_t)mW, (uint16_t)mH, (uint16_t)r.L, (uint16_t)r.T, (uint16_t)r.W(),
                      (uint16_t)r.H(), (int16_t)r.L, (int16_t)r.T, f.mDepth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, mShmSeg, 0);
    // The next frame writes the same memory: wait until this one was read.
    return mConn->Sync();
  }

  // A packed image of the region, sent in bands that fit one request.
  const int rowBytes = f.RowBytes(r.W());
  Convert(pBitmap, r, mStaging.data(), rowBytes);
  const uint32_t maxBytes = mConn->MaxRequestBytes();
  const uint32_t header = 32;
  int rowsPerRequest = maxBytes > header ? (int)((maxBytes - header) / (uint32_t)rowBytes) : 0;
  if (rowsPerRequest <= 0) return false;
  for (int y = 0; y < r.H(); y += rowsPerRequest)
  {
    const int rows = std::min(rowsPerRequest, r.H() - y);
    xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, mWindow, mGC, (uint16_t)r.W(), (uint16_t)rows, (int16_t)r.L,
                  (int16_t)(r.T + y), 0, f.mDepth, (uint32_t)(rows * rowBytes),
                  mStaging.data() + (size_t)y * (size_t)rowBytes);
  }
  // Until the server has the picture: a redraw never queues behind another,
  // and whoever counts the presentations sees them on the screen.
  return mConn->Sync();
}
