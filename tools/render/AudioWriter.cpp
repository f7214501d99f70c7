#include "tools/render/AudioWriter.h"

#include <sndfile.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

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

// scale = 2^(bits - 1), shift = 32 - bits.
inline int32_t Quantise(double x, double scale, int shift)
{
  double q = std::nearbyint(x * scale);
  if (!(q == q)) q = 0.0;  // NaN
  const double hi = scale - 1.0;
  if (q > hi) q = hi;
  if (q < -scale) q = -scale;
  const int64_t v = static_cast<int64_t>(q);
  // Shifted into the top bits so libsndfile's own narrowing (a right shift) is exact.
  return static_cast<int32_t>(static_cast<uint32_t>(v) << shift);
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
  mStream = lseek(fd, 0, SEEK_CUR) < 0 && errno == ESPIPE;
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
  const size_t n = static_cast<size_t>(frames) * static_cast<size_t>(mChannels);
  const bool lossy = mFormat.lossy;
  double peak = mClip.peak;
  long long clipped = 0, nonFinite = 0;
  if (mBits == 0)
  {
    if (mFloats.size() < n) mFloats.resize(n);
    for (int c = 0; c < mChannels; ++c)
    {
      const double* src = channels[c];
      float* dst = mFloats.data() + c;
      for (int i = 0; i < frames; ++i)
      {
        const double v = src[i];
        const double a = std::fabs(v);
        if (!(a <= 1.0))  // beyond full scale, or not a number
        {
          if (!std::isfinite(v))
            ++nonFinite;
          else if (lossy)
            ++clipped;  // decoders of the lossy codecs clip it
        }
        if (a > peak && std::isfinite(v)) peak = a;
        dst[static_cast<size_t>(i) * mChannels] = static_cast<float>(v);
      }
    }
  }
  else
  {
    if (mInts.size() < n) mInts.resize(n);
    const double scale = std::ldexp(1.0, mBits - 1);
    const int shift = 32 - mBits;
    const double limit = 1.0 - std::ldexp(1.0, -mBits);  // rounds to the largest step or below
    for (int c = 0; c < mChannels; ++c)
    {
      const double* src = channels[c];
      int32_t* dst = mInts.data() + c;
      for (int i = 0; i < frames; ++i)
      {
        const double v = src[i];
        const double a = std::fabs(v);
        if (!(a < limit))
        {
          if (!std::isfinite(v))
            ++nonFinite;
          else if (v >= limit || v < -1.0 - std::ldexp(1.0, -mBits))
            ++clipped;
        }
        if (a > peak && std::isfinite(v)) peak = a;
        dst[static_cast<size_t>(i) * mChannels] = Quantise(v, scale, shift);
      }
    }
  }
  mClip.peak = peak;
  mClip.clipped += clipped;
  mClip.nonFinite += nonFinite;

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
    if (!WriteStream(mBytes.data(), mBytes.size(), error)) return false;
  }
  else
  {
    const sf_count_t put =
        mBits == 0 ? sf_writef_float(mFile, mFloats.data(), frames) : sf_writef_int(mFile, mInts.data(), frames);
    if (put != frames)
    {
      *error = "error writing '" + mName + "': " + sf_strerror(mFile);
      return false;
    }
  }
  mFrames += frames;
  return true;
}

bool AudioWriter::Finish(std::string* error)
{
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
