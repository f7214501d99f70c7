#pragma once
// Where a render's input comes from, block by block: an audio file, the
// built-in chord, silence, or samples in memory. A render asks for one block
// at a time, so its memory does not grow with the input's length.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/render/AudioFile.h"

struct sf_private_tag;

namespace qvrender
{

class AudioSource
{
public:
  virtual ~AudioSource() = default;
  virtual int NumChannels() const = 0;
  virtual double SampleRate() const = 0;
  // Frames the source will deliver; -1 when it cannot tell in advance.
  virtual long long NumFrames() const = 0;
  // Fills channels[c][0..n) for up to 'frames' frames and returns n; 0 at the end.
  virtual int Read(double* const* channels, int frames) = 0;
};

// An audio file through libsndfile (WAV, AIFF, FLAC, Ogg, ...), planar doubles
// in -1..1: integer samples are scaled by a power of two, so they stay exact.
class AudioFileSource : public AudioSource
{
public:
  AudioFileSource() = default;
  ~AudioFileSource() override;
  AudioFileSource(const AudioFileSource&) = delete;
  AudioFileSource& operator=(const AudioFileSource&) = delete;

  bool Open(const std::string& path, std::string* error);

  int NumChannels() const override { return mChannels; }
  double SampleRate() const override { return mSampleRate; }
  long long NumFrames() const override { return mFrames; }
  int Read(double* const* channels, int frames) override;

  ESampleFormat Format() const { return mFormat; }
  // The header announces more audio than the file holds (a file cut short):
  // only what it holds is read.
  bool CutShort() const { return mCutShort; }
  // Reading stopped before the announced length: damaged or cut-short data.
  bool EndedEarly() const { return mEndedEarly; }
  const std::string& EndReason() const { return mEndReason; }
  long long FramesRead() const { return mRead; }

private:
  // Read from the file in chunks of this many frames, whatever the block
  // size: a render of small blocks should not cost a system call for each.
  static constexpr int kChunkFrames = 16384;
  void FillChunk();
  template <typename T>
  void Deinterleave(const T* chunk, double scale, double* const* channels, int at, int frames) const;

  sf_private_tag* mFile = nullptr;
  int mChannels = 0;
  double mSampleRate = 0.0;
  long long mFrames = -1;
  ESampleFormat mFormat = ESampleFormat::kFloat32;
  bool mIntegers = false;
  bool mShortSamples = false;
  bool mCutShort = false;
  bool mEndedEarly = false;
  bool mDone = false;
  std::string mEndReason;
  long long mRead = 0;
  int mChunkFrames = 0;  // frames in the chunk buffer
  int mChunkPos = 0;     // frames of it already handed out
  std::vector<int32_t> mInts;
  std::vector<int16_t> mShorts;
  std::vector<double> mDoubles;
};

// Samples held in memory (tests and benchmarks render from these).
class MemorySource : public AudioSource
{
public:
  explicit MemorySource(const AudioData& audio) : mAudio(audio) {}
  int NumChannels() const override { return mAudio.NumChannels(); }
  double SampleRate() const override { return mAudio.sampleRate; }
  long long NumFrames() const override { return mAudio.NumFrames(); }
  int Read(double* const* channels, int frames) override;

private:
  const AudioData& mAudio;
  long long mPos = 0;
};

// Silence of a given length: the input of a render that has none.
class SilenceSource : public AudioSource
{
public:
  SilenceSource(int channels, double sampleRate, long long frames)
      : mChannels(channels), mSampleRate(sampleRate), mFrames(frames)
  {
  }
  int NumChannels() const override { return mChannels; }
  double SampleRate() const override { return mSampleRate; }
  long long NumFrames() const override { return mFrames; }
  int Read(double* const* channels, int frames) override;

private:
  int mChannels;
  double mSampleRate;
  long long mFrames;
  long long mPos = 0;
};

}  // namespace qvrender
