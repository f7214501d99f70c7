// Runs a program of drawing calls read from the input (an operation byte,
// then its arguments as raw ints and doubles, NaN and infinities included)
// against a bitmap with guard margins, and traps when anything was written
// outside the picture.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "framework/raster/RAS_Blit.h"
#include "framework/raster/RAS_Draw.h"
#include "framework/raster/RAS_Font.h"
#include "tests/raster/RasterTestUtil.h"

namespace
{

class Reader
{
public:
  Reader(const uint8_t* d, size_t n) : mData(d), mSize(n) {}
  bool more() const { return mPos < mSize; }
  uint8_t byte() { return mPos < mSize ? mData[mPos++] : 0; }
  int i32()
  {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v = v << 8 | byte();
    // Mostly small numbers near the bitmap, sometimes anything at all.
    return (v & 0x80000000u) ? (int)v : (int)(v % 97) - 30;
  }
  double f64()
  {
    if ((byte() & 3) != 0) return i32() + byte() / 256.0;
    uint64_t v = 0;
    for (int k = 0; k < 8; ++k) v = v << 8 | byte();
    double d;
    std::memcpy(&d, &v, 8);
    return d;
  }
  float alpha() { return (byte() % 5) * 0.3f; }
  int mode()
  {
    static const int modes[] = {0, 1, 2, 3, 0x10000, 0x10001, 0x10002, 0xF0 | 7, 0x100, 0x10100, 0x101};
    return modes[byte() % (sizeof(modes) / sizeof(modes[0]))];
  }

private:
  const uint8_t* mData;
  size_t mSize;
  size_t mPos = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  Reader in(data, size);
  rastertest::GuardedBitmap dst(37, 23);
  RAS_MemBitmap src(9, 7);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) RAS_RowPtr(&src, y)[x] = RAS_MakePixel(x * 28, y * 36, 200, x ^ y);
  // Made once; released at exit like the editor's font cache, which also
  // lets fontconfig's configuration go.
  static std::unique_ptr<RAS_Font> font(RAS_Font::Create("Monaco", 12, 400, false, 0));

  for (int ops = 0; in.more() && ops < 64; ++ops)
  {
    const RAS_Pixel c = RAS_MakePixel(in.byte(), in.byte(), 90, 200);
    const bool aa = in.byte() & 1;
    switch (in.byte() % 14)
    {
      case 0:
        RAS_PutPixel(&dst, in.i32(), in.i32(), c, in.alpha(), in.mode());
        break;
      case 1:
        RAS_FillRect(&dst, in.i32(), in.i32(), in.i32(), in.i32(), c, in.alpha(), in.mode());
        break;
      case 2:
        RAS_ClearChannel(&dst, in.i32(), in.i32(), in.i32(), in.i32(), in.byte(), in.byte());
        break;
      case 3:
        RAS_Line(&dst, in.f64(), in.f64(), in.f64(), in.f64(), c, in.alpha(), in.mode(), aa);
        break;
      case 4:
        RAS_Arc(&dst, in.f64(), in.f64(), in.f64(), in.f64(), in.f64(), c, in.alpha(), in.mode(), aa);
        break;
      case 5:
        RAS_Circle(&dst, in.f64(), in.f64(), in.f64(), c, in.alpha(), in.mode(), aa);
        break;
      case 6:
        RAS_FillCircle(&dst, in.f64(), in.f64(), in.f64(), c, in.alpha(), in.mode(), aa);
        break;
      case 7:
        RAS_RoundRect(&dst, in.i32(), in.i32(), in.i32(), in.i32(), in.i32(), c, in.alpha(), in.mode(), aa);
        break;
      case 8:
        RAS_FillTriangle(&dst, in.i32(), in.i32(), in.i32(), in.i32(), in.i32(), in.i32(), c, in.alpha(), in.mode());
        break;
      case 9:
      {
        int xs[6], ys[6];
        const int n = in.byte() % 7;
        for (int i = 0; i < n; ++i)
        {
          xs[i] = in.i32();
          ys[i] = in.i32();
        }
        RAS_FillConvexPolygon(&dst, xs, ys, n, c, in.alpha(), in.mode());
        break;
      }
      case 10:
        RAS_Blit(&dst, &src, in.i32(), in.i32(), in.i32(), in.i32(), in.i32(), in.i32(), in.alpha(), in.mode());
        break;
      case 11:
        RAS_BlitScaled(&dst, &src, in.i32(), in.i32(), in.i32(), in.i32(), in.i32(), in.i32(), in.i32(), in.i32(),
                       in.alpha(), in.mode());
        break;
      case 12:
        RAS_RotateBlit(&dst, &src, in.i32(), in.i32(), in.i32(), in.i32(), in.f64(), aa, in.alpha(), in.mode(),
                       in.f64(), in.f64());
        break;
      case 13:
        if (font)
        {
          RECT r = {in.i32(), in.i32(), in.i32(), in.i32()};
          const char text[] = "Gate \xC3\xA9\xFF\n16";
          font->DrawText(&dst, text, in.byte() % sizeof(text), &r, in.byte() | (in.byte() << 8));
        }
        break;
    }
  }
  // A stray write stays in the margins, so one look at the end finds it.
  if (!dst.intact()) __builtin_trap();
  return 0;
}
