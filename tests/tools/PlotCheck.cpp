/*
 * Checks a decoded plot image for waveform: it maps a frame to its pixel column and scans that
 * column in only the lanes of one group (input or output) for that group's colour.
 */
#include "tests/tools/PlotCheck.h"

#include "framework/raster/RAS_Draw.h"

namespace qvtest
{

bool WaveformAt(RAS_IBitmap* png, const qvrender::PlotLayout& layout, long long frame, bool output)
{
  const int x = layout.plotLeft + layout.ColumnOfFrame(frame);
  const RAS_Pixel color = output ? qvrender::kPlotOutputColor : qvrender::kPlotInputColor;
  for (const qvrender::PlotLane& lane : layout.lanes)
  {
    if (lane.output != output) continue;
    for (int y = lane.top; y < lane.top + lane.height; ++y)
      if (RAS_GetPixel(png, x, y) == color) return true;
  }
  return false;
}

}  // namespace qvtest
