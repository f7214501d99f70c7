#pragma once
// What a waveform plot needs of a signal: the minimum and maximum of each
// channel in every pixel column, gathered block by block while the audio goes
// past, so a plot of an hour costs no more memory than one of a second.
//
// With the length known in advance, frame f belongs to column f * columns /
// frames, exactly as the plot lays it out. Without it (or when the audio
// turns out longer or shorter), the frames are gathered into fine bins that
// are merged as the signal grows, and spread over the columns at the end.

#include <vector>

namespace qvrender
{

class PlotEnvelope
{
public:
  // plannedFrames < 0: the length is not known in advance.
  PlotEnvelope(int columns, int channels, long long plannedFrames);

  void Add(const double* const* channels, int frames);
  // Maps the columns onto the frames there were (the planned length, when it
  // is not given) and ends the gathering.
  void Finish(long long totalFrames = -1);

  int NumColumns() const { return mColumns; }
  int NumChannels() const { return static_cast<int>(mLo.size()); }
  // The frames the columns cover (after Finish).
  long long NumFrames() const { return mTotal; }
  // false when the column holds no finite sample of the channel.
  bool Column(int channel, int column, double* lo, double* hi) const;

private:
  int BinOf(long long frame) const;
  long long FirstFrameOfBin(long long bin, long long frames) const;
  void MergePairs();

  int mColumns;
  long long mPlanned;
  long long mPos = 0;  // frames gathered
  long long mTotal = 0;
  long long mBinFrames = 1;  // adaptive mode: frames per bin
  bool mAdaptive;
  std::vector<std::vector<double>> mLo, mHi;  // [channel][bin]
};

}  // namespace qvrender
