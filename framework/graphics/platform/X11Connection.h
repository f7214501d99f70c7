#pragma once
// One editor's own connection to the X server, through XCB.
//
// Why XCB and not Xlib: a plug-in shares its process with the host, and Xlib's
// error handling is process-wide. A protocol error (a window the host already
// destroyed, say) goes to the one handler of the process, whose default ends
// the process; a broken connection goes to an I/O error handler that may not
// return. XCB has neither: errors arrive as events of the connection that
// caused them, and a broken connection only marks that connection as failed.
// So an editor can never end its host, whatever happens to the server.
//
// A connection is used by one thread at a time: the thread that opens it,
// then the editor's own thread (the thread's start and its join hand it over).

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

// Frees what XCB hands out (events, replies, errors).
struct X11Free
{
  void operator()(void* p) const { std::free(p); }
};
typedef std::unique_ptr<xcb_generic_event_t, X11Free> X11Event;

// How the server wants the pixels of the windows we make.
struct X11PixelFormat
{
  uint8_t mDepth = 0;
  uint8_t mBitsPerPixel = 0;  // 16 or 32 are drawn; anything else is not
  bool mMSBFirst = false;     // byte order of the server's images
  uint32_t mRedMask = 0, mGreenMask = 0, mBlueMask = 0;
  xcb_visualid_t mVisual = 0;
  int mScanlinePad = 32;  // bits

  bool Drawable() const { return (mBitsPerPixel == 16 || mBitsPerPixel == 32) && mRedMask && mGreenMask && mBlueMask; }
  int BytesPerPixel() const { return mBitsPerPixel / 8; }
  // Bytes from one row of an image w pixels wide to the next.
  int RowBytes(int w) const;
};

class X11Connection
{
public:
  X11Connection() = default;
  ~X11Connection();
  X11Connection(const X11Connection&) = delete;
  X11Connection& operator=(const X11Connection&) = delete;

  // Connects to the display named (null: $DISPLAY). False when no server
  // answers or its screen cannot be drawn on.
  bool Open(const char* displayName = nullptr);
  // Drops the connection (and every window it made goes with it).
  void Close();

  xcb_connection_t* Conn() const { return mConn; }
  xcb_screen_t* Screen() const { return mScreen; }
  const X11PixelFormat& Format() const { return mFormat; }
  // The descriptor to wait on for events.
  int Fd() const;
  // True once the connection broke (the server went away) or was never made.
  bool Dead() const;
  // Largest request the server takes, in bytes.
  uint32_t MaxRequestBytes() const;

  // An atom by name (asks the server once; 0 when it cannot).
  xcb_atom_t Atom(const char* name);

  // The keysym of a key in the state of the event (Shift, Caps Lock and the
  // keypad's Num Lock applied); 0 when the key has none.
  uint32_t KeysymFor(xcb_keycode_t keycode, uint16_t state) const;

  // The next event (those put back first), or null when none is waiting.
  X11Event PollEvent();
  // Whether an event is waiting without reading the socket (events can be
  // read while waiting for a reply: check before sleeping on Fd()).
  bool EventQueued();
  // Keeps an event for PollEvent (in order), e.g. one read while waiting for
  // another.
  void PutBack(X11Event event);
  // Sends what is buffered.
  void Flush();
  // Waits until the server has handled every request sent so far; false when
  // the connection broke.
  bool Sync();

private:
  void LoadKeyboard();

  xcb_connection_t* mConn = nullptr;
  xcb_screen_t* mScreen = nullptr;
  X11PixelFormat mFormat;
  std::deque<X11Event> mPutBack;
  std::vector<std::pair<std::string, xcb_atom_t>> mAtoms;
  xcb_keycode_t mMinKeycode = 0;
  int mKeysymsPerKeycode = 0;
  std::vector<uint32_t> mKeysyms;
  uint16_t mNumLockMask = 0;
};
