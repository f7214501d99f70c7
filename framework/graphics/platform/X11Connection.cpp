/*
 * Wraps one XCB connection. Open connects, picks the display's screen, derives the pixel format of
 * the root visual and loads the keyboard mapping, and it fails when that visual cannot be drawn.
 * After that, atoms and keysyms come from caches filled from the server. Events come through
 * PollEvent, which first replays a put-back queue, so events read early keep their order. Close
 * empties the caches, since they belong to the connection.
 */
#include "framework/graphics/platform/X11Connection.h"

#include <cstring>

namespace
{

constexpr uint32_t kKeysymNumLock = 0xff7f;

bool IsKeypadKeysym(uint32_t ks)
{
  return ks >= 0xff80 && ks <= 0xffbd;
}

bool IsLowerLatin(uint32_t ks)
{
  return (ks >= 'a' && ks <= 'z') || (ks >= 0xe0 && ks <= 0xfe && ks != 0xf7);
}

uint32_t UpperLatin(uint32_t ks)
{
  return IsLowerLatin(ks) ? ks - 0x20 : ks;
}

}  // namespace

// Each row is rounded up to the scanline pad, or to 32 bits when no pad is known: 3 pixels at 16
// bits are 48 bits, padded to 64, so 8 bytes.
int X11PixelFormat::RowBytes(int w) const
{
  const int bits = w * mBitsPerPixel;
  const int pad = mScanlinePad > 0 ? mScanlinePad : 32;
  return (bits + pad - 1) / pad * pad / 8;
}

X11Connection::~X11Connection()
{
  Close();
}

bool X11Connection::Open(const char* displayName)
{
  Close();
  int screenNumber = 0;
  mConn = xcb_connect(displayName, &screenNumber);
  // A failed connect shows as an error state on the returned connection, so a null result and that
  // state both count as failure.
  if (!mConn || xcb_connection_has_error(mConn))
  {
    Close();
    return false;
  }
  const xcb_setup_t* setup = xcb_get_setup(mConn);
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
  for (int i = 0; it.rem && i < screenNumber; ++i) xcb_screen_next(&it);
  if (!it.rem)
  {
    Close();
    return false;
  }
  mScreen = it.data;

  // The root window's visual: every window we make uses it, whatever the
  // host's windows use.
  mFormat = X11PixelFormat();
  mFormat.mDepth = mScreen->root_depth;
  mFormat.mVisual = mScreen->root_visual;
  mFormat.mMSBFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
  for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
    if (f.data->depth == mFormat.mDepth)
    {
      mFormat.mBitsPerPixel = f.data->bits_per_pixel;
      mFormat.mScanlinePad = f.data->scanline_pad;
    }
  // The masks are filled only for a TrueColor or DirectColor root visual. Any other visual leaves
  // them zero, and Drawable then fails the open.
  for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(mScreen); d.rem; xcb_depth_next(&d))
    for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
      if (v.data->visual_id == mFormat.mVisual &&
          (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR || v.data->_class == XCB_VISUAL_CLASS_DIRECT_COLOR))
      {
        mFormat.mRedMask = v.data->red_mask;
        mFormat.mGreenMask = v.data->green_mask;
        mFormat.mBlueMask = v.data->blue_mask;
      }
  if (!mFormat.Drawable())
  {
    Close();
    return false;
  }
  // Asks for big requests once, so a whole editor goes in one image request.
  xcb_prefetch_maximum_request_length(mConn);
  LoadKeyboard();
  return !Dead();
}

void X11Connection::Close()
{
  mPutBack.clear();
  mAtoms.clear();
  mKeysyms.clear();
  mKeysymsPerKeycode = 0;
  if (mConn) xcb_disconnect(mConn);
  mConn = nullptr;
  mScreen = nullptr;
}

int X11Connection::Fd() const
{
  return mConn ? xcb_get_file_descriptor(mConn) : -1;
}

bool X11Connection::Dead() const
{
  return !mConn || xcb_connection_has_error(mConn) != 0;
}

uint32_t X11Connection::MaxRequestBytes() const
{
  if (Dead()) return 0;
  // The server gives its limit in 4-byte units, so 65535 units are 262140 bytes.
  return xcb_get_maximum_request_length(mConn) * 4u;
}

xcb_atom_t X11Connection::Atom(const char* name)
{
  // The cache is searched linearly. A failed lookup is not cached, so the server is asked again
  // next time.
  if (Dead() || !name) return 0;
  for (const auto& a : mAtoms)
    if (a.first == name) return a.second;
  std::unique_ptr<xcb_intern_atom_reply_t, X11Free> reply(
      xcb_intern_atom_reply(mConn, xcb_intern_atom(mConn, 0, (uint16_t)std::strlen(name), name), nullptr));
  if (!reply) return 0;
  mAtoms.emplace_back(name, reply->atom);
  return reply->atom;
}

void X11Connection::LoadKeyboard()
{
  const xcb_setup_t* setup = xcb_get_setup(mConn);
  mMinKeycode = setup->min_keycode;
  const int count = setup->max_keycode - setup->min_keycode + 1;
  std::unique_ptr<xcb_get_keyboard_mapping_reply_t, X11Free> map(xcb_get_keyboard_mapping_reply(
      mConn, xcb_get_keyboard_mapping(mConn, setup->min_keycode, (uint8_t)count), nullptr));
  if (!map) return;
  mKeysymsPerKeycode = map->keysyms_per_keycode;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
  const int n = xcb_get_keyboard_mapping_keysyms_length(map.get());
  mKeysyms.assign(syms, syms + n);

  // Which modifier bit Num Lock is on (the keypad's digits depend on it).
  mNumLockMask = 0;
  std::unique_ptr<xcb_get_modifier_mapping_reply_t, X11Free> mods(
      xcb_get_modifier_mapping_reply(mConn, xcb_get_modifier_mapping(mConn), nullptr));
  if (!mods || mKeysymsPerKeycode <= 0) return;
  const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mods.get());
  const int perMod = mods->keycodes_per_modifier;
  // There are eight modifiers, each with keycodes_per_modifier slots, and a zero slot is unused. A
  // Num Lock key under modifier 4 gives the mask 0x10. KeysymFor is called with state 0 here,
  // which reads only column 0, so it needs no mask yet.
  for (int mod = 0; mod < 8; ++mod)
    for (int k = 0; k < perMod; ++k)
    {
      const xcb_keycode_t code = codes[mod * perMod + k];
      if (code && KeysymFor(code, 0) == kKeysymNumLock) mNumLockMask = (uint16_t)(1u << mod);
    }
}

// Column 0 holds the plain keysym and column 1 the shifted one. An empty column 1 is made from
// column 0 by UpperLatin, so a key with only 'a' gives 'A' when shifted.
uint32_t X11Connection::KeysymFor(xcb_keycode_t keycode, uint16_t state) const
{
  if (mKeysymsPerKeycode <= 0 || keycode < mMinKeycode) return 0;
  const size_t base = (size_t)(keycode - mMinKeycode) * (size_t)mKeysymsPerKeycode;
  if (base >= mKeysyms.size()) return 0;
  uint32_t lower = mKeysyms[base];
  uint32_t upper = mKeysymsPerKeycode > 1 ? mKeysyms[base + 1] : 0;
  if (upper == 0) upper = UpperLatin(lower);
  const bool shift = (state & XCB_MOD_MASK_SHIFT) != 0;
  const bool lock = (state & XCB_MOD_MASK_LOCK) != 0;
  // With Num Lock on, a keypad key gives its shifted keysym, and Shift reverses that.
  if (mNumLockMask && (state & mNumLockMask) && IsKeypadKeysym(upper)) return shift ? lower : upper;
  // Shift and Caps Lock cancel each other, and Caps Lock counts only on lowercase letters. Caps
  // Lock on 'a' gives 'A', Shift with Caps Lock gives 'a', and Caps Lock on a digit key gives the
  // digit.
  if (shift != (lock && IsLowerLatin(lower))) return upper;
  return lower;
}

X11Event X11Connection::PollEvent()
{
  if (!mPutBack.empty())
  {
    X11Event e = std::move(mPutBack.front());
    mPutBack.pop_front();
    return e;
  }
  if (Dead()) return X11Event();
  return X11Event(xcb_poll_for_event(mConn));
}

bool X11Connection::EventQueued()
{
  if (!mPutBack.empty()) return true;
  if (Dead()) return false;
  // xcb_poll_for_queued_event does not read the socket. A peeked event can only be taken, so it
  // goes to the put-back queue, which is empty at this point, and PollEvent returns it next.
  X11Event e(xcb_poll_for_queued_event(mConn));
  if (!e) return false;
  mPutBack.push_back(std::move(e));
  return true;
}

void X11Connection::PutBack(X11Event event)
{
  if (event) mPutBack.push_back(std::move(event));
}

void X11Connection::Flush()
{
  if (!Dead()) xcb_flush(mConn);
}

bool X11Connection::Sync()
{
  if (Dead()) return false;
  // Replies come in request order, so a reply to GetInputFocus means every earlier request was
  // handled. Events read meanwhile stay queued.
  std::unique_ptr<xcb_get_input_focus_reply_t, X11Free> reply(
      xcb_get_input_focus_reply(mConn, xcb_get_input_focus(mConn), nullptr));
  return reply != nullptr;
}
