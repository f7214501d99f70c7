#pragma once
// Writes audio block by block, so a render of any length needs the memory of
// one block. Files go through libsndfile onto an open descriptor (the renderer
// hands it a temporary file); pipes and terminals, which cannot seek back to
// finish a header, get a WAV stream whose header is written first.
//
// Integer samples are quantised here, not by libsndfile: scaled by a power of
// two, rounded and clipped, so an integer file read and written back unchanged
// is bit-identical. What clipping did is counted for the user.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/render/OutputFormat.h"

struct sf_private_tag;

namespace qvrender
{

struct ClipStats
{
  long long clipped = 0;    // samples beyond full scale in an integer or lossy output
  long long nonFinite = 0;  // NaN or infinite samples (written as 0 in integer outputs)
  double peak = 0.0;        // largest magnitude among the finite samples
};

class AudioWriter
{
public:
  AudioWriter() = default;
  ~AudioWriter();  // without Finish, the descriptor is closed as it stands
  AudioWriter(const AudioWriter&) = delete;
  AudioWriter& operator=(const AudioWriter&) = delete;

  // Takes ownership of fd. A descriptor that cannot seek (a pipe) gets a WAV
  // stream announcing 'frames' (-1: not known, the stream runs to its end).
  bool Open(int fd, const std::string& name, const OutputFormat& format, int channels, double sampleRate,
            long long frames, std::string* error);
  bool Write(const double* const* channels, int frames, std::string* error);
  // Completes the file (or the stream, padded with silence up to the frames it
  // announced) and closes it.
  bool Finish(std::string* error);

  const ClipStats& Clipping() const { return mClip; }
  long long FramesWritten() const { return mFrames; }
  int NumChannels() const { return mChannels; }

private:
  bool Flush(std::string* error);
  bool WriteStream(const void* bytes, size_t size, std::string* error);

  static constexpr int kChunkFrames = 16384;
  void Close();

  sf_private_tag* mFile = nullptr;
  int mFd = -1;  // the stream's descriptor; libsndfile owns the file's
  bool mStream = false;
  std::string mName;
  OutputFormat mFormat;
  int mChannels = 0;
  int mBits = 0;  // 0: float samples
  long long mFrames = 0;
  long long mAnnounced = -1;
  int mPending = 0;  // frames in the chunk buffer
  ClipStats mClip;
  std::vector<int32_t> mInts;
  std::vector<int16_t> mShorts;
  std::vector<float> mFloats;
  std::vector<uint8_t> mBytes;
  std::vector<const double*> mCursor;  // where the block being taken in stands, per channel
};

// Left-justified 32-bit integer for a sample at the given bit depth (rounded
// to the nearest step, clipped to the depth's range; NaN becomes 0).
int32_t QuantiseSample(double x, int bits);

}  // namespace qvrender
