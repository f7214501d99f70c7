/*
 * Each combine rule works on the four bytes of one pixel with an integer weight of 0-256.
 * Templates wrap a rule in a row loop or a coverage loop, and SelectCombiner stores the chosen
 * pair of function pointers, with the weight or channel bytes, in a Combiner. Callers fill the
 * Combiner once, then call its row or coverage pointer for each row, passing the Combiner back so
 * the loop can read ia and the channel bytes.
 */
#include "framework/raster/RAS_Combine.h"

#include <cstring>

namespace ras_detail
{
namespace
{

typedef uint8_t u8;

inline int clamp255(int v)
{
  return v < 0 ? 0 : (v > 255 ? 255 : v);
}
inline int min255(int v)
{
  return v > 255 ? 255 : v;
}
inline int dodge(int d, int k)
{
  // Divides the destination by k / 256: d 100 with k 128 gives 200. A k below 2 multiplies by 256,
  // and the result is clamped to 255.
  const int t = k >= 2 ? d * 256 / k : d * 256;
  return min255(t);
}

// The rules work on bytes 0-3 = a, r, g, b; "/ 256" truncates toward zero,
// which matters for the negative differences of the copy rules.
inline void opClobber(u8* d, const u8* s, int)
{
  std::memcpy(d, s, 4);
}
inline void opCopy(u8* d, const u8* s, int ia)
{
  // Moves from s toward d by (256 - ia) / 256: s 200, d 100 and ia 128 give 200 + (-100 * 128) /
  // 256 = 150, and ia 256 gives s.
  for (int c = 0; c < 4; ++c) d[c] = (u8)(s[c] + (d[c] - s[c]) * (256 - ia) / 256);
}
inline void opAdd(u8* d, const u8* s, int ia)
{
  for (int c = 0; c < 4; ++c) d[c] = (u8)clamp255(d[c] + s[c] * ia / 256);
}
inline void opDodge(u8* d, const u8* s, int ia)
{
  // The inverted, weighted source is the divisor: source 0 leaves d alone, and source 255 at full
  // weight drives any non-zero channel to 255.
  for (int c = 0; c < 4; ++c) d[c] = (u8)dodge(d[c], 256 - s[c] * ia / 256);
}
inline void opCopySA(u8* d, const u8* s, int ia)
{
  if (s[0] == 0) return;
  // Source alpha plus one, times the weight: alpha 255 at ia 256 gives 256, so an opaque source
  // replaces the colour.
  const int sa = (s[0] + 1) * ia / 256;
  for (int c = 1; c < 4; ++c) d[c] = (u8)(s[c] + (d[c] - s[c]) * (256 - sa) / 256);
  d[0] = (u8)min255(d[0] + sa);
}
inline void opCopySAFull(u8* d, const u8* s, int)
{
  const int sa = s[0];
  if (sa == 0) return;
  if (sa == 255)
  {
    d[0] = 255;
    d[1] = s[1];
    d[2] = s[2];
    d[3] = s[3];
    return;
  }
  // At full weight, the factor 255 - sa equals the 256 - (sa + 1) of opCopySA; alpha 255 takes the
  // straight copy above.
  for (int c = 1; c < 4; ++c) d[c] = (u8)(s[c] + (d[c] - s[c]) * (255 - sa) / 256);
  d[0] = (u8)min255(d[0] + sa);
}
inline void opAddSA(u8* d, const u8* s, int ia)
{
  if (s[0] == 0) return;
  const int sa = (s[0] + 1) * ia / 256;
  for (int c = 1; c < 4; ++c) d[c] = (u8)clamp255(d[c] + s[c] * sa / 256);
  d[0] = (u8)clamp255(d[0] + sa * s[0] / 256);
}
inline void opDodgeSA(u8* d, const u8* s, int ia)
{
  const int sa = (s[0] + 1) * ia / 256;
  for (int c = 1; c < 4; ++c) d[c] = (u8)dodge(d[c], 256 - s[c] * sa / 256);
  d[0] = (u8)dodge(d[0], 256 - sa * s[0] / 256);
}

typedef void (*PixelOp)(u8*, const u8*, int);

template <PixelOp Op>
void rowOp(RAS_Pixel* d, const RAS_Pixel* s, int n, const Combiner& c)
{
  const int ia = c.ia;
  for (int i = 0; i < n; ++i) Op((u8*)(d + i), (const u8*)(s + i), ia);
}

// Under partial coverage the weight drops below 256, so the full-weight rule
// (where the mode has one) gives way to the weighted rule.
template <PixelOp Op, PixelOp FullOp>
void coverageOp(RAS_Pixel* d, const RAS_Pixel* s, const uint16_t* w, int n, const Combiner& c)
{
  const int ia = c.ia;
  for (int i = 0; i < n; ++i)
  {
    if (w[i] == 0) continue;
    // Coverage scales the weight: ia 256 with w 128 gives 128, and w of 256 or more uses ia
    // unchanged.
    const int e = w[i] >= 256 ? ia : ia * w[i] / 256;
    if (e == 256)
      FullOp((u8*)(d + i), (const u8*)(s + i), 256);
    else if (e > 0)
      Op((u8*)(d + i), (const u8*)(s + i), e);
  }
}

void rowMemcpy(RAS_Pixel* d, const RAS_Pixel* s, int n, const Combiner&)
{
  // memmove copes with source and destination rows that overlap.
  std::memmove(d, s, (size_t)n * 4);
}

void rowHalf(RAS_Pixel* d, const RAS_Pixel* s, int n, const Combiner&)
{
  // Halves each byte. Shifting the whole word moves a bit of the next byte into bit 7, which the
  // mask clears; 255 and 255 give 254.
  for (int i = 0; i < n; ++i) d[i] = ((d[i] >> 1) & 0x7F7F7F7Fu) + ((s[i] >> 1) & 0x7F7F7F7Fu);
}

void rowChannel(RAS_Pixel* d, const RAS_Pixel* s, int n, const Combiner& c)
{
  const int sb = c.srcByte, db = c.dstByte;
  for (int i = 0; i < n; ++i) ((u8*)(d + i))[db] = ((const u8*)(s + i))[sb];
}

void coverageChannel(RAS_Pixel* d, const RAS_Pixel* s, const uint16_t* w, int n, const Combiner& c)
{
  for (int i = 0; i < n; ++i)
    if (w[i] >= 128) rowChannel(d + i, s + i, 1, c);
}

}  // namespace

int WeightFromAlpha(float alpha)
{
  // Alpha 0.5 gives 128, 1.5 gives 256 and -1 gives 0.
  const double a = (double)alpha * 256.0;
  if (!(a > 0.0)) return 0;  // also NaN
  if (a >= 256.0) return 256;
  return (int)a;
}

bool SelectCombiner(float alpha, int mode, Combiner* out)
{
  Combiner c;
  if (alpha == 0.0f) return false;

  // 0xF in the high nibble of the low byte selects a channel copy. Bits 0-1 name the source byte
  // and bits 2-3 the destination, so 0xF4 copies byte 0 into byte 1, whatever the weight.
  if ((mode & 0xF0) == 0xF0)
  {
    c.row = rowChannel;
    c.coverage = coverageChannel;
    c.srcByte = mode & 3;
    c.dstByte = (mode >> 2) & 3;
    *out = c;
    return true;
  }

  c.ia = WeightFromAlpha(alpha);
  // With none of the masked mode bits set, alphas 1 and 0.5 get the memmove and halving rows;
  // coverage still uses the weighted copy rules.
  if ((mode & 0x100FF) == 0 && (alpha == 1.0f || alpha == 0.5f))
  {
    c.row = alpha == 1.0f ? rowMemcpy : rowHalf;
    c.coverage = coverageOp<opCopy, opClobber>;
    *out = c;
    return true;
  }
  // A non-zero alpha below 1/256 truncates to weight 0 and changes nothing.
  if (c.ia == 0) return false;

  switch (mode & 0x1FFFF)
  {
    case RAS_BLIT_COPY:
      // At full weight a copy is the straight 4-byte clobber.
      c.row = c.ia == 256 ? rowOp<opClobber> : rowOp<opCopy>;
      c.coverage = coverageOp<opCopy, opClobber>;
      break;
    case RAS_BLIT_ADD:
      c.row = rowOp<opAdd>;
      c.coverage = coverageOp<opAdd, opAdd>;
      break;
    case RAS_BLIT_COLORDODGE:
      c.row = rowOp<opDodge>;
      c.coverage = coverageOp<opDodge, opDodge>;
      break;
    case RAS_BLIT_USE_SOURCE_ALPHA | RAS_BLIT_COPY:
      c.row = c.ia == 256 ? rowOp<opCopySAFull> : rowOp<opCopySA>;
      c.coverage = coverageOp<opCopySA, opCopySAFull>;
      break;
    case RAS_BLIT_USE_SOURCE_ALPHA | RAS_BLIT_ADD:
      c.row = rowOp<opAddSA>;
      c.coverage = coverageOp<opAddSA, opAddSA>;
      break;
    case RAS_BLIT_USE_SOURCE_ALPHA | RAS_BLIT_COLORDODGE:
      c.row = rowOp<opDodgeSA>;
      c.coverage = coverageOp<opDodgeSA, opDodgeSA>;
      break;
    default:
      // Multiply, overlay and HSV adjust are not offered (nothing draws with
      // them); like any unknown mode they leave the destination as it was.
      return false;
  }
  *out = c;
  return true;
}

}  // namespace ras_detail
