/*
 * Loads and saves whole audio files for the renderer, on top of AudioFileSource and AudioWriter.
 * ReadAudioFile pulls fixed-size chunks from the source into growing per-channel vectors and
 * rejects anything over 2^31 frames. WriteAudioFile picks the container through
 * ChooseOutputFormat, creates the file itself and feeds the writer in chunks of the same size.
 * Both return false with a message in *error, and *audio is assigned only on success.
 */
#include "tools/render/AudioFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/render/AudioSource.h"
#include "tools/render/AudioWriter.h"
#include "tools/render/OutputFormat.h"

namespace qvrender
{
namespace
{

// Anything above this is a damaged header rather than a real recording.
constexpr long long kMaxFrames = 1LL << 31;
constexpr long long kChunkFrames = 16384;

std::string Lower(std::string s)
{
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

bool ParseSampleFormat(const std::string& text, ESampleFormat* format)
{
  const std::string t = Lower(text);
  // Lowercased first, so "FLOAT" and "F32" parse too; a bare "32" means integer, not float.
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
  AudioFileSource source;
  if (!source.Open(path, error)) return false;
  // An unknown length is -1 and passes this test, so only the running count inside the loop can
  // stop an overlong stream.
  if (source.NumFrames() > kMaxFrames)
  {
    *error = "'" + path + "' is too long";
    return false;
  }
  const int nch = source.NumChannels();
  AudioData out;
  out.sampleRate = source.SampleRate();
  out.format = source.Format();
  out.channels.assign(static_cast<size_t>(nch), {});
  std::vector<std::vector<double>> block(static_cast<size_t>(nch), std::vector<double>(kChunkFrames));
  std::vector<double*> ptrs;
  for (auto& b : block) ptrs.push_back(b.data());
  for (;;)
  {
    const int got = source.Read(ptrs.data(), static_cast<int>(kChunkFrames));
    // 0 comes both at a clean end and after a read error; EndedEarly tells them apart below.
    if (got <= 0) break;
    for (int c = 0; c < nch; ++c) out.channels[c].insert(out.channels[c].end(), ptrs[c], ptrs[c] + got);
    // Checked after each chunk, so at most one chunk beyond the limit is held before giving up.
    if (out.NumFrames() > kMaxFrames)
    {
      *error = "'" + path + "' is too long";
      return false;
    }
  }
  if (source.EndedEarly())
  {
    *error = "error reading '" + path + "': " + source.EndReason();
    return false;
  }
  *audio = std::move(out);
  return true;
}

bool WriteAudioFile(const std::string& path, const AudioData& audio, ESampleFormat format, std::string* error)
{
  OutputFormat chosen;
  if (!ChooseOutputFormat(path, true, format, format, &chosen, error)) return false;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0)
  {
    *error = "cannot create '" + path + "': " + std::strerror(errno);
    return false;
  }
  AudioWriter writer;
  // When Open fails, ok stays false, no chunk is written and the file is removed below.
  bool ok = writer.Open(fd, path, chosen, audio.NumChannels(), audio.sampleRate, audio.NumFrames(), error);
  std::vector<const double*> ptrs(static_cast<size_t>(audio.NumChannels()));
  for (long long start = 0; ok && start < audio.NumFrames(); start += kChunkFrames)
  {
    // The last chunk may be short: 40000 frames go out as 16384, 16384 and 7232.
    const int n = static_cast<int>(std::min(kChunkFrames, audio.NumFrames() - start));
    for (int c = 0; c < audio.NumChannels(); ++c) ptrs[c] = audio.channels[c].data() + start;
    ok = writer.Write(ptrs.data(), n, error);
  }
  if (ok) ok = writer.Finish(error);
  if (!ok) std::remove(path.c_str());  // no half-written file left behind
  return ok;
}

}  // namespace qvrender
