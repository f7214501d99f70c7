#pragma once
// Reading a rendered plot back: is there waveform in the column of a frame?

#include "framework/raster/RAS_Bitmap.h"
#include "tools/render/WaveformPlot.h"

namespace qvtest
{

// True when any lane of the chosen group (input or output) has a pixel of its
// waveform colour in the column that holds the frame.
bool WaveformAt(RAS_IBitmap* png, const qvrender::PlotLayout& layout, long long frame, bool output);

}  // namespace qvtest
