/*
 * Draws a PNG picture of a render's envelopes. MakePlotLayout stacks one fixed-height lane per
 * input channel, a wider gap, then one lane per output channel, all inside a margin. WritePlot
 * fills the background and, for each lane, paints the lane, its zero line, the tempo grid
 * (DrawGrid) and the min/max waveform columns (DrawWave), then an optional label, and saves the
 * bitmap. The in-memory overload gathers whole signals into PlotEnvelopes with PlotColumns
 * columns, which equals the layout's plot width at the same default width, and passes them to the
 * first overload. PlotLayout maps frames to columns proportionally, so the grid lines and the
 * waveform columns share one scale.
 */
#include "tools/render/WaveformPlot.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "framework/raster/RAS_Bitmap.h"
#include "framework/raster/RAS_Draw.h"
#include "framework/raster/RAS_Font.h"
#include "framework/raster/RAS_PNG.h"

namespace qvrender
{
namespace
{

// Pixel sizes. Two input and two output channels give a height of 12 + 140 + 6 + 140 + 20 + 140 +
// 6 + 140 + 12 = 616.
constexpr int kMargin = 12;
constexpr int kLaneHeight = 140;
constexpr int kLaneGap = 6;
constexpr int kGroupGap = 20;  // between the input lanes and the output lanes

// Opaque colours with alpha first; the grid gets brighter from step to beat to bar, and DrawGrid
// draws the levels in that order, so a bar line covers a step or beat line in the same column.
const RAS_Pixel kLaneBackground = RAS_MakePixel(255, 24, 26, 30);
const RAS_Pixel kStepLine = RAS_MakePixel(255, 46, 50, 58);
const RAS_Pixel kBeatLine = RAS_MakePixel(255, 64, 70, 80);
const RAS_Pixel kBarLine = RAS_MakePixel(255, 120, 128, 140);
const RAS_Pixel kZeroLine = RAS_MakePixel(255, 40, 44, 50);
const RAS_Pixel kLabelColor = RAS_MakePixel(255, 200, 204, 210);

void DrawGrid(RAS_IBitmap* bmp, const PlotLayout& layout, const PlotLane& lane, const PlotGrid& grid)
{
  // At 120 quarter notes per minute and 44100 Hz this is 22050 frames per quarter, so 441000
  // frames end 20 quarters after startPpq.
  const double framesPerQuarter = 60.0 / grid.tempo * grid.sampleRate;
  const double endPpq = grid.startPpq + layout.frames / framesPerQuarter;
  // Lines nearer than 3 pixels would fill the lane; draw the coarser ones only.
  const double pxPerQuarter = layout.plotWidth * framesPerQuarter / std::max<long long>(layout.frames, 1);
  struct Level
  {
    double every;
    RAS_Pixel color;
  };
  // Finest level first. A step length of 0 or less, or one narrower than 3 pixels, is skipped by
  // the test below.
  const Level levels[] = {{grid.stepQuarterNotes, kStepLine}, {1.0, kBeatLine}, {grid.quarterNotesPerBar, kBarLine}};
  for (const Level& lv : levels)
  {
    // With a plot width of 1576 over 441000 frames, a quarter spans 1576 × 22050 / 441000 = 78.8
    // pixels, so 0.25-quarter steps fall 19.7 pixels apart and are all drawn.
    if (lv.every <= 0 || lv.every * pxPerQuarter < 3.0) continue;
    // The first multiple of the level at or after startPpq. With startPpq 1.1 and steps of 0.25,
    // ceil(4.4) = 5 gives 1.25; the 1e-9 keeps a start that lies a rounding error above a multiple
    // on that multiple.
    const double first = std::ceil(grid.startPpq / lv.every - 1e-9) * lv.every;
    for (double q = first; q < endPpq; q += lv.every)
    {
      // Rounded to a whole frame and passed through ColumnOfFrame, the same frame-to-column
      // mapping the layout uses everywhere else.
      const long long frame = std::llround((q - grid.startPpq) * framesPerQuarter);
      const int x = layout.plotLeft + layout.ColumnOfFrame(frame);
      RAS_FillRect(bmp, x, lane.top, 1, lane.height, lv.color, 1.0f, RAS_BLIT_COPY);
    }
  }
}

// One vertical span per column, from the column's maximum down to its minimum. Values are clamped
// to ±1 and scaled to half the lane height less 2 pixels. For a 140-pixel lane, mid is top + 70
// and half is 68, so a value of 0.5 lands at mid − 34.
void DrawWave(RAS_IBitmap* bmp, const PlotLayout& layout, const PlotLane& lane, const PlotEnvelope& env, int channel,
              RAS_Pixel color)
{
  const int mid = lane.top + lane.height / 2;
  const double half = lane.height / 2 - 2;
  // Never more columns than either the plot area or the envelope holds.
  const int columns = std::min(layout.plotWidth, env.NumColumns());
  for (int c = 0; c < columns; ++c)
  {
    double lo = 0.0, hi = 0.0;
    // Columns the envelope reports as empty, and those quieter than kPlotSilence, are left blank,
    // so the grid shows through.
    if (!env.Column(channel, c, &lo, &hi)) continue;
    if (std::max(std::fabs(lo), std::fabs(hi)) < kPlotSilence) continue;
    auto yOf = [&](double v)
    {
      v = std::max(-1.0, std::min(1.0, v));
      return static_cast<int>(std::lround(mid - v * half));
    };
    // The maximum maps to the smaller y because y grows downward. The + 1 below makes a flat
    // column one pixel tall.
    const int y0 = yOf(hi), y1 = yOf(lo);
    RAS_FillRect(bmp, layout.plotLeft + c, y0, 1, y1 - y0 + 1, color, 1.0f, RAS_BLIT_COPY);
  }
}

}  // namespace

const uint32_t kPlotInputColor = RAS_MakePixel(255, 90, 160, 230);
const uint32_t kPlotOutputColor = RAS_MakePixel(255, 250, 150, 40);
const uint32_t kPlotBackground = RAS_MakePixel(255, 12, 13, 15);

// A frame's column is frame × width / frames, clamped to the range 0..width−1. With 441000 frames
// and a width of 1576, frame 441000 gives 1576, which is clamped to 1575. With no frames or no
// width the result is 0.
int PlotLayout::ColumnOfFrame(long long frame) const
{
  if (frames <= 0 || plotWidth <= 0) return 0;
  const long long c = frame * plotWidth / frames;
  return static_cast<int>(std::max(0LL, std::min<long long>(plotWidth - 1, c)));
}

// With 441000 frames and a width of 1576, column 1 gives (441000 + 1575) / 1576 = 280, and
// ColumnOfFrame(280) is indeed 1. The max avoids a division by zero when the width is 0.
long long PlotLayout::FirstFrameOfColumn(int column) const
{
  // The smallest frame whose column is 'column': ceil(column * frames / width).
  return (static_cast<long long>(column) * frames + plotWidth - 1) / std::max(plotWidth, 1);
}

PlotLayout MakePlotLayout(int inputChannels, int outputChannels, long long frames, int width)
{
  PlotLayout l;
  // The width is raised to at least 40, which leaves at least 16 columns between the margins.
  l.width = std::max(width, 2 * kMargin + 16);
  l.plotLeft = kMargin;
  l.plotWidth = l.width - 2 * kMargin;
  l.frames = frames;
  int y = kMargin;
  for (int group = 0; group < 2; ++group)
  {
    const int n = group == 0 ? inputChannels : outputChannels;
    for (int c = 0; c < n; ++c)
    {
      l.lanes.push_back({y, kLaneHeight, group == 1, c});
      y += kLaneHeight + kLaneGap;
    }
    // After the input lanes, the gap between groups takes the place of the usual lane gap.
    if (group == 0) y += kGroupGap - kLaneGap;
  }
  // The gap after the last lane is dropped and the bottom margin added.
  l.height = y - kLaneGap + kMargin;
  return l;
}

// A layout with no lanes, built only to read the plot width for a given picture width.
int PlotColumns(int width)
{
  return MakePlotLayout(0, 0, 0, width).plotWidth;
}

bool WritePlot(const std::string& path, const PlotEnvelope* input, const PlotEnvelope& output, const PlotGrid& grid,
               std::string* error)
{
  const long long frames = output.NumFrames();
  const int inChannels = input ? input->NumChannels() : 0;
  const PlotLayout layout = MakePlotLayout(inChannels, output.NumChannels(), frames);
  RAS_MemBitmap bmp(layout.width, layout.height);
  // A bitmap smaller than requested is taken as a failed allocation.
  if (bmp.getWidth() != layout.width || bmp.getHeight() != layout.height)
  {
    *error = "out of memory for the plot";
    return false;
  }
  RAS_FillRect(&bmp, 0, 0, layout.width, layout.height, kPlotBackground, 1.0f, RAS_BLIT_COPY);
  // Lane names; without any usable font the plot simply goes without them.
  std::unique_ptr<RAS_Font> font(RAS_Font::Create("DejaVu Sans", 13, 400, false, RAS_FONT_QUALITY_ANTIALIASED));
  if (font) font->SetTextColor(kLabelColor);
  for (const PlotLane& lane : layout.lanes)
  {
    RAS_FillRect(&bmp, layout.plotLeft, lane.top, layout.plotWidth, lane.height, kLaneBackground, 1.0f, RAS_BLIT_COPY);
    RAS_FillRect(&bmp, layout.plotLeft, lane.top + lane.height / 2, layout.plotWidth, 1, kZeroLine, 1.0f,
                 RAS_BLIT_COPY);
    DrawGrid(&bmp, layout, lane, grid);
    // Input lanes exist only when input is non-null, because inChannels is 0 otherwise, so the
    // dereference is reached only with an envelope.
    const PlotEnvelope& src = lane.output ? output : *input;
    DrawWave(&bmp, layout, lane, src, lane.channel, lane.output ? kPlotOutputColor : kPlotInputColor);
    if (font)
    {
      // Labels read L and R for stereo, use 1-based numbers above two channels, and carry no
      // suffix for mono.
      const int channels = src.NumChannels();
      std::string label = lane.output ? "output" : "input";
      if (channels == 2)
        label += lane.channel == 0 ? " L" : " R";
      else if (channels > 2)
        label += " " + std::to_string(lane.channel + 1);
      RECT r = {layout.plotLeft + 6, lane.top + 3, layout.plotLeft + 200, lane.top + 3 + font->GetLineHeight()};
      font->DrawText(&bmp, label.c_str(), -1, &r, RAS_DT_LEFT | RAS_DT_TOP);
    }
  }
  if (!RAS_SavePNG(path.c_str(), &bmp, false))
  {
    *error = "cannot write the plot '" + path + "'";
    return false;
  }
  return true;
}

bool WritePlot(const std::string& path, const AudioData& input, const AudioData& output, const PlotGrid& grid,
               std::string* error)
{
  // Both envelopes span the longer of the two lengths, so their columns cover the same frames.
  const long long frames = std::max(input.NumFrames(), output.NumFrames());
  const int columns = PlotColumns();
  PlotEnvelope in(columns, input.NumChannels(), frames), out(columns, output.NumChannels(), frames);
  auto gather = [](PlotEnvelope& env, const AudioData& a)
  {
    std::vector<const double*> ptrs;
    for (const auto& c : a.channels) ptrs.push_back(c.data());
    // The whole signal goes in as one call, with one pointer per channel.
    env.Add(ptrs.data(), static_cast<int>(a.NumFrames()));
  };
  gather(in, input);
  gather(out, output);
  in.Finish(frames);
  out.Finish(frames);
  return WritePlot(path, &in, out, grid, error);
}

}  // namespace qvrender
