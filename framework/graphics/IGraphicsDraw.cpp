// The drawing interface the controls use from their Draw: bitmaps by frame,
// clipped to the region being redrawn; rotated and masked bitmaps; points,
// lines, arcs, circles, rectangles and polygons; text; run-time scaling and
// cropping of bitmaps. The raster library does the pixel work.

#include <algorithm>
#include <cmath>
#include <mutex>

#include "framework/graphics/IFontCache.h"
#include "framework/graphics/IGraphics.h"
#include "framework/raster/RAS_Bitmap.h"
#include "framework/raster/RAS_Blit.h"
#include "framework/raster/RAS_Draw.h"
#include "framework/raster/RAS_Font.h"

namespace
{

const int kPlainCopy = RAS_BLIT_COPY;
const double kPi = 3.14159265358979323846;

// Converts a float coordinate to an int with TruncToInt; callers that want rounding add 0.5 first.
int Trunc(float v)
{
  return TruncToInt(v);
}

}  // namespace

// Maps the controls' blend description to raster blit flags. No blend means an ordinary
// source-alpha blend. Clobber is the only method that ignores the source's alpha. Any method not
// listed here becomes a copy weighted by source alpha.
int BlendModeFromIBlend(const IChannelBlend* pBlend)
{
  if (!pBlend) return RAS_BLIT_USE_SOURCE_ALPHA;
  switch (pBlend->mMethod)
  {
    case IChannelBlend::kBlendClobber:
      return RAS_BLIT_COPY;
    case IChannelBlend::kBlendAdd:
      return RAS_BLIT_ADD | RAS_BLIT_USE_SOURCE_ALPHA;
    case IChannelBlend::kBlendColorDodge:
      return RAS_BLIT_COLORDODGE | RAS_BLIT_USE_SOURCE_ALPHA;
    default:
      return RAS_BLIT_COPY | RAS_BLIT_USE_SOURCE_ALPHA;
  }
}

// No blend draws at full weight.
float BlendWeight(const IChannelBlend* pBlend)
{
  return pBlend ? pBlend->mWeight : 1.0f;
}

RAS_IBitmap* IGraphics::GetDrawBitmap()
{
  return mDrawBitmap.get();
}

RAS_Pixel* IGraphics::GetBits()
{
  return mDrawBitmap ? mDrawBitmap->getBits() : nullptr;
}

IColor IGraphics::GetPoint(int x, int y)
{
  return IColor::FromPixel(RAS_GetPixel(mDrawBitmap.get(), x, y));
}

// ---- Bitmaps ------------------------------------------------------------------------------

bool IGraphics::DrawBitmap(IBitmap* pBitmap, IRECT* pDest, int state, const IChannelBlend* pBlend)
{
  // A multi-frame bitmap holds its N frames side by side (horizontal) or stacked, and the frame's
  // offset is rounded to the nearest pixel. For example, H = 300, N = 10 and state 4 stacked give
  // srcY = trunc(3 * 300 / 10 + 0.5) = 90. A state of 1 or less, or a single-frame bitmap, keeps
  // offset 0.
  if (!pBitmap || !pDest) return true;
  int srcX = 0, srcY = 0;
  if (pBitmap->N > 1 && state > 1)
  {
    if (pBitmap->mFramesAreHorizontal)
      srcX = TruncToInt((double)(state - 1) * pBitmap->W / pBitmap->N + 0.5);
    else
      srcY = TruncToInt((double)(state - 1) * pBitmap->H / pBitmap->N + 0.5);
  }
  return DrawBitmap(pBitmap, pDest, srcX, srcY, pBlend);
}

// Copies the part of the bitmap at (srcX, srcY) that lands in pDest, clipped to the region being
// redrawn.
bool IGraphics::DrawBitmap(IBitmap* pBitmap, IRECT* pDest, int srcX, int srcY, const IChannelBlend* pBlend)
{
  if (!pBitmap || !pDest) return true;
  // Clipping here lets a control draw its whole rectangle while only the dirty region is touched.
  // The source is shifted by as much as the destination was cut: pDest (10,10,50,50) against
  // mDrawRECT (30,0,100,100) gives c = (30,10,50,50) and reads from srcX + 20.
  const IRECT c = pDest->Intersect(&mDrawRECT);
  if (c.Empty()) return true;
  RAS_Blit(mDrawBitmap.get(), pBitmap->mData, c.L, c.T, srcX + c.L - pDest->L, srcY + c.T - pDest->T, c.W(), c.H(),
           BlendWeight(pBlend), BlendModeFromIBlend(pBlend));
  return true;
}

bool IGraphics::DrawRotatedBitmap(IBitmap* pBitmap, int destCtrX, int destCtrY, double angle, int yOffsetZeroDeg,
                                  const IChannelBlend* pBlend)
{
  if (!pBitmap) return true;
  const int W = pBitmap->W, H = pBitmap->H;
  // The rotation runs about the bitmap's centre, so its top-left corner is placed half a size up
  // and left of the given centre. yOffsetZeroDeg shifts the pivot vertically, and bilinear
  // filtering is added to the chosen blend.
  RAS_RotateBlit(mDrawBitmap.get(), pBitmap->mData, destCtrX - W / 2, destCtrY - H / 2, W, H, angle, false,
                 BlendWeight(pBlend), BlendModeFromIBlend(pBlend) | RAS_BLIT_FILTER_BILINEAR, 0.0,
                 (double)yOffsetZeroDeg);
  return true;
}

bool IGraphics::DrawRotatedMask(IBitmap* pBase, IBitmap* pMask, IBitmap* pTop, int x, int y, double angle,
                                const IChannelBlend* pBlend)
{
  // Nothing is drawn unless all three bitmaps are given and the base has pixel data.
  if (!pBase || !pMask || !pTop || !pBase->mData) return true;
  // The scratch bitmap is made on first use and reused by later calls.
  if (!mTmpBitmap) mTmpBitmap.reset(new RAS_MemBitmap());
  const double rad = angle * kPi / 180.0;
  const int W = pBase->W, H = pBase->H;
  // The base's colours are copied with their alpha cleared to 0. The rotated mask is then added,
  // so the mask alone builds the alpha. The rotated top is then drawn over it with its own alpha.
  RAS_Copy(mTmpBitmap.get(), pBase->mData);
  RAS_ClearChannel(mTmpBitmap.get(), 0, 0, W, H, RAS_CHANNEL_A, 0);
  // An odd width has no pixel at its centre: the rotations turn around the
  // middle of the centre column instead.
  const double cx = (W & 1) ? -0.5 : 0.0;
  RAS_RotateBlit(mTmpBitmap.get(), pMask->mData, 0, 0, W, H, rad, true, 1.0f,
                 RAS_BLIT_ADD | RAS_BLIT_USE_SOURCE_ALPHA | RAS_BLIT_FILTER_BILINEAR, cx, 0.0);
  RAS_RotateBlit(mTmpBitmap.get(), pTop->mData, 0, 0, W, H, rad, true, 1.0f,
                 RAS_BLIT_COPY | RAS_BLIT_USE_SOURCE_ALPHA | RAS_BLIT_FILTER_BILINEAR, cx, 0.0);
  // The composed result goes through DrawBitmap, so it is clipped to the redraw region and drawn
  // with the caller's blend at (x, y).
  IBitmap tmp(mTmpBitmap.get(), mTmpBitmap->getWidth(), mTmpBitmap->getHeight());
  IRECT dest(x, y, x + tmp.W, y + tmp.H);
  return DrawBitmap(&tmp, &dest, 0, 0, pBlend);
}

// The cache takes ownership of the new bitmap through RetainBitmap. The result keeps the source's
// frame count, with frames marked as stacked.
IBitmap IGraphics::ScaleBitmap(IBitmap* pBitmap, int destW, int destH)
{
  if (!pBitmap) return IBitmap();
  RAS_MemBitmap* dest = new RAS_MemBitmap(destW, destH);
  RAS_BlitScaled(dest, pBitmap->mData, 0, 0, destW, destH, 0, 0, pBitmap->W, pBitmap->H, 1.0f,
                 RAS_BLIT_COPY | RAS_BLIT_FILTER_BILINEAR);
  IBitmap out(dest, destW, destH, pBitmap->N, false);
  RetainBitmap(&out);
  return out;
}

IBitmap IGraphics::CropBitmap(IBitmap* pBitmap, IRECT* pR)
{
  if (!pBitmap || !pR) return IBitmap();
  // The width and height of pR set the new bitmap's size, and pR's top-left gives where to read in
  // the source. The copy is plain, with the source's alpha copied as is.
  const int w = pR->W(), h = pR->H();
  RAS_MemBitmap* dest = new RAS_MemBitmap(w, h);
  RAS_Blit(dest, pBitmap->mData, 0, 0, pR->L, pR->T, w, h, 1.0f, kPlainCopy);
  IBitmap out(dest, w, h, pBitmap->N, false);
  RetainBitmap(&out);
  return out;
}

// ---- Primitives -----------------------------------------------------------------------------

bool IGraphics::DrawPoint(const IColor* pColor, float x, float y, const IChannelBlend* pBlend, bool)
{
  if (!pColor) return true;
  // Adding 0.5 before truncating places the point at the nearest pixel, so x = 3.6 lands on pixel
  // 4. The antiAlias flag is accepted but not used here.
  RAS_PutPixel(mDrawBitmap.get(), Trunc(x + 0.5f), Trunc(y + 0.5f), pColor->ToPixel(), BlendWeight(pBlend),
               BlendModeFromIBlend(pBlend));
  return true;
}

bool IGraphics::ForcePixel(const IColor* pColor, int x, int y)
{
  // Straight into the memory: no blending, no clipping but the surface's bounds.
  if (!pColor || !mDrawBitmap || !mDrawBitmap->getBits()) return true;
  // Writes through the row pointer without blending, so the coordinates must be checked against
  // the surface first.
  if (x < 0 || y < 0 || x >= mDrawBitmap->getWidth() || y >= mDrawBitmap->getHeight()) return true;
  RAS_RowPtr(mDrawBitmap.get(), y)[x] = pColor->ToPixel();
  return true;
}

bool IGraphics::DrawLine(const IColor* pColor, float x1, float y1, float x2, float y2, const IChannelBlend* pBlend,
                         bool antiAlias)
{
  if (!pColor) return true;
  RAS_Line(mDrawBitmap.get(), Trunc(x1), Trunc(y1), Trunc(x2), Trunc(y2), pColor->ToPixel(), BlendWeight(pBlend),
           BlendModeFromIBlend(pBlend), antiAlias);
  return true;
}

bool IGraphics::DrawArc(const IColor* pColor, float cx, float cy, float r, float minAngle, float maxAngle,
                        const IChannelBlend* pBlend, bool antiAlias)
{
  if (!pColor) return true;
  RAS_Arc(mDrawBitmap.get(), cx, cy, r, minAngle, maxAngle, pColor->ToPixel(), BlendWeight(pBlend),
          BlendModeFromIBlend(pBlend), antiAlias);
  return true;
}

bool IGraphics::DrawCircle(const IColor* pColor, float cx, float cy, float r, const IChannelBlend* pBlend,
                           bool antiAlias)
{
  if (!pColor) return true;
  RAS_Circle(mDrawBitmap.get(), cx, cy, r, pColor->ToPixel(), BlendWeight(pBlend), BlendModeFromIBlend(pBlend),
             antiAlias);
  return true;
}

bool IGraphics::RoundRect(const IColor* pColor, IRECT* pR, const IChannelBlend* pBlend, int cornerradius, bool aa)
{
  if (!pColor || !pR) return true;
  RAS_RoundRect(mDrawBitmap.get(), pR->L, pR->T, pR->W(), pR->H(), cornerradius, pColor->ToPixel(), BlendWeight(pBlend),
                BlendModeFromIBlend(pBlend), aa);
  return true;
}

// Fills a centre band of full height, two side strips between the corners, and a circle of radius
// cr in each corner. The right and bottom circle centres sit at R - cr - 1 and B - cr - 1 because
// R and B lie just outside the rectangle. For example, L = 0, R = 40 and cr = 5 give a band over x
// 5..35 and corner centres at x 5 and 34.
bool IGraphics::FillRoundRect(const IColor* pColor, IRECT* pR, const IChannelBlend* pBlend, int cr, bool aa)
{
  if (!pColor || !pR) return true;
  RAS_IBitmap* s = mDrawBitmap.get();
  const RAS_Pixel c = pColor->ToPixel();
  const float a = BlendWeight(pBlend);
  const int m = BlendModeFromIBlend(pBlend);
  const int w = pR->W(), h = pR->H();
  RAS_FillRect(s, pR->L + cr, pR->T, w - 2 * cr, h, c, a, m);
  RAS_FillRect(s, pR->L, pR->T + cr, cr, h - 2 * cr, c, a, m);
  RAS_FillRect(s, pR->R - cr, pR->T + cr, cr, h - 2 * cr, c, a, m);
  RAS_FillCircle(s, pR->L + cr, pR->T + cr, cr, c, a, m, aa);
  RAS_FillCircle(s, pR->R - cr - 1, pR->B - cr - 1, cr, c, a, m, aa);
  RAS_FillCircle(s, pR->R - cr - 1, pR->T + cr, cr, c, a, m, aa);
  RAS_FillCircle(s, pR->L + cr, pR->B - cr - 1, cr, c, a, m, aa);
  return true;
}

bool IGraphics::FillIRect(const IColor* pColor, IRECT* pR, const IChannelBlend* pBlend)
{
  if (!pColor || !pR) return true;
  RAS_FillRect(mDrawBitmap.get(), pR->L, pR->T, pR->W(), pR->H(), pColor->ToPixel(), BlendWeight(pBlend),
               BlendModeFromIBlend(pBlend));
  return true;
}

bool IGraphics::FillCircle(const IColor* pColor, int cx, int cy, float r, const IChannelBlend* pBlend, bool antiAlias)
{
  if (!pColor) return true;
  RAS_FillCircle(mDrawBitmap.get(), cx, cy, r, pColor->ToPixel(), BlendWeight(pBlend), BlendModeFromIBlend(pBlend),
                 antiAlias);
  return true;
}

bool IGraphics::FillTriangle(const IColor* pColor, int x1, int y1, int x2, int y2, int x3, int y3,
                             const IChannelBlend* pBlend)
{
  if (!pColor) return true;
  RAS_FillTriangle(mDrawBitmap.get(), x1, y1, x2, y2, x3, y3, pColor->ToPixel(), BlendWeight(pBlend),
                   BlendModeFromIBlend(pBlend));
  return true;
}

bool IGraphics::FillIConvexPolygon(const IColor* pColor, int* x, int* y, int npoints, const IChannelBlend* pBlend)
{
  if (!pColor || !x || !y || npoints < 1) return true;
  RAS_FillConvexPolygon(mDrawBitmap.get(), x, y, npoints, pColor->ToPixel(), BlendWeight(pBlend),
                        BlendModeFromIBlend(pBlend));
  return true;
}

// Draws a plain copy at full weight whatever the caller's blending; the end points are passed on
// inclusive.
bool IGraphics::DrawVerticalLine(const IColor* pColor, int xi, int yLo, int yHi)
{
  if (!pColor) return true;
  RAS_Line(mDrawBitmap.get(), xi, yLo, xi, yHi, pColor->ToPixel(), 1.0f, kPlainCopy, false);
  return true;
}

bool IGraphics::DrawHorizontalLine(const IColor* pColor, int yi, int xLo, int xHi)
{
  if (!pColor) return true;
  RAS_Line(mDrawBitmap.get(), xLo, yi, xHi, yi, pColor->ToPixel(), 1.0f, kPlainCopy, false);
  return true;
}

bool IGraphics::DrawVerticalLine(const IColor* pColor, IRECT* pR, float x)
{
  if (!pR) return true;
  // x is clamped to 0..1 before use. For example, L = 10, W() = 100 and x = 0.25 put the line at x
  // = 10 + 25 = 35.
  x = std::max(0.0f, std::min(1.0f, x));
  return DrawVerticalLine(pColor, pR->L + TruncToInt((float)pR->W() * x), pR->T, pR->B);
}

bool IGraphics::DrawHorizontalLine(const IColor* pColor, IRECT* pR, float y)
{
  if (!pR) return true;
  y = std::max(0.0f, std::min(1.0f, y));
  // Counted from the bottom edge: B = 200, H() = 100 and y = 0.25 put the line at y = 200 - 25 =
  // 175.
  return DrawHorizontalLine(pColor, pR->B - TruncToInt((float)pR->H() * y), pR->L, pR->R);
}

bool IGraphics::DrawRect(const IColor* pColor, IRECT* pR)
{
  // The four sides are full-weight plain-copy lines, and a null colour is caught by the line
  // calls.
  if (!pR) return true;
  DrawHorizontalLine(pColor, pR->T, pR->L, pR->R);
  DrawHorizontalLine(pColor, pR->B, pR->L, pR->R);
  DrawVerticalLine(pColor, pR->L, pR->T, pR->B);
  DrawVerticalLine(pColor, pR->R, pR->T, pR->B);
  return true;
}

bool IGraphics::DrawRadialLine(const IColor* pColor, float cx, float cy, float angle, float rMin, float rMax,
                               const IChannelBlend* pBlend, bool antiAlias)
{
  // Screen y grows downward, so y is taken as cy - cos. Angle 0 points up from the centre, and
  // pi/2 gives (cx + r, cy), to the right.
  const float sinV = std::sin(angle), cosV = std::cos(angle);
  return DrawLine(pColor, cx + sinV * rMin, cy - cosV * rMin, cx + sinV * rMax, cy - cosV * rMax, pBlend, antiAlias);
}

// ---- Text -------------------------------------------------------------------------------------

bool IGraphics::DrawIText(IText* pTxt, const char* str, IRECT* pR, bool measure)
{
  // An empty or null string counts as success with nothing drawn; only a missing font returns
  // false.
  if (!str || !*str) return true;
  if (!pTxt || !pR) return true;
  FontStorage& fonts = FontStorage::Get();
  RAS_Font* font = fonts.CacheFont(pTxt);
  if (!font) return false;

  // Near aligns left and far aligns right; centre and any other value centre the text. With no
  // clipping the text may run past pR.
  int flags = RAS_DT_NOCLIP;
  switch (pTxt->mAlign)
  {
    case IText::kAlignNear:
      flags |= RAS_DT_LEFT;
      break;
    case IText::kAlignFar:
      flags |= RAS_DT_RIGHT;
      break;
    default:
      flags |= RAS_DT_CENTER;
      break;
  }
  // A colour with alpha below 255 asks the font to blend the text with that alpha.
  if (pTxt->mColor.A < 255) flags |= RAS_DT_USEFGALPHA;

  if (measure)
  {
    RECT r = {0, 0, 0, 0};
    // Only the text's size is computed, with no surface. pR keeps its top edge, and its other
    // edges are moved to fit the text. For example, centring w = 30 in L = 0, R = 100 gives L = 50
    // - 15 = 35 and R = 65.
    font->DrawText(nullptr, str, -1, &r, flags | RAS_DT_CALCRECT);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (pTxt->mAlign == IText::kAlignCenter || (pTxt->mAlign != IText::kAlignNear && pTxt->mAlign != IText::kAlignFar))
    {
      pR->L = (int)((pR->L + pR->R) * 0.5) - w / 2;
      pR->R = pR->L + w;
    }
    else if (pTxt->mAlign == IText::kAlignFar)
      pR->L = pR->R - w;
    else
      pR->R = pR->L + w;
    pR->B = pR->T + h;
    return true;
  }

  // The font draws into a copy of the rectangle, so pR itself is left unchanged when drawing.
  RECT r = {pR->L, pR->T, pR->R, pR->B};
  // The font is shared by every editor of the process: its colour and the draw
  // go together.
  std::lock_guard<std::mutex> lock(fonts.DrawMutex());
  font->SetTextColor(pTxt->mColor.ToPixel());
  font->DrawText(mDrawBitmap.get(), str, -1, &r, flags);
  return true;
}
