#pragma once
// The frames of the control filmstrips. Frame k (0-based) of an N-frame strip
// is what the editor shows for a normalised value near k / (N - 1), so every
// strip runs from the lowest value to the highest.

#include <string>

#include "resources/img/ArtLayout.h"
#include "resources/img/ArtPainter.h"

namespace art
{

// Draws frame `frame` of bitmap id over whatever bmp holds (one frame's size).
void DrawControlFrame(BitmapId id, int frame, RAS_IBitmap* bmp, Fonts& fonts);

// The value a stepped control shows on frame `frame` ("1/16", "12", "55%"), or
// "" for bitmaps that show no text.
std::string FrameText(BitmapId id, int frame);

}  // namespace art
