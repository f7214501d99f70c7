#pragma once
// The process frame's state, a part of IEffectBase: the legal channel
// configurations, one record per input and output channel, the two arrays the
// render loop sees (one entry per channel), and the scratch buffers through
// which 32-bit host audio and unconnected channels reach it. The base's channel
// and buffer operations forward here; its ProcessBlock drives one block through.
//
// Nothing here allocates while the host keeps to the block size it announced;
// a host that hands over more frames grows the scratch buffers first.

#include <string>
#include <vector>

class IProcessFrame
{
public:
  // One legal configuration of the channel I/O string ("1-1 2-2" gives (1,1), (2,2)).
  struct ChannelIO
  {
    int mIn = 0;
    int mOut = 0;
  };

  // Per input channel. The render loop reads the channel through its entry of the
  // input array; scratch holds converted 32-bit input, or zeros when unconnected.
  struct InChannel
  {
    bool mConnected = false;
    double** mSrc = nullptr;  // entry of the input array for this channel
    std::vector<double> mScratch;
    std::string mLabel;
  };

  // Per output channel. The render loop writes through its entry of the output
  // array; that is the scratch buffer when the host is 32-bit (converted into
  // mFloatDest afterwards) or the channel is unconnected.
  struct OutChannel
  {
    bool mConnected = false;
    double** mDest = nullptr;  // entry of the output array for this channel
    float* mFloatDest = nullptr;
    std::vector<double> mScratch;
    std::string mLabel;
  };

  // channelIOStr: legal configurations "nIn-nOut" separated by spaces; the channel
  // counts are the largest nIn and nOut. Null: no configurations, no channels.
  explicit IProcessFrame(const char* channelIOStr);
  // The most channels either side can have; a count beyond it in the string is
  // kept in its pair but sizes nothing.
  static constexpr int kMaxChannels = 1024;
  IProcessFrame(const IProcessFrame&) = delete;
  IProcessFrame& operator=(const IProcessFrame&) = delete;

  int NInChannels() const { return static_cast<int>(mInChannels.size()); }
  int NOutChannels() const { return static_cast<int>(mOutChannels.size()); }
  int NChannelIO() const { return static_cast<int>(mChannelIO.size()); }
  // Pair idx of the string, in string order (idx within 0 .. NChannelIO() - 1).
  const ChannelIO& GetChannelIO(int idx) const { return mChannelIO[static_cast<size_t>(idx)]; }
  // A negative argument matches any count.
  bool LegalIO(int nIn, int nOut) const;

  // The range idx .. min(idx + n, count) - 1. A disconnected input reads its scratch
  // buffer, cleared so no earlier block's audio shows through; a disconnected
  // output is written to its scratch buffer and never reaches the host.
  void SetInputConnections(int idx, int n, bool connected);
  void SetOutputConnections(int idx, int n, bool connected);
  bool IsInConnected(int chIdx) const;
  bool IsOutConnected(int chIdx) const;
  void SetInputLabel(int idx, const char* label);
  void SetOutputLabel(int idx, const char* label);
  const char* GetInputLabel(int idx) const;
  const char* GetOutputLabel(int idx) const;
  // Buses 0 and 1 only; "" when not set.
  void SetBusLabel(bool input, int idx, const char* label);
  const char* GetBusLabel(bool input, int idx) const;

  // Every scratch buffer sized to blockSize samples and zeroed; nothing when the
  // size is unchanged. A negative size counts as 0.
  void SetBlockSize(int blockSize);
  int GetBlockSize() const { return mBlockSize; }
  // Grows every scratch buffer to hold nFrames samples, keeping what they hold and
  // re-pointing the array entries that pointed at them.
  void EnsureScratch(int nFrames);
  void ZeroScratchBuffers();

  // One host pointer is consumed per connected channel of the range, in channel
  // order; a null pointer (or array) is silence on input and a discarded output.
  void AttachInputs(int idx, int n, double** ppData, int nFrames);
  void AttachInputs(int idx, int n, float** ppData, int nFrames);
  void AttachOutputs(int idx, int n, double** ppData);
  void AttachOutputs(int idx, int n, float** ppData);
  // Every connected output channel's doubles, converted to float, written (or
  // added) into the host's 32-bit buffer. A result that would be subnormal is
  // handed over as a zero of its sign: a host that sums or processes it further
  // would otherwise crawl through denormal arithmetic on decay tails.
  void ConvertOutputs(int nFrames, bool accumulate);

  double** InData() { return mInData.data(); }
  double** OutData() { return mOutData.data(); }

private:
  template <typename T>
  void AttachHostInputs(int idx, int n, T** ppData, int nFrames);
  template <typename T>
  void AttachHostOutputs(int idx, int n, T** ppData);

  std::vector<ChannelIO> mChannelIO;
  std::vector<double*> mInData;
  std::vector<double*> mOutData;
  std::vector<InChannel> mInChannels;
  std::vector<OutChannel> mOutChannels;
  std::string mBusLabels[2][2];  // [input, output][bus 0, 1]
  int mBlockSize = 0;
  int mScratchFrames = 0;  // every scratch buffer holds at least this many samples
};
