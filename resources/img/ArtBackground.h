#pragma once
// The editor's background: the panel, its titled sections, the name plate,
// and every label, legend and step number printed around the controls.

#include "resources/img/ArtPainter.h"

namespace art
{

// Draws the whole opaque background into bmp (kEditorW x kEditorH).
void DrawBackground(RAS_IBitmap* bmp, Fonts& fonts);

}  // namespace art
