/*
 * Gathers the minimum and maximum of each channel per plot column while audio streams in block by
 * block. The constructor picks one of two modes. With a planned length there is one bin per
 * column, and frame f goes to f * columns / planned. Without one there are four fine bins per
 * column, each mBinFrames wide, and MergePairs doubles that width whenever the frames outgrow the
 * bins. Add cuts each block into runs that stay inside one bin and hands each run to GatherMinMax.
 * Finish redistributes the bins over the columns of the real length, and Column then reads the
 * result.
 */
#include "tools/render/PlotEnvelope.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tools/render/SampleConvert.h"

namespace qvrender
{
namespace
{

// Fine bins per column while the length is not known: the columns drawn from
// them at the end are then off by at most a quarter of a column.
constexpr int kBinsPerColumn = 4;
// A bin starts as lo = +inf, hi = -inf, so the first sample replaces both, and lo > hi still marks
// a bin that nothing was gathered into.
constexpr double kEmptyLo = std::numeric_limits<double>::infinity();
constexpr double kEmptyHi = -std::numeric_limits<double>::infinity();

}  // namespace

// Columns are clamped to at least 1 so the divisions by mColumns hold; a planned length of 0, not
// just a negative one, selects adaptive mode.
PlotEnvelope::PlotEnvelope(int columns, int channels, long long plannedFrames)
    : mColumns(std::max(columns, 1)), mPlanned(plannedFrames), mAdaptive(plannedFrames <= 0)
{
  // With 800 columns, adaptive mode starts with 3200 bins of one frame each.
  const size_t bins = static_cast<size_t>(mAdaptive ? mColumns * kBinsPerColumn : mColumns);
  mLo.assign(static_cast<size_t>(std::max(channels, 0)), std::vector<double>(bins, kEmptyLo));
  mHi.assign(static_cast<size_t>(std::max(channels, 0)), std::vector<double>(bins, kEmptyHi));
}

long long PlotEnvelope::FirstFrameOfBin(long long bin, long long frames) const
{
  // Rounds bin * frames / columns up: the first frame that BinOf puts in this bin. With 3 columns
  // over 10 frames, bin 1 starts at (10 + 2) / 3 = 4, and 4 * 3 / 10 = 1 agrees.
  return (bin * frames + mColumns - 1) / mColumns;
}

int PlotEnvelope::BinOf(long long frame) const
{
  if (mAdaptive) return static_cast<int>(frame / mBinFrames);
  // Frames beyond the planned length pile into the last column until Finish spreads them out.
  return static_cast<int>(std::min<long long>(mColumns - 1, frame * mColumns / mPlanned));
}

// Combines bins 2j and 2j+1 into bin j; writing j never overwrites a pair not yet read, since j <=
// 2j. The upper half is reset to empty and the bins become twice as wide.
void PlotEnvelope::MergePairs()
{
  for (size_t c = 0; c < mLo.size(); ++c)
  {
    std::vector<double>& lo = mLo[c];
    std::vector<double>& hi = mHi[c];
    const size_t half = lo.size() / 2;
    for (size_t j = 0; j < half; ++j)
    {
      lo[j] = std::min(lo[2 * j], lo[2 * j + 1]);
      hi[j] = std::max(hi[2 * j], hi[2 * j + 1]);
    }
    std::fill(lo.begin() + static_cast<long>(half), lo.end(), kEmptyLo);
    std::fill(hi.begin() + static_cast<long>(half), hi.end(), kEmptyHi);
  }
  mBinFrames *= 2;
}

void PlotEnvelope::Add(const double* const* channels, int frames)
{
  long long f = mPos;
  int i = 0;
  const long long bins = mAdaptive ? static_cast<long long>(mColumns) * kBinsPerColumn : mColumns;
  while (i < frames)
  {
    if (mAdaptive)
      while (f / mBinFrames >= bins) MergePairs();
    const int bin = BinOf(f);
    // A run stops at the end of its bin; the last fixed column has no end, so overflow frames stay
    // in it.
    long long end = std::numeric_limits<long long>::max();
    if (mAdaptive)
      end = (bin + 1LL) * mBinFrames;
    else if (bin + 1 < mColumns)
      end = FirstFrameOfBin(bin + 1, mPlanned);
    const int run = static_cast<int>(std::min<long long>(frames - i, end - f));
    for (size_t c = 0; c < mLo.size(); ++c) GatherMinMax(channels[c] + i, run, &mLo[c][bin], &mHi[c][bin]);
    i += run;
    f += run;
  }
  mPos = f;
}

void PlotEnvelope::Finish(long long totalFrames)
{
  // The default length is the planned one, otherwise the frames gathered.
  if (totalFrames < 0) totalFrames = mPlanned > 0 ? mPlanned : mPos;
  mTotal = totalFrames;
  // The fixed bins already are the columns of this length.
  if (!mAdaptive && totalFrames == mPlanned) return;

  // Spread the bins gathered over the columns of the real length: each column
  // takes every bin that shares a frame with it.
  std::vector<std::vector<double>> lo(mLo.size(), std::vector<double>(static_cast<size_t>(mColumns), kEmptyLo));
  std::vector<std::vector<double>> hi(mHi.size(), std::vector<double>(static_cast<size_t>(mColumns), kEmptyHi));
  const long long bins = static_cast<long long>(mLo.empty() ? 0 : mLo[0].size());
  // A length of 0 would divide by zero; the columns are then left empty.
  for (long long k = 0; k < bins && totalFrames > 0; ++k)
  {
    long long a, b;  // frames [a, b) of bin k
    if (mAdaptive)
    {
      a = k * mBinFrames;
      b = a + mBinFrames;
    }
    else
    {
      a = FirstFrameOfBin(k, mPlanned);
      // The last fixed bin reaches to every frame gathered, overflow included, and covers at least
      // one frame.
      b = k + 1 < mColumns ? FirstFrameOfBin(k + 1, mPlanned) : std::max(mPos, a + 1);
    }
    // Fixed bins can be empty when there are more columns than planned frames.
    if (b <= a) continue;
    const long long c0 = std::min<long long>(mColumns - 1, a * mColumns / totalFrames);
    // Bin frames [8, 16) with 5 columns over 20 frames give columns 8*5/20 = 2 through 15*5/20 =
    // 3.
    const long long c1 = std::min<long long>(mColumns - 1, (b - 1) * mColumns / totalFrames);
    for (size_t c = 0; c < mLo.size(); ++c)
    {
      // An empty bin would leave the column unchanged anyway; skipping it saves the loop.
      if (mLo[c][k] > mHi[c][k]) continue;
      for (long long col = c0; col <= c1; ++col)
      {
        lo[c][col] = std::min(lo[c][col], mLo[c][k]);
        hi[c][col] = std::max(hi[c][col], mHi[c][k]);
      }
    }
  }
  mLo.swap(lo);
  mHi.swap(hi);
  mAdaptive = false;
  // Now in fixed mode with the planned length equal to the total, so calling Finish again with the
  // same length returns at once.
  mPlanned = totalFrames;
}

bool PlotEnvelope::Column(int channel, int column, double* lo, double* hi) const
{
  if (channel < 0 || channel >= NumChannels() || column < 0 || column >= static_cast<int>(mLo[channel].size()))
    return false;
  *lo = mLo[channel][column];
  *hi = mHi[channel][column];
  return *lo <= *hi;
}

}  // namespace qvrender
