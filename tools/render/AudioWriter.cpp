#include "tools/render/AudioWriter.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "tools/render/SampleConvert.h"

namespace qvrender
{
namespace
{

int Bits(ESampleFormat f)
{
  switch (f)
  {
    case ESampleFormat::kPCM16:
      return 16;
    case ESampleFormat::kPCM24:
      return 24;
    case ESampleFormat::kPCM32:
      return 32;
    case ESampleFormat::kFloat32:
      return 0;
  }
  return 0;
}

void PutLE(std::vector<uint8_t>* b, uint32_t v, int bytes)
{
  for (int i = 0; i < bytes; ++i) b->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutTag(std::vector<uint8_t>* b, const char* tag)
{
  b->insert(b->end(), tag, tag + 4);
}

// The RIFF header of a stream: sizes from the announced length, or the
// largest values when it is not known (readers then take the data to the end).
std::vector<uint8_t> WavStreamHeader(int channels, int rate, int bits, long long frames)
{
  const bool isFloat = bits == 0;
  const int bytesPerSample = isFloat ? 4 : bits / 8;
  const uint32_t blockAlign = static_cast<uint32_t>(channels * bytesPerSample);
  const long long data = frames >= 0 ? frames * blockAlign : -1;
  const uint32_t fmtSize = isFloat ? 18 : 16;
  const uint32_t factSize = isFloat ? 12 : 0;
  const long long riff = data >= 0 ? 4 + (8 + fmtSize) + factSize + 8 + data : -1;
  auto clamp32 = [](long long v) { return (v < 0 || v > 0xFFFFFFFFLL) ? 0xFFFFFFFFu : static_cast<uint32_t>(v); };
  std::vector<uint8_t> h;
  PutTag(&h, "RIFF");
  PutLE(&h, clamp32(riff), 4);
  PutTag(&h, "WAVE");
  PutTag(&h, "fmt ");
  PutLE(&h, fmtSize, 4);
  PutLE(&h, isFloat ? 3 : 1, 2);  // IEEE float, or integer PCM
  PutLE(&h, static_cast<uint32_t>(channels), 2);
  PutLE(&h, static_cast<uint32_t>(rate), 4);
  PutLE(&h, static_cast<uint32_t>(rate) * blockAlign, 4);
  PutLE(&h, blockAlign, 2);
  PutLE(&h, static_cast<uint32_t>(bytesPerSample * 8), 2);
  if (isFloat)
  {
    PutLE(&h, 0, 2);  // no extension
    PutTag(&h, "fact");
    PutLE(&h, 4, 4);
    PutLE(&h, clamp32(frames), 4);
  }
  PutTag(&h, "data");
  PutLE(&h, clamp32(data), 4);
  return h;
}

// scale = 2^(bits - 1), shift = 32 - bits. Rounded to the nearest step, then
// clipped to the depth's range; NaN becomes 0. (Values beyond the range are
// first brought just outside it, where rounding cannot overflow.)
inline int32_t Quantise(double x, double scale, int shift)
{
  double y = x * scale;
  if (!(y == y)) y = 0.0;
  if (y > scale) y = scale;
  if (y < -scale - 1.0) y = -scale - 1.0;
  const int64_t q = std::min<int64_t>(static_cast<int64_t>(scale) - 1,
                                      std::max<int64_t>(-static_cast<int64_t>(scale), std::llrint(y)));
  // Shifted into the top bits so libsndfile's own narrowing (a right shift) is exact.
  return static_cast<int32_t>(static_cast<uint32_t>(q) << shift);
}

// Planar channels (one or two, as outputs are) into one interleaved buffer.
template <typename T, typename Convert>
void Interleave(const double* const* channels, int count, int frames, T* dst, const Convert& convert)
{
  if (count == 2)
  {
    const double* l = channels[0];
    const double* r = channels[1];
    for (int i = 0; i < frames; ++i)
    {
      dst[2 * i] = convert(l[i]);
      dst[2 * i + 1] = convert(r[i]);
    }
    return;
  }
  for (int c = 0; c < count; ++c)
    for (int i = 0; i < frames; ++i) dst[static_cast<size_t>(i) * count + c] = convert(channels[c][i]);
}

}  // namespace

int32_t QuantiseSample(double x, int bits)
{
  return Quantise(x, std::ldexp(1.0, bits - 1), 32 - bits);
}

AudioWriter::~AudioWriter()
{
  Close();
}

void AudioWriter::Close()
{
  if (mFile) sf_close(mFile);
  mFile = nullptr;
  if (mFd >= 0) close(mFd);
  mFd = -1;
}

bool AudioWriter::Open(int fd, const std::string& name, const OutputFormat& format, int channels, double sampleRate,
                       long long frames, std::string* error)
{
  Close();
  mName = name;
  mFormat = format;
  mChannels = channels;
  mBits = format.lossy ? 0 : Bits(format.sample);
  mFrames = 0;
  mAnnounced = frames;
  mClip = ClipStats();
  const int rate = static_cast<int>(std::lround(sampleRate));
  if (channels < 1 || rate < 1)
  {
    close(fd);
    *error = "nothing to write to '" + name + "'";
    return false;
  }
  mPending = 0;
  mCursor.assign(static_cast<size_t>(std::max(channels, 0)), nullptr);
  const size_t chunk = static_cast<size_t>(kChunkFrames) * static_cast<size_t>(channels);
  mFloats.assign(mBits == 0 ? chunk : 0, 0.0f);
  mStream = lseek(fd, 0, SEEK_CUR) < 0 && errno == ESPIPE;
  mShorts.assign(mBits == 16 && !mStream ? chunk : 0, 0);
  mInts.assign(mBits != 0 && !(mBits == 16 && !mStream) ? chunk : 0, 0);
  if (mStream)
  {
    if ((format.sfFormat & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAV || format.lossy)
    {
      close(fd);
      *error = "cannot stream " + format.name + " to '" + name + "' (a pipe): only WAV can be written there";
      return false;
    }
    mFd = fd;
    const std::vector<uint8_t> header = WavStreamHeader(channels, rate, mBits, frames);
    return WriteStream(header.data(), header.size(), error);
  }
  SF_INFO info;
  std::memset(&info, 0, sizeof info);
  info.channels = channels;
  info.samplerate = rate;
  info.format = format.sfFormat;
  if (!sf_format_check(&info))
  {
    close(fd);
    *error = "cannot write " + format.name + " with " + std::to_string(channels) + " channels at " +
             std::to_string(rate) + " Hz ('" + name + "')";
    return false;
  }
  mFile = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
  if (!mFile)
  {
    close(fd);
    *error = "cannot write " + format.name + " to '" + name + "': " + sf_strerror(nullptr);
    return false;
  }
  // No PEAK chunk in float files: it carries the time of writing, so two
  // renders of the same audio would differ in their bytes.
  sf_command(mFile, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
  return true;
}

bool AudioWriter::WriteStream(const void* bytes, size_t size, std::string* error)
{
  const auto* p = static_cast<const uint8_t*>(bytes);
  while (size > 0)
  {
    const ssize_t n = write(mFd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
    {
      *error = "cannot write to '" + mName + "': " + std::strerror(n < 0 ? errno : EIO);
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool AudioWriter::Write(const double* const* channels, int frames, std::string* error)
{
  if (!mFile && mFd < 0)
  {
    *error = "'" + mName + "' is not open for writing";
    return false;
  }
  if (frames <= 0) return true;
  const int ch = mChannels;

  // A quick pass over the block: its largest magnitude, and whether any
  // sample is not finite. Only a block that reaches full scale, or holds
  // such a sample, is looked at closely.
  const double limit = mBits == 0 ? (mFormat.lossy ? 1.0 : INFINITY) : 1.0 - std::ldexp(1.0, -mBits);
  double blockPeak = 0.0;
  bool nonFinite = false;
  for (int c = 0; c < ch; ++c) ScanPeak(channels[c], frames, &blockPeak, &nonFinite);
  const bool careful = nonFinite || blockPeak >= limit;
  if (careful)
  {
    blockPeak = 0.0;
    const double lowest = -1.0 - std::ldexp(1.0, -mBits);
    for (int c = 0; c < ch; ++c)
    {
      const double* src = channels[c];
      for (int i = 0; i < frames; ++i)
      {
        const double v = src[i];
        if (!std::isfinite(v))
        {
          ++mClip.nonFinite;
          continue;
        }
        const double a = std::fabs(v);
        blockPeak = a > blockPeak ? a : blockPeak;
        if (mBits != 0 && (v >= limit || v < lowest))
          ++mClip.clipped;  // beyond the largest step or below the most negative one
        else if (mFormat.lossy && a > 1.0)
          ++mClip.clipped;  // decoders of the lossy codecs clip it
      }
    }
  }
  mClip.peak = std::max(mClip.peak, blockPeak);

  // Into the chunk buffer, flushed whenever it is full: files are written in
  // large pieces whatever the block size.
  const double scale = mBits == 0 ? 1.0 : std::ldexp(1.0, mBits - 1);
  const int shift = 32 - mBits;
  const double* const* from = mCursor.data();
  int done = 0;
  while (done < frames)
  {
    const int take = std::min(frames - done, kChunkFrames - mPending);
    for (int c = 0; c < ch; ++c) mCursor[c] = channels[c] + done;
    const size_t at = static_cast<size_t>(mPending) * static_cast<size_t>(ch);
    // Stereo without clipping, the common case, goes through the vector loops.
    const bool fastStereo = ch == 2 && !careful;
    if (mBits == 0 && ch == 2)
      InterleaveFloat(from[0], from[1], take, mFloats.data() + at);
    else if (mBits == 0)
      Interleave(from, ch, take, mFloats.data() + at, [](double v) { return static_cast<float>(v); });
    else if (mBits == 16 && !mStream && fastStereo)
      InterleaveRound16(from[0], from[1], take, mShorts.data() + at);
    else if (mBits == 16 && !mStream && careful)
      Interleave(from, ch, take, mShorts.data() + at,
                 [=](double v) { return static_cast<int16_t>(Quantise(v, scale, 16) >> 16); });
    else if (mBits == 16 && !mStream)
      Interleave(from, ch, take, mShorts.data() + at,
                 [=](double v) { return static_cast<int16_t>(RoundToInt(v * scale)); });
    else if (fastStereo)
      InterleaveRound32(from[0], from[1], take, scale, shift, mInts.data() + at);
    else if (careful)
      Interleave(from, ch, take, mInts.data() + at, [=](double v) { return Quantise(v, scale, shift); });
    else
      Interleave(from, ch, take, mInts.data() + at,
                 [=](double v) { return static_cast<int32_t>(static_cast<uint32_t>(RoundToInt(v * scale)) << shift); });
    mPending += take;
    done += take;
    mFrames += take;
    if (mPending == kChunkFrames && !Flush(error)) return false;
  }
  return true;
}

bool AudioWriter::Flush(std::string* error)
{
  const int frames = mPending;
  mPending = 0;
  if (frames == 0) return true;
  const size_t n = static_cast<size_t>(frames) * static_cast<size_t>(mChannels);
  if (mStream)
  {
    mBytes.clear();
    if (mBits == 0)
    {
      for (size_t k = 0; k < n; ++k)
      {
        uint32_t u;
        std::memcpy(&u, &mFloats[k], 4);
        PutLE(&mBytes, u, 4);
      }
    }
    else
    {
      const int bytes = mBits / 8;
      for (size_t k = 0; k < n; ++k) PutLE(&mBytes, static_cast<uint32_t>(mInts[k]) >> (32 - mBits), bytes);
    }
    return WriteStream(mBytes.data(), mBytes.size(), error);
  }
  const sf_count_t put = mBits == 0    ? sf_writef_float(mFile, mFloats.data(), frames)
                         : mBits == 16 ? sf_writef_short(mFile, mShorts.data(), frames)
                                       : sf_writef_int(mFile, mInts.data(), frames);
  if (put != frames)
  {
    *error = "error writing '" + mName + "': " + sf_strerror(mFile);
    return false;
  }
  return true;
}

bool AudioWriter::Finish(std::string* error)
{
  if ((mFile || mFd >= 0) && !Flush(error)) return false;
  if (mStream && mFd >= 0)
  {
    // A stream whose header announced more than was rendered (an input that
    // ended early) is completed with silence, so readers find what it promised.
    if (mAnnounced > mFrames)
    {
      std::vector<double> zeros(4096, 0.0);
      std::vector<const double*> ptrs(static_cast<size_t>(mChannels), zeros.data());
      while (mFrames < mAnnounced)
      {
        const int n = static_cast<int>(std::min<long long>(4096, mAnnounced - mFrames));
        if (!Write(ptrs.data(), n, error)) return false;
      }
      if (!Flush(error)) return false;
    }
    const int fd = mFd;
    mFd = -1;
    if (close(fd) != 0 && errno != EINTR)
    {
      *error = "cannot finish writing '" + mName + "': " + std::strerror(errno);
      return false;
    }
    return true;
  }
  if (!mFile)
  {
    *error = "'" + mName + "' is not open for writing";
    return false;
  }
  SNDFILE* f = mFile;
  mFile = nullptr;
  if (sf_close(f) != 0)
  {
    *error = "error finishing '" + mName + "'";
    return false;
  }
  return true;
}

}  // namespace qvrender
