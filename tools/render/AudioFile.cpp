#include "tools/render/AudioFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace qvrender
{
namespace
{

struct SndfileCloser
{
  void operator()(SNDFILE* f) const
  {
    if (f) sf_close(f);
  }
};
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

// Anything above this is a damaged header rather than a real recording.
constexpr long long kMaxFrames = 1LL << 31;
constexpr int kMaxChannels = 64;
constexpr long long kChunkFrames = 16384;

std::string Lower(std::string s)
{
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Extension(const std::string& path)
{
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return Lower(path.substr(dot + 1));
}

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

// Left-justified 32-bit integer for a sample at the given bit depth: round to
// the nearest step, clip to the depth's range, then shift into the top bits so
// libsndfile's own narrowing (a right shift) is exact.
int32_t Quantise(double x, int bits)
{
  const double scale = std::ldexp(1.0, bits - 1);
  double q = std::nearbyint(x * scale);
  if (!(q == q)) q = 0.0;  // NaN
  const double hi = scale - 1.0;
  if (q > hi) q = hi;
  if (q < -scale) q = -scale;
  const int64_t v = static_cast<int64_t>(q);
  return static_cast<int32_t>(static_cast<uint32_t>(v) << (32 - bits));
}

}  // namespace

bool ParseSampleFormat(const std::string& text, ESampleFormat* format)
{
  const std::string t = Lower(text);
  if (t == "16")
    *format = ESampleFormat::kPCM16;
  else if (t == "24")
    *format = ESampleFormat::kPCM24;
  else if (t == "32")
    *format = ESampleFormat::kPCM32;
  else if (t == "float" || t == "f32" || t == "32f")
    *format = ESampleFormat::kFloat32;
  else
    return false;
  return true;
}

const char* SampleFormatName(ESampleFormat format)
{
  switch (format)
  {
    case ESampleFormat::kPCM16:
      return "16-bit integer";
    case ESampleFormat::kPCM24:
      return "24-bit integer";
    case ESampleFormat::kPCM32:
      return "32-bit integer";
    case ESampleFormat::kFloat32:
      return "32-bit float";
  }
  return "?";
}

bool ReadAudioFile(const std::string& path, AudioData* audio, std::string* error)
{
  SF_INFO info;
  std::memset(&info, 0, sizeof info);
  errno = 0;
  SndfileHandle file(sf_open(path.c_str(), SFM_READ, &info));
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
  if (info.channels < 1 || info.channels > kMaxChannels || info.samplerate < 1 || info.frames < 0 ||
      info.frames > kMaxFrames)
  {
    *error = "'" + path + "' has an unusable header (channels, sample rate or length)";
    return false;
  }
  const int subtype = info.format & SF_FORMAT_SUBMASK;
  const bool isFloat = subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
  ESampleFormat fmt = ESampleFormat::kFloat32;
  if (subtype == SF_FORMAT_PCM_16 || subtype == SF_FORMAT_PCM_S8 || subtype == SF_FORMAT_PCM_U8)
    fmt = ESampleFormat::kPCM16;
  else if (subtype == SF_FORMAT_PCM_24)
    fmt = ESampleFormat::kPCM24;
  else if (subtype == SF_FORMAT_PCM_32)
    fmt = ESampleFormat::kPCM32;
  else if (!isFloat)
    fmt = ESampleFormat::kPCM24;  // compressed or exotic: keep plenty of resolution

  const int nch = info.channels;
  AudioData out;
  out.sampleRate = info.samplerate;
  out.format = fmt;
  out.channels.assign(nch, {});
  for (auto& c : out.channels) c.reserve(static_cast<size_t>(info.frames));

  std::vector<double> dbuf;
  std::vector<int32_t> ibuf;
  const double intScale = std::ldexp(1.0, -31);
  for (;;)
  {
    sf_count_t got = 0;
    if (isFloat)
    {
      dbuf.resize(static_cast<size_t>(kChunkFrames * nch));
      got = sf_readf_double(file.get(), dbuf.data(), kChunkFrames);
    }
    else
    {
      // Integers come left-justified in 32 bits; the power-of-two scale keeps
      // every value exact in double.
      ibuf.resize(static_cast<size_t>(kChunkFrames * nch));
      got = sf_readf_int(file.get(), ibuf.data(), kChunkFrames);
    }
    if (got <= 0) break;
    for (sf_count_t i = 0; i < got; ++i)
      for (int c = 0; c < nch; ++c)
      {
        const size_t k = static_cast<size_t>(i * nch + c);
        out.channels[c].push_back(isFloat ? dbuf[k] : ibuf[k] * intScale);
      }
    if (out.NumFrames() > kMaxFrames)
    {
      *error = "'" + path + "' is too long";
      return false;
    }
  }
  if (sf_error(file.get()) != SF_ERR_NO_ERROR)
  {
    *error = "error reading '" + path + "': " + sf_strerror(file.get());
    return false;
  }
  *audio = std::move(out);
  return true;
}

bool WriteAudioFile(const std::string& path, const AudioData& audio, ESampleFormat format, std::string* error)
{
  const int nch = audio.NumChannels();
  if (nch < 1)
  {
    *error = "nothing to write to '" + path + "'";
    return false;
  }
  const std::string ext = Extension(path);
  int major = SF_FORMAT_WAV;
  if (ext == "aif" || ext == "aiff")
    major = SF_FORMAT_AIFF;
  else if (ext == "flac")
    major = SF_FORMAT_FLAC;
  int sub = SF_FORMAT_FLOAT;
  switch (format)
  {
    case ESampleFormat::kPCM16:
      sub = SF_FORMAT_PCM_16;
      break;
    case ESampleFormat::kPCM24:
      sub = SF_FORMAT_PCM_24;
      break;
    case ESampleFormat::kPCM32:
      sub = SF_FORMAT_PCM_32;
      break;
    case ESampleFormat::kFloat32:
      sub = SF_FORMAT_FLOAT;
      break;
  }
  if (major == SF_FORMAT_FLAC && (format == ESampleFormat::kPCM32 || format == ESampleFormat::kFloat32))
  {
    *error = std::string("FLAC cannot hold ") + SampleFormatName(format) + " samples (use --format 16 or 24)";
    return false;
  }
  SF_INFO info;
  std::memset(&info, 0, sizeof info);
  info.channels = nch;
  info.samplerate = static_cast<int>(std::lround(audio.sampleRate));
  info.format = major | sub;
  if (info.samplerate < 1 || !sf_format_check(&info))
  {
    *error = "cannot write '" + path + "' in that format";
    return false;
  }
  SndfileHandle file(sf_open(path.c_str(), SFM_WRITE, &info));
  if (!file)
  {
    *error = "cannot create '" + path + "': " + sf_strerror(nullptr);
    return false;
  }
  // No PEAK chunk in float files: it carries the time of writing, so two
  // renders of the same audio would differ in their bytes.
  sf_command(file.get(), SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
  const long long frames = audio.NumFrames();
  const int bits = Bits(format);
  std::vector<float> fbuf;
  std::vector<int32_t> ibuf;
  for (long long start = 0; start < frames; start += kChunkFrames)
  {
    const long long n = std::min(kChunkFrames, frames - start);
    sf_count_t put = 0;
    if (bits == 0)
    {
      fbuf.resize(static_cast<size_t>(n * nch));
      for (long long i = 0; i < n; ++i)
        for (int c = 0; c < nch; ++c)
          fbuf[static_cast<size_t>(i * nch + c)] = static_cast<float>(audio.channels[c][start + i]);
      put = sf_writef_float(file.get(), fbuf.data(), n);
    }
    else
    {
      ibuf.resize(static_cast<size_t>(n * nch));
      for (long long i = 0; i < n; ++i)
        for (int c = 0; c < nch; ++c)
          ibuf[static_cast<size_t>(i * nch + c)] = Quantise(audio.channels[c][start + i], bits);
      put = sf_writef_int(file.get(), ibuf.data(), n);
    }
    if (put != n)
    {
      *error = "error writing '" + path + "': " + sf_strerror(file.get());
      file.reset();
      std::remove(path.c_str());  // no half-written file left behind
      return false;
    }
  }
  if (sf_close(file.release()) != 0)
  {
    *error = "error closing '" + path + "'";
    std::remove(path.c_str());
    return false;
  }
  return true;
}

}  // namespace qvrender
