// Draws every primitive and some text into one picture, written as
// raster_gallery.png into the build folder for people to look at, and checks
// that the picture survives the PNG round trip.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "framework/raster/RAS_Blit.h"
#include "framework/raster/RAS_Draw.h"
#include "framework/raster/RAS_Font.h"
#include "framework/raster/RAS_PNG.h"
#include "tests/raster/RasterTestUtil.h"

using namespace rastertest;

namespace
{

// Most drawing below blends by source alpha, so translucent colours mix with what is already on
// the canvas.
const int SA = RAS_BLIT_USE_SOURCE_ALPHA;

void drawKnob(RAS_MemBitmap& knob)
{
  // A fully transparent background means blitting the knob with source alpha leaves only the dial
  // and its orange pointer on the canvas.
  fill(knob, argb(0, 0, 0, 0));
  RAS_FillCircle(&knob, 23.5, 23.5, 20, argb(255, 60, 70, 90), 1.0f, SA, true);
  RAS_Circle(&knob, 23.5, 23.5, 20, argb(255, 200, 200, 220), 1.0f, SA, true);
  RAS_FillRect(&knob, 22, 6, 4, 14, argb(255, 255, 140, 0), 1.0f, SA);
}

TEST(Gallery, PrimitivesAndTextRoundTripThroughPNG)
{
  RAS_SysBitmap canvas(480, 360);
  fill(canvas, argb(255, 32, 32, 40));
  const RAS_Pixel white = argb(255, 255, 255, 255), orange = argb(255, 255, 127, 0);

  // Row 1: lines plain and anti-aliased, a fan of them.
  for (int i = 0; i <= 8; ++i)
  {
    // Nine angles from 0 to pi/2 in steps of pi/16; the fan at x 10 is drawn plain and the one at
    // x 90 anti-aliased, for comparing side by side.
    const double a = i * 3.14159265 / 16;
    RAS_Line(&canvas, 10, 10, 10 + 60 * std::cos(a), 10 + 60 * std::sin(a), white, 1.0f, SA, false);
    RAS_Line(&canvas, 90, 10, 90 + 60 * std::cos(a), 10 + 60 * std::sin(a), white, 1.0f, SA, true);
  }
  // Circles, arcs, filled circles.
  RAS_Circle(&canvas, 200, 40, 28, white, 1.0f, SA, false);
  RAS_Circle(&canvas, 270, 40, 28, white, 1.0f, SA, true);
  // Two arcs at one centre with different radii, ends, colours and smoothing, so their shapes can
  // be compared.
  RAS_Arc(&canvas, 340, 40, 28, -2.35, 2.35, orange, 1.0f, SA, true);
  RAS_Arc(&canvas, 340, 40, 22, -2.35, 0.5, white, 1.0f, SA, false);
  RAS_FillCircle(&canvas, 410, 40, 28, argb(255, 0, 160, 255), 1.0f, SA, false);
  RAS_FillCircle(&canvas, 450, 40, 20, argb(160, 255, 0, 0), 1.0f, SA, true);

  // Row 2: rectangles, rounded rectangles, triangles, a polygon, alpha and add.
  RAS_FillRect(&canvas, 10, 90, 60, 40, orange, 1.0f, SA);
  // The translucent green and the RAS_BLIT_ADD grey overlap the orange and each other, so both
  // combinations show over orange, green and background.
  RAS_FillRect(&canvas, 40, 110, 60, 40, argb(128, 0, 255, 0), 1.0f, SA);
  RAS_FillRect(&canvas, 70, 100, 30, 30, argb(255, 90, 90, 90), 1.0f, RAS_BLIT_ADD);
  RAS_RoundRect(&canvas, 120, 90, 80, 50, 10, white, 1.0f, SA, false);
  RAS_RoundRect(&canvas, 210, 90, 80, 50, 12, white, 1.0f, SA, true);
  RAS_FillTriangle(&canvas, 300, 140, 340, 90, 380, 140, argb(255, 200, 60, 200), 1.0f, SA);
  const int px[] = {400, 440, 470, 455, 410};
  const int py[] = {100, 90, 115, 145, 140};
  RAS_FillConvexPolygon(&canvas, px, py, 5, argb(255, 60, 200, 120), 1.0f, SA);

  // Row 3: a knob picture scaled (nearest and bilinear) and rotated.
  RAS_MemBitmap knob(48, 48);
  drawKnob(knob);
  RAS_Blit(&canvas, &knob, 10, 160, nullptr, 1.0f, SA);
  // The same 48 by 48 source is scaled to 96 by 96, once nearest and once bilinear, for comparing
  // the two filters.
  RAS_BlitScaled(&canvas, &knob, 65, 160, 96, 96, 0, 0, 48, 48, 1.0f, SA);
  RAS_BlitScaled(&canvas, &knob, 165, 160, 96, 96, 0, 0, 48, 48, 1.0f, SA | RAS_BLIT_FILTER_BILINEAR);
  // Four angles from -2.0 in steps of 1.3 (-2.0, -0.7, 0.6, 1.9), 52 pixels apart; the call after
  // the loop passes true where these pass false, and uses no bilinear filter.
  for (int i = 0; i < 4; ++i)
    RAS_RotateBlit(&canvas, &knob, 270 + i * 52, 160, 48, 48, -2.0 + i * 1.3, false, 1.0f,
                   SA | RAS_BLIT_FILTER_BILINEAR);
  RAS_RotateBlit(&canvas, &knob, 270, 215, 48, 48, 0.6, true, 1.0f, SA);

  // Row 4: text, aligned three ways in boxes, bold, a small size, alpha.
  std::unique_ptr<RAS_Font> font(RAS_Font::Create("Monaco", 14, 400, false, 0));
  std::unique_ptr<RAS_Font> bold(RAS_Font::Create("Monaco", 18, 700, false, 2));
  std::unique_ptr<RAS_Font> small(RAS_Font::Create("Monaco", 10, 400, false, 1));
  ASSERT_TRUE(font && bold && small);
  const int aligns[] = {RAS_DT_LEFT, RAS_DT_CENTER, RAS_DT_RIGHT};
  for (int i = 0; i < 3; ++i)
  {
    RECT r = {10 + i * 150, 270, 150 + i * 150, 290};
    // Radius 0 and blend mode 0 draw a plain grey outline of the box the text is aligned in.
    RAS_RoundRect(&canvas, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, argb(255, 90, 90, 90), 1.0f, 0, false);
    font->SetTextColor(white);
    font->DrawText(&canvas, "Amp Attack", -1, &r, aligns[i]);
  }
  RECT r = {10, 300, 470, 330};
  bold->SetTextColor(orange);
  bold->DrawText(&canvas, "Quorvel 1/16 Gate", -1, &r, RAS_DT_LEFT);
  r = {250, 300, 470, 330};
  small->SetTextColor(argb(140, 255, 255, 255));
  // Two lines, right-aligned in the box, with RAS_DT_USEFGALPHA applying the colour's alpha of
  // 140.
  small->DrawText(&canvas, "small, no anti-aliasing\nsecond line", -1, &r, RAS_DT_RIGHT | RAS_DT_USEFGALPHA);

  const std::string path = std::string(QV_RASTER_OUT_DIR) + "/raster_gallery.png";
  // The file is read back and compared pixel for pixel, alpha included, so saving and loading must
  // keep every 32-bit value exactly.
  ASSERT_TRUE(RAS_SavePNG(path.c_str(), &canvas));
  std::unique_ptr<RAS_IBitmap> back(RAS_LoadPNG(path.c_str(), nullptr));
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->getWidth(), canvas.getWidth());
  for (int y = 0; y < canvas.getHeight(); ++y)
    for (int x = 0; x < canvas.getWidth(); ++x) ASSERT_EQ(at(*back, x, y), at(canvas, x, y));

  // Two details enlarged four times (nearest), for checking pixels by eye.
  RAS_MemBitmap zoom(960, 600);
  // Top half: the 240 by 75 area at (0, 0) enlarged four times to 960 by 300; bottom half: the
  // area at (100, 85) the same way.
  RAS_BlitScaled(&zoom, &canvas, 0, 0, 960, 300, 0, 0, 240, 75, 1.0f, RAS_BLIT_COPY);
  RAS_BlitScaled(&zoom, &canvas, 0, 300, 960, 300, 100, 85, 240, 75, 1.0f, RAS_BLIT_COPY);
  ASSERT_TRUE(RAS_SavePNG((std::string(QV_RASTER_OUT_DIR) + "/raster_gallery_zoom.png").c_str(), &zoom));
}

}  // namespace
