#pragma once
// Drawing primitives on bitmaps. Every primitive takes the colour as a pixel
// word, a global alpha (0-1) and a blit mode word (RAS_Types.h): with
// RAS_BLIT_USE_SOURCE_ALPHA the colour's own alpha weighs it like a source
// pixel's. Coordinates are in pixels with the origin at the top-left; a pixel
// (x, y) is the unit square whose centre is (x, y). Everything clips to the
// bitmap: any coordinates are safe, huge and negative ones included.

#include "framework/raster/RAS_Bitmap.h"

// The pixel at (x, y), or 0 outside the bitmap.
RAS_Pixel RAS_GetPixel(RAS_IBitmap* bmp, int x, int y);
void RAS_PutPixel(RAS_IBitmap* bmp, int x, int y, RAS_Pixel color, float alpha, int mode);

// w x h pixels from (x, y).
void RAS_FillRect(RAS_IBitmap* bmp, int x, int y, int w, int h, RAS_Pixel color, float alpha, int mode);
// Sets byte `channel` (RAS_CHANNEL_A ...) of every pixel of the region to value.
void RAS_ClearChannel(RAS_IBitmap* bmp, int x, int y, int w, int h, int channel, int value = 0);

// A one-pixel line including both end points; anti-aliased lines spread each
// step over the two nearest pixels.
void RAS_Line(RAS_IBitmap* bmp, double x1, double y1, double x2, double y2, RAS_Pixel color, float alpha, int mode,
              bool antiAlias);

// Angles are in radians, 0 pointing straight up and growing clockwise (the
// convention of knobs). The arc runs clockwise from minAngle to maxAngle; a
// span of 2 pi or more is the whole circle.
void RAS_Arc(RAS_IBitmap* bmp, double cx, double cy, double r, double minAngle, double maxAngle, RAS_Pixel color,
             float alpha, int mode, bool antiAlias);
void RAS_Circle(RAS_IBitmap* bmp, double cx, double cy, double r, RAS_Pixel color, float alpha, int mode,
                bool antiAlias);
// Every pixel within r + 0.5 of the centre (anti-aliased: solid to r, a soft
// edge from r to r + 1).
void RAS_FillCircle(RAS_IBitmap* bmp, double cx, double cy, double r, RAS_Pixel color, float alpha, int mode,
                    bool antiAlias);

// Outline of the w x h box at (x, y) (columns x and x + w - 1, rows y and
// y + h - 1) with quarter-circle corners of the given radius.
void RAS_RoundRect(RAS_IBitmap* bmp, int x, int y, int w, int h, int radius, RAS_Pixel color, float alpha, int mode,
                   bool antiAlias);

// Pixels whose centres lie inside the shape (points on its left and top edges
// count, on its right and bottom edges they do not, so shapes sharing an edge
// never draw a pixel twice). The polygon must be convex; any other point list
// draws something within its bounding box, never outside it.
void RAS_FillTriangle(RAS_IBitmap* bmp, int x1, int y1, int x2, int y2, int x3, int y3, RAS_Pixel color, float alpha,
                      int mode);
void RAS_FillConvexPolygon(RAS_IBitmap* bmp, const int* x, const int* y, int npoints, RAS_Pixel color, float alpha,
                           int mode);

// Draws the source rectangle (srcx, srcy, srcw, srch) stretched onto the
// destination rectangle (dstx, dsty, dstw, dsth), clipped to both bitmaps.
// With RAS_BLIT_FILTER_BILINEAR in mode the source is filtered bilinearly
// (edges clamp inside the source rectangle), otherwise sampled at the nearest pixel.
void RAS_BlitScaled(RAS_IBitmap* dest, RAS_IBitmap* src, int dstx, int dsty, int dstw, int dsth, int srcx, int srcy,
                    int srcw, int srch, float alpha, int mode);

// Draws the whole source rotated by angle (radians, clockwise) into the box
// (dstx, dsty, dstw, dsth): the source's point (w/2 + centerX, h/2 + centerY)
// lands on the box's point (dstw/2 + centerX, dsth/2 + centerY) and the
// picture turns around it. With clipToSource only pixels inside the box are
// drawn; otherwise the rotated corners may reach beyond it. With
// RAS_BLIT_FILTER_BILINEAR the source is filtered bilinearly and its edges
// are anti-aliased.
void RAS_RotateBlit(RAS_IBitmap* dest, RAS_IBitmap* src, int dstx, int dsty, int dstw, int dsth, double angle,
                    bool clipToSource, float alpha, int mode, double centerX = 0.0, double centerY = 0.0);
