/*
 * Maps an output path to a libsndfile format value. kContainers lists each container with its
 * extensions, name, major format, codec and whether it holds wide samples. ChooseOutputFormat
 * picks a row by the path's lower-case extension, or WAV for "-" and for devices named without an
 * extension, and checks that the running libsndfile can write it. A codec row is taken as it is.
 * Any other row gets a sample type, and 32-bit or float samples are narrowed to 24 bits for narrow
 * containers unless the user asked for them. Errors list the writable extensions.
 */
#include "tools/render/OutputFormat.h"

#include <sndfile.h>
#include <sys/stat.h>

#include <cctype>
#include <cstring>

namespace qvrender
{
namespace
{

struct Container
{
  // Up to three extensions, with nullptr padding; the first is the one shown in lists.
  const char* extensions[3];
  const char* name;
  int major;
  int codec;  // the sample type of a lossy codec; 0 for containers of plain samples
  bool wide;  // holds 32-bit integers and floats
};

// Row 0 is WAV: the format for "-" and extensionless devices, and the extension suggested in
// errors.
const Container kContainers[] = {
    {{"wav", "wave", nullptr}, "WAV", SF_FORMAT_WAV, 0, true},
    {{"aiff", "aif", "aifc"}, "AIFF", SF_FORMAT_AIFF, 0, true},
    {{"flac", nullptr, nullptr}, "FLAC", SF_FORMAT_FLAC, 0, false},
    {{"ogg", "oga", nullptr}, "Ogg Vorbis", SF_FORMAT_OGG, SF_FORMAT_VORBIS, false},
    {{"opus", nullptr, nullptr}, "Opus", SF_FORMAT_OGG, SF_FORMAT_OPUS, false},
    {{"mp3", nullptr, nullptr}, "MP3", SF_FORMAT_MPEG, SF_FORMAT_MPEG_LAYER_III, false},
    {{"w64", nullptr, nullptr}, "Wave64", SF_FORMAT_W64, 0, true},
    {{"caf", nullptr, nullptr}, "CAF", SF_FORMAT_CAF, 0, true},
};

// Whether the libsndfile we run with can write the container at all (builds
// without the Ogg, Opus or MP3 encoders exist).
bool Writable(const Container& c)
{
  SF_INFO info;
  std::memset(&info, 0, sizeof info);
  info.channels = 2;
  // Opus is probed at 48000 Hz, a rate Opus encodes, where 44100 Hz is not.
  info.samplerate = c.codec == SF_FORMAT_OPUS ? 48000 : 44100;
  info.format = c.major | (c.codec ? c.codec : SF_FORMAT_PCM_16);
  return sf_format_check(&info) != 0;
}

int SampleType(ESampleFormat f)
{
  switch (f)
  {
    case ESampleFormat::kPCM16:
      return SF_FORMAT_PCM_16;
    case ESampleFormat::kPCM24:
      return SF_FORMAT_PCM_24;
    case ESampleFormat::kPCM32:
      return SF_FORMAT_PCM_32;
    case ESampleFormat::kFloat32:
      return SF_FORMAT_FLOAT;
  }
  // Reached only for a value outside the listed enumerators.
  return SF_FORMAT_FLOAT;
}

}  // namespace

std::string PathExtension(const std::string& path)
{
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  // A leading dot names a hidden file, not an extension.
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  // Examples: "/music/.hidden" gives "", "dir.d/song" gives "" since the dot lies before the name,
  // and "take.WAV" gives "wav".
  if (dot == std::string::npos || dot <= nameStart) return "";
  std::string e = path.substr(dot + 1);
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

std::string WritableExtensions()
{
  std::string list;
  for (const Container& c : kContainers)
    if (Writable(c)) list += (list.empty() ? "" : ", ") + std::string(c.extensions[0]);
  return list;
}

bool ChooseOutputFormat(const std::string& path, bool hasSample, ESampleFormat requested, ESampleFormat inputSample,
                        OutputFormat* format, std::string* error)
{
  OutputFormat f;
  const Container* chosen = nullptr;
  if (path == "-")
  {
    chosen = &kContainers[0];
    f.toStdout = true;
  }
  else
  {
    const std::string ext = PathExtension(path);
    struct stat st;
    // A device is anything that exists and is neither a regular file nor a folder.
    const bool device = stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
    if (ext.empty() && device)
      chosen = &kContainers[0];  // /dev/null, a named pipe: a WAV stream, as on standard output
    else if (ext.empty())
    {
      *error = "cannot tell the format of '" + path + "' from its name: end it in ." +
               std::string(kContainers[0].extensions[0]) + " or another of: " + WritableExtensions();
      return false;
    }
    for (const Container& c : kContainers)
      for (const char* e : c.extensions)
        if (e && !ext.empty() && ext == e) chosen = &c;
    // A known extension whose encoder this libsndfile lacks gets the same message as an unknown
    // one.
    if (!chosen || !Writable(*chosen))
    {
      *error = "cannot write ." + ext + " files ('" + path + "'); the output formats are: " + WritableExtensions();
      return false;
    }
  }
  f.name = chosen->name;
  if (chosen->codec)
  {
    // hasSample means a sample type was asked for, which a codec row cannot take.
    if (hasSample)
    {
      *error = std::string("--format does not apply to ") + chosen->name + " output ('" + path +
               "'): the codec has no sample type";
      return false;
    }
    f.lossy = true;
    f.sfFormat = chosen->major | chosen->codec;
    *format = f;
    return true;
  }
  // Example: FLAC output of float input without --format is written as 24-bit PCM; asking for
  // float with FLAC is an error.
  ESampleFormat sample = hasSample ? requested : inputSample;
  if (!chosen->wide && (sample == ESampleFormat::kPCM32 || sample == ESampleFormat::kFloat32))
  {
    if (hasSample)
    {
      *error =
          std::string(chosen->name) + " cannot hold " + SampleFormatName(sample) + " samples (use --format 16 or 24)";
      return false;
    }
    sample = ESampleFormat::kPCM24;
  }
  f.sample = sample;
  f.sfFormat = chosen->major | SampleType(sample);
  *format = f;
  return true;
}

}  // namespace qvrender
