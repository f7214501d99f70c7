#include "tools/render/AudioSource.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "tools/render/SampleConvert.h"

namespace qvrender
{
namespace
{

constexpr int kMaxChannels = 64;

// Sizes that stream writers put in a header when they cannot know the length.
bool IsPlaceholderSize(unsigned long long size)
{
  return size == 0 || size >= 0xFFFFF000ULL;
}

// What the header says of the audio data, as libsndfile notes it in its log:
// a line such as "data : 800000 (should be 479964)" (WAV) or "SSND : ..."
// (AIFF), with the real size when the file is shorter than announced; other
// containers note an end that comes too soon in words.
struct DataChunkLog
{
  bool found = false;
  unsigned long long announced = 0;
  bool shorter = false;  // the file holds less than announced
};

DataChunkLog ReadDataChunkLog(SNDFILE* file)
{
  DataChunkLog d;
  char log[8192];
  std::memset(log, 0, sizeof log);
  sf_command(file, SFC_GET_LOG_INFO, log, sizeof log);
  log[sizeof log - 1] = '\0';
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);)
  {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) continue;
    line = line.substr(start);
    // Ogg: "File ended unexpectedly without an End-Of-Stream flag set."
    if (line.find("ended unexpectedly") != std::string::npos) d.shorter = true;
    const size_t colon = line.find(':');
    if ((line.rfind("data", 0) != 0 && line.rfind("SSND", 0) != 0) || colon == std::string::npos) continue;
    d.found = true;
    d.announced = std::strtoull(line.c_str() + colon + 1, nullptr, 10);
    const size_t should = line.find("(should be");
    if (should != std::string::npos && !IsPlaceholderSize(d.announced))
      d.shorter = d.shorter || d.announced > std::strtoull(line.c_str() + should + 10, nullptr, 10);
  }
  return d;
}

}  // namespace

AudioFileSource::~AudioFileSource()
{
  if (mFile) sf_close(mFile);
}

bool AudioFileSource::Open(const std::string& path, std::string* error)
{
  SF_INFO info;
  std::memset(&info, 0, sizeof info);
  errno = 0;
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file)
  {
    FILE* probe = std::fopen(path.c_str(), "rb");
    if (!probe)
    {
      *error = "cannot open '" + path + "': " + std::strerror(errno ? errno : ENOENT);
    }
    else
    {
      std::fclose(probe);
      *error = "cannot read '" + path + "' as audio: " + sf_strerror(nullptr);
    }
    return false;
  }
  if (info.channels < 1 || info.channels > kMaxChannels || info.samplerate < 1 || info.frames < 0)
  {
    sf_close(file);
    *error = "'" + path + "' has an unusable header (channels, sample rate or length)";
    return false;
  }
  mFile = file;
  mChannels = info.channels;
  mSampleRate = info.samplerate;
  mFrames = info.frames == SF_COUNT_MAX ? -1 : static_cast<long long>(info.frames);
  const int subtype = info.format & SF_FORMAT_SUBMASK;
  mIntegers = true;
  switch (subtype)
  {
    case SF_FORMAT_PCM_16:
      mShortSamples = true;
      mFormat = ESampleFormat::kPCM16;
      break;
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
      mFormat = ESampleFormat::kPCM16;
      break;
    case SF_FORMAT_PCM_24:
      mFormat = ESampleFormat::kPCM24;
      break;
    case SF_FORMAT_PCM_32:
      mFormat = ESampleFormat::kPCM32;
      break;
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
      mFormat = ESampleFormat::kFloat32;
      mIntegers = false;
      break;
    default:
      // Compressed or exotic: decoded as floats (lossy codecs go beyond full
      // scale, which integers would clip); written back with plenty of resolution.
      mFormat = ESampleFormat::kPCM24;
      mIntegers = false;
      break;
  }
  const DataChunkLog data = ReadDataChunkLog(file);
  mCutShort = data.shorter;
  // Read through a pipe, a stream's placeholder length is no length at all:
  // the audio runs until the stream ends.
  if (!info.seekable && data.found && IsPlaceholderSize(data.announced)) mFrames = -1;
  return true;
}

void AudioFileSource::FillChunk()
{
  mChunkPos = 0;
  mChunkFrames = 0;
  const size_t n = static_cast<size_t>(kChunkFrames) * static_cast<size_t>(mChannels);
  sf_count_t got = 0;
  // 16-bit files in libsndfile's own sample type (no conversion there);
  // other integers left-justified in 32 bits; the rest as doubles.
  if (mShortSamples)
  {
    if (mShorts.size() < n) mShorts.resize(n);
    got = sf_readf_short(mFile, mShorts.data(), kChunkFrames);
  }
  else if (mIntegers)
  {
    if (mInts.size() < n) mInts.resize(n);
    got = sf_readf_int(mFile, mInts.data(), kChunkFrames);
  }
  else
  {
    if (mDoubles.size() < n) mDoubles.resize(n);
    got = sf_readf_double(mFile, mDoubles.data(), kChunkFrames);
  }
  if (got < 0) got = 0;
  mChunkFrames = static_cast<int>(got);
  mRead += got;
  if (got < kChunkFrames)
  {
    mDone = true;
    const int err = sf_error(mFile);
    if (err != SF_ERR_NO_ERROR)
    {
      mEndedEarly = true;
      mEndReason = sf_strerror(mFile);
    }
    else if (mFrames >= 0 && mRead < mFrames)
    {
      mEndedEarly = true;
      mEndReason = "the data ends before the length its header announces";
    }
  }
}

template <typename T>
void AudioFileSource::Deinterleave(const T* chunk, double scale, double* const* channels, int at, int frames) const
{
  const int ch = mChannels;
  const T* base = chunk + static_cast<size_t>(mChunkPos) * ch;
  if (ch == 2)
  {
    double* l = channels[0] + at;
    double* r = channels[1] + at;
    for (int i = 0; i < frames; ++i)
    {
      l[i] = base[2 * i] * scale;
      r[i] = base[2 * i + 1] * scale;
    }
    return;
  }
  for (int c = 0; c < ch; ++c)
  {
    double* dst = channels[c] + at;
    for (int i = 0; i < frames; ++i) dst[i] = base[static_cast<size_t>(i) * ch + c] * scale;
  }
}

int AudioFileSource::Read(double* const* channels, int frames)
{
  if (!mFile || frames <= 0) return 0;
  int done = 0;
  while (done < frames)
  {
    if (mChunkPos == mChunkFrames)
    {
      if (mDone) break;
      FillChunk();
      if (mChunkFrames == 0) break;
    }
    const int take = std::min(frames - done, mChunkFrames - mChunkPos);
    // The power-of-two scales keep every integer exact in double.
    if (mShortSamples && mChannels == 2)
      DeinterleaveShorts(mShorts.data() + static_cast<size_t>(mChunkPos) * 2, take, channels[0] + done,
                         channels[1] + done);
    else if (mShortSamples)
      Deinterleave(mShorts.data(), 1.0 / 32768.0, channels, done, take);
    else if (mIntegers)
      Deinterleave(mInts.data(), 1.0 / 2147483648.0, channels, done, take);
    else
      Deinterleave(mDoubles.data(), 1.0, channels, done, take);
    mChunkPos += take;
    done += take;
  }
  return done;
}

int MemorySource::Read(double* const* channels, int frames)
{
  const long long left = mAudio.NumFrames() - mPos;
  const int n = static_cast<int>(std::max(0LL, std::min<long long>(frames, left)));
  for (int c = 0; c < mAudio.NumChannels(); ++c)
    std::copy(mAudio.channels[c].begin() + mPos, mAudio.channels[c].begin() + mPos + n, channels[c]);
  mPos += n;
  return n;
}

int SilenceSource::Read(double* const* channels, int frames)
{
  const long long left = mFrames - mPos;
  const int n = static_cast<int>(std::max(0LL, std::min<long long>(frames, left)));
  for (int c = 0; c < mChannels; ++c) std::fill(channels[c], channels[c] + n, 0.0);
  mPos += n;
  return n;
}

}  // namespace qvrender
