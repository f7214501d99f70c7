#pragma once
// The file format of an output, taken from its name: the extension chooses the
// container (and the codec of the compressed ones), --format the sample type.
// A name whose extension this libsndfile cannot write is refused, so a file is
// never written in one format under another's name. "-" is a WAV stream on
// standard output, and so is a device or named pipe named without an
// extension (/dev/null).

#include <string>

#include "tools/render/AudioFile.h"

namespace qvrender
{

struct OutputFormat
{
  std::string name;    // "WAV", "FLAC", "Ogg Vorbis", ... for messages
  int sfFormat = 0;    // libsndfile container | sample type
  bool lossy = false;  // a codec without a sample type (Vorbis, Opus, MP3)
  bool toStdout = false;
  ESampleFormat sample = ESampleFormat::kFloat32;  // meaningful unless lossy
};

// The lower-case extension of a path's file name, "" when it has none.
std::string PathExtension(const std::string& path);

// Chooses the format for 'path'. Without an explicit sample type the output
// keeps the input's, narrowed to what the container holds (FLAC: 24 bits).
bool ChooseOutputFormat(const std::string& path, bool hasSample, ESampleFormat requested, ESampleFormat inputSample,
                        OutputFormat* format, std::string* error);

// "wav, aiff, flac, ..." as this libsndfile can write them, for messages.
std::string WritableExtensions();

}  // namespace qvrender
