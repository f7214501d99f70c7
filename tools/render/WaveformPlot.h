#pragma once
// A picture of a render: one lane per channel of the input, then one per
// channel of the output, each showing the minimum and maximum of the samples
// that fall into a pixel column, over bar lines and step (sixteenth-note)
// lines. Columns that are silent draw no waveform, so a gate's closed steps
// show as gaps with the step grid visible through them.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/render/AudioFile.h"
#include "tools/render/PlotEnvelope.h"

namespace qvrender
{

struct PlotGrid
{
  double startPpq = 0.0;  // position of frame 0
  double tempo = 120.0;
  double sampleRate = 44100.0;
  double quarterNotesPerBar = 4.0;
  double stepQuarterNotes = 0.25;
};

struct PlotLane
{
  int top = 0, height = 0;
  bool output = false;
  int channel = 0;
};

struct PlotLayout
{
  int width = 0, height = 0;
  int plotLeft = 0, plotWidth = 0;
  long long frames = 0;
  std::vector<PlotLane> lanes;

  // Column of a frame, and the first frame of a column.
  int ColumnOfFrame(long long frame) const;
  long long FirstFrameOfColumn(int column) const;
};

// Colours (A, R, G, B bytes as the raster library packs them).
extern const uint32_t kPlotInputColor;
extern const uint32_t kPlotOutputColor;
extern const uint32_t kPlotBackground;

PlotLayout MakePlotLayout(int inputChannels, int outputChannels, long long frames, int width = 1600);

// Peaks below this (about -80 dB) count as silence.
constexpr double kPlotSilence = 1e-4;

// The width of the plot's waveform area for a picture of the given width:
// the number of columns its envelopes gather.
int PlotColumns(int width = 1600);

// Draws the envelopes gathered during a render, over the output's length.
// Without an input envelope (a plug-in that received no audio) only the
// output lanes are drawn.
bool WritePlot(const std::string& path, const PlotEnvelope* input, const PlotEnvelope& output, const PlotGrid& grid,
               std::string* error);

// The same from whole signals in memory.
bool WritePlot(const std::string& path, const AudioData& input, const AudioData& output, const PlotGrid& grid,
               std::string* error);

}  // namespace qvrender
