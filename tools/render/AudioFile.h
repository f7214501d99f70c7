#pragma once
// Audio files for the renderer: whatever libsndfile reads (WAV, AIFF, FLAC, ...)
// comes in as planar doubles; output goes out as 16/24/32-bit integer or 32-bit
// float. Integer samples are scaled by powers of two both ways and quantised
// here, not by libsndfile, so an integer file read and written back unchanged
// is bit-identical, and so is a float file.

#include <string>
#include <vector>

namespace qvrender
{

enum class ESampleFormat
{
  kPCM16,
  kPCM24,
  kPCM32,
  kFloat32
};

// "16", "24", "32", "float" -> format; false for anything else.
bool ParseSampleFormat(const std::string& text, ESampleFormat* format);
const char* SampleFormatName(ESampleFormat format);

struct AudioData
{
  double sampleRate = 44100.0;
  std::vector<std::vector<double>> channels;       // channels[c][frame]
  ESampleFormat format = ESampleFormat::kFloat32;  // what the file held (closest match)

  int NumChannels() const { return static_cast<int>(channels.size()); }
  long long NumFrames() const { return channels.empty() ? 0 : static_cast<long long>(channels[0].size()); }
};

// Reads the whole file (renders stream theirs: AudioSource.h). On failure,
// including data that ends before its header's length, returns false with a
// one-line reason in *error.
bool ReadAudioFile(const std::string& path, AudioData* audio, std::string* error);

// Writes audio in the container the extension names (.wav, .aiff, .flac, ...;
// see OutputFormat.h; a name it cannot write is an error). Samples beyond full
// scale are clipped for the integer formats only.
bool WriteAudioFile(const std::string& path, const AudioData& audio, ESampleFormat format, std::string* error);

}  // namespace qvrender
