// The waveform plot: a gated signal shows gaps exactly over its closed steps.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "framework/raster/RAS_Draw.h"
#include "framework/raster/RAS_PNG.h"
#include "tests/tools/PlotCheck.h"
#include "tests/tools/TestSupport.h"
#include "tools/render/PlotEnvelope.h"
#include "tools/render/WaveformPlot.h"

using qvrender::AudioData;

namespace
{

TEST(WaveformPlot, LayoutMapsFramesToColumns)
{
  const qvrender::PlotLayout l = qvrender::MakePlotLayout(2, 2, 100000, 1000);
  ASSERT_EQ(l.lanes.size(), 4u);
  EXPECT_FALSE(l.lanes[1].output);
  EXPECT_TRUE(l.lanes[2].output);
  EXPECT_EQ(l.lanes[3].channel, 1);
  EXPECT_GT(l.lanes[2].top, l.lanes[1].top + l.lanes[1].height);
  for (int c : {0, 1, 17, l.plotWidth - 1})
  {
    EXPECT_EQ(l.ColumnOfFrame(l.FirstFrameOfColumn(c)), c);
    EXPECT_EQ(l.ColumnOfFrame(l.FirstFrameOfColumn(c) - 1), c == 0 ? 0 : c - 1);
  }
}

// Two bars of a steady tone, gated in sixteenths by a pattern: the output
// lanes hold waveform in on steps only; the input lanes everywhere.
TEST(WaveformPlot, GapsOverOffSteps)
{
  const char* pattern = "1110100011001011";
  const double rate = 44100, tempo = 120;
  const long long stepFrames = 5512;  // a sixteenth at 120 BPM, rounded down
  AudioData in;
  in.sampleRate = rate;
  in.channels.assign(2, std::vector<double>(static_cast<size_t>(stepFrames * 32)));
  for (auto& c : in.channels)
    for (size_t i = 0; i < c.size(); ++i) c[i] = 0.5 * std::sin(i * 0.05);
  AudioData out = in;
  for (auto& c : out.channels)
    for (size_t i = 0; i < c.size(); ++i)
      if (pattern[(i / stepFrames) % 16] == '0') c[i] = 0.0;

  qvtest::ScratchDir dir;
  qvrender::PlotGrid grid;
  grid.tempo = tempo;
  grid.sampleRate = rate;
  std::string error;
  ASSERT_TRUE(qvrender::WritePlot(dir.Path("p.png"), in, out, grid, &error)) << error;
  std::unique_ptr<RAS_IBitmap> png(RAS_LoadPNG(dir.Path("p.png").c_str(), nullptr));
  ASSERT_TRUE(png);
  const qvrender::PlotLayout layout = qvrender::MakePlotLayout(2, 2, in.NumFrames());
  ASSERT_EQ(png->getWidth(), layout.width);
  ASSERT_EQ(png->getHeight(), layout.height);
  for (int step = 0; step < 32; ++step)
  {
    const bool on = pattern[step % 16] == '1';
    const long long mid = step * stepFrames + stepFrames / 2;
    EXPECT_EQ(qvtest::WaveformAt(png.get(), layout, mid, true), on) << "output, step " << step;
    EXPECT_TRUE(qvtest::WaveformAt(png.get(), layout, mid, false)) << "input, step " << step;
  }
}

// The envelope a render gathers block by block: with the length known, each
// column holds exactly the minimum and maximum of its frames; without it (a
// stream), each column covers its own frames and at most its neighbours'.
TEST(PlotEnvelope, ColumnsFromBlocks)
{
  const long long frames = 123457;
  const int columns = 300;
  std::vector<double> a(static_cast<size_t>(frames));
  for (long long i = 0; i < frames; ++i) a[i] = std::sin(i * 0.001) * (1.0 + (i % 977) * 1e-3);
  a[5000] = NAN;  // not drawn, not counted
  auto gather = [&](long long planned, int block)
  {
    qvrender::PlotEnvelope env(columns, 1, planned);
    for (long long at = 0; at < frames; at += block)
    {
      const double* p = a.data() + at;
      env.Add(&p, static_cast<int>(std::min<long long>(block, frames - at)));
    }
    env.Finish(frames);
    return env;
  };
  const qvrender::PlotLayout layout = [&]
  {
    qvrender::PlotLayout l;
    l.frames = frames;
    l.plotWidth = columns;
    return l;
  }();
  auto exact = [&](int c0, int c1, double* lo, double* hi)
  {
    *lo = INFINITY;
    *hi = -INFINITY;
    for (long long f = layout.FirstFrameOfColumn(std::max(c0, 0));
         f < std::min(frames, layout.FirstFrameOfColumn(std::min(c1, columns - 1) + 1)); ++f)
      if (std::isfinite(a[f]))
      {
        *lo = std::min(*lo, a[f]);
        *hi = std::max(*hi, a[f]);
      }
  };
  const qvrender::PlotEnvelope known = gather(frames, 512);
  const qvrender::PlotEnvelope streamed = gather(-1, 333);
  EXPECT_EQ(streamed.NumFrames(), frames);
  for (int c = 0; c < columns; ++c)
  {
    double lo, hi, elo, ehi, nlo, nhi, slo, shi;
    exact(c, c, &elo, &ehi);
    ASSERT_TRUE(known.Column(0, c, &lo, &hi));
    EXPECT_EQ(lo, elo) << c;
    EXPECT_EQ(hi, ehi) << c;
    ASSERT_TRUE(streamed.Column(0, c, &slo, &shi));
    exact(c - 1, c + 1, &nlo, &nhi);
    EXPECT_LE(slo, elo) << c;
    EXPECT_GE(shi, ehi) << c;
    EXPECT_GE(slo, nlo) << c;
    EXPECT_LE(shi, nhi) << c;
  }
}

}  // namespace
