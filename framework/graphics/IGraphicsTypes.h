#pragma once
// The editor's value types: rectangles in editor pixels, colours and their
// packing into the raster library's pixel word, text styles, bitmaps named in
// the bitmap cache, blends, mouse modifiers and key numbers.

#include <cstring>

#include "framework/raster/RAS_Types.h"

class RAS_IBitmap;
class RAS_Font;
struct IBitmap;

// A pixel coordinate from a computed value: truncated toward zero, held to
// +-1e9 (far outside any surface, so it still draws nothing) and 0 for a value
// that is no number, so no conversion can overflow.
inline int TruncToInt(double v)
{
  if (!(v == v)) return 0;
  if (v > 1e9) return 1000000000;
  if (v < -1e9) return -1000000000;
  return (int)v;
}

// A rectangle in editor pixels, origin at the top-left, y growing downwards;
// R and B are exclusive. All four zero is "empty" (a zero-area rectangle
// elsewhere is not).
struct IRECT
{
  int L = 0, T = 0, R = 0, B = 0;

  IRECT() = default;
  IRECT(int l, int t, int r, int b) : L(l), T(t), R(r), B(b) {}
  // (x, y) and the size of one frame: the full width, the height divided by the
  // frame count, whatever the frame layout.
  IRECT(int x, int y, const IBitmap* pBitmap);

  bool Empty() const { return L == 0 && T == 0 && R == 0 && B == 0; }
  void Clear() { L = T = R = B = 0; }
  bool operator==(const IRECT& o) const { return L == o.L && T == o.T && R == o.R && B == o.B; }
  bool operator!=(const IRECT& o) const { return !(*this == o); }

  int W() const { return R - L; }
  int H() const { return B - T; }
  float MW() const { return 0.5f * (float)(L + R); }
  float MH() const { return 0.5f * (float)(T + B); }

  bool Contains(int x, int y) const { return !Empty() && x >= L && x < R && y >= T && y < B; }
  // The right and bottom comparisons are inclusive: a rectangle whose right or
  // bottom edge only touches the other one intersects it (not the reverse).
  bool Intersects(const IRECT* pR) const
  {
    if (Empty() || !pR || pR->Empty()) return false;
    return L < pR->R && R >= pR->L && T < pR->B && B >= pR->T;
  }
  IRECT Union(const IRECT* pR) const
  {
    if (Empty()) return pR ? *pR : IRECT();
    if (!pR || pR->Empty()) return *this;
    return IRECT(L < pR->L ? L : pR->L, T < pR->T ? T : pR->T, R > pR->R ? R : pR->R, B > pR->B ? B : pR->B);
  }
  // The overlap that bitmap drawing clips to: empty when either is empty or they
  // do not overlap (touching right and bottom edges count as overlapping, giving
  // a zero-width result that draws nothing).
  IRECT Intersect(const IRECT* pR) const
  {
    if (Empty() || !pR || pR->Empty()) return IRECT();
    if (!(R >= pR->L && L < pR->R && B >= pR->T && T < pR->B)) return IRECT();
    return IRECT(L > pR->L ? L : pR->L, T > pR->T ? T : pR->T, R < pR->R ? R : pR->R, B < pR->B ? B : pR->B);
  }
};

// A colour, components 0-255 in the order A, R, G, B (A = 255 is opaque).
struct IColor
{
  int A = 255, R = 0, G = 0, B = 0;

  constexpr IColor() = default;
  constexpr IColor(int a, int r, int g, int b) : A(a), R(r), G(g), B(b) {}
  bool operator==(const IColor& o) const { return A == o.A && R == o.R && G == o.G && B == o.B; }
  bool operator!=(const IColor& o) const { return !(*this == o); }

  // The raster pixel word A | R << 8 | G << 16 | B << 24, each component masked
  // to 8 bits (in memory the bytes A, R, G, B).
  RAS_Pixel ToPixel() const { return RAS_MakePixel(A, R, G, B); }
  static IColor FromPixel(RAS_Pixel p) { return IColor(RAS_PixelA(p), RAS_PixelR(p), RAS_PixelG(p), RAS_PixelB(p)); }
};

constexpr IColor COLOR_TRANSPARENT(0, 0, 0, 0);
constexpr IColor COLOR_BLACK(255, 0, 0, 0);
constexpr IColor COLOR_GRAY(255, 127, 127, 127);
constexpr IColor COLOR_WHITE(255, 255, 255, 255);
constexpr IColor COLOR_RED(255, 255, 0, 0);
constexpr IColor COLOR_GREEN(255, 0, 255, 0);
constexpr IColor COLOR_BLUE(255, 0, 0, 255);
constexpr IColor COLOR_YELLOW(255, 255, 255, 0);
constexpr IColor COLOR_ORANGE(255, 255, 127, 0);

constexpr IColor DEFAULT_TEXT_COLOR = COLOR_BLACK;
constexpr IColor DEFAULT_TEXT_ENTRY_BGCOLOR = COLOR_WHITE;
constexpr IColor DEFAULT_TEXT_ENTRY_FGCOLOR = COLOR_BLACK;

constexpr int kMaxFontNameLen = 32;  // IText's face name, terminator included

// The text style of a control (and of its typed-value field).
struct IText
{
  enum EStyle : int
  {
    kStyleNormal = 0,
    kStyleBold = 1,
    kStyleItalic = 2
  };
  enum EAlign : int
  {
    kAlignNear = 0,
    kAlignCenter = 1,
    kAlignFar = 2
  };
  enum EQuality : int
  {
    kQualityDefault = 0,
    kQualityNonAntiAliased = 1,
    kQualityAntiAliased = 2,
    kQualityClearType = 3
  };

  char mFont[kMaxFontNameLen];
  int mSize;
  IColor mColor;
  IColor mTextEntryBGColor;
  IColor mTextEntryFGColor;
  EStyle mStyle;
  EAlign mAlign;
  int mOrientation;  // degrees
  EQuality mQuality;
  // Filled on first use from the process-wide font cache, which owns it.
  RAS_Font* mCached = nullptr;

  explicit IText(int size = 10, const IColor* pColor = nullptr, const char* font = nullptr, EStyle style = kStyleNormal,
                 EAlign align = kAlignCenter, int orientation = 0, EQuality quality = kQualityDefault,
                 const IColor* pTEBGColor = nullptr, const IColor* pTEFGColor = nullptr)
      : mSize(size),
        mColor(pColor ? *pColor : DEFAULT_TEXT_COLOR),
        mTextEntryBGColor(pTEBGColor ? *pTEBGColor : DEFAULT_TEXT_ENTRY_BGCOLOR),
        mTextEntryFGColor(pTEFGColor ? *pTEFGColor : DEFAULT_TEXT_ENTRY_FGCOLOR),
        mStyle(style),
        mAlign(align),
        mOrientation(orientation),
        mQuality(quality)
  {
    SetFont(font ? font : "Monaco");
  }
  explicit IText(const IColor* pColor) : IText(10, pColor) {}

  // A bounded copy; the cached font belongs to the previous face, so it goes.
  void SetFont(const char* font)
  {
    const char* f = font ? font : "";
    size_t n = 0;
    while (n < kMaxFontNameLen - 1 && f[n]) ++n;
    std::memcpy(mFont, f, n);
    mFont[n] = '\0';
    mCached = nullptr;
  }
};

// A bitmap held in the bitmap cache (the raster bitmap is not owned): full
// width and height, the number of frames and their layout.
struct IBitmap
{
  RAS_IBitmap* mData = nullptr;
  int W = 0, H = 0, N = 1;
  bool mFramesAreHorizontal = false;

  IBitmap() = default;
  IBitmap(RAS_IBitmap* pData, int w, int h, int n = 1, bool framesAreHorizontal = false)
      : mData(pData), W(w), H(h), N(n), mFramesAreHorizontal(framesAreHorizontal)
  {
  }
  int Frames() const { return N < 1 ? 1 : N; }
  int FrameWidth() const { return mFramesAreHorizontal ? W / Frames() : W; }
  int FrameHeight() const { return mFramesAreHorizontal ? H : H / Frames(); }
};

inline IRECT::IRECT(int x, int y, const IBitmap* pBitmap) : L(x), T(y), R(x), B(y)
{
  if (!pBitmap) return;
  R = x + pBitmap->W;
  B = y + pBitmap->H / pBitmap->Frames();
}

// How a drawing operation combines with the surface. A null blend pointer means
// method none with weight 1. The method is an int: any value other than the
// four draws as method none.
struct IChannelBlend
{
  enum EBlendMethod : int
  {
    kBlendNone = 0,
    kBlendClobber = 1,
    kBlendAdd = 2,
    kBlendColorDodge = 3
  };
  EBlendMethod mMethod;
  float mWeight;  // overall opacity, 0-1

  IChannelBlend(EBlendMethod method = kBlendNone, float weight = 1.0f) : mMethod(method), mWeight(weight) {}
};

// Raster blit mode for a blend (a null blend or an unknown method: copy
// honouring the source's alpha).
int BlendModeFromIBlend(const IChannelBlend* pBlend);
// The blend's weight, 1 for a null blend.
float BlendWeight(const IChannelBlend* pBlend);

// Mouse buttons and modifier keys of one event.
struct IMouseMod
{
  bool L = false, R = false, S = false, C = false, A = false;

  IMouseMod() = default;
  IMouseMod(bool l, bool r, bool s = false, bool c = false, bool a = false) : L(l), R(r), S(s), C(c), A(a) {}
};

enum EMouseButton
{
  kMouseButtonLeft = 0,
  kMouseButtonRight = 1
};

// The modifier word of a platform event. On Linux the Control key also stands
// for the Mac's Command key: a Control+left click counts as a right click, and
// Control still reads as Control (fine adjustment on knobs and faders).
inline IMouseMod MakeMouseMod(EMouseButton button, bool shift, bool control, bool alt)
{
  if (button == kMouseButtonLeft) return IMouseMod(true, control, shift, control, alt);
  return IMouseMod(false, true, shift, control, alt);
}

// Key numbers passed to OnKeyDown. No other key reaches the editor.
enum EIKey
{
  kIKeyNone = -1,
  kIKeySpace = 0,
  kIKeyUp = 1,
  kIKeyDown = 2,
  kIKeyLeft = 3,
  kIKeyRight = 4,
  kIKeyDigit0 = 5,  // 5-14: the digits 0-9
  kIKeyA = 15       // 15-40: the letters a-z, either case
};

// The key number of a typed character, kIKeyNone for any other character.
inline int IKeyFromChar(int c)
{
  if (c == ' ') return kIKeySpace;
  if (c >= '0' && c <= '9') return kIKeyDigit0 + (c - '0');
  if (c >= 'a' && c <= 'z') return kIKeyA + (c - 'a');
  if (c >= 'A' && c <= 'Z') return kIKeyA + (c - 'A');
  return kIKeyNone;
}

enum EDirection
{
  kVertical = 0,
  kHorizontal = 1
};

enum EFileAction
{
  kFileOpen = 0,
  kFileSave = 1
};
