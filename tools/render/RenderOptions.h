#pragma once
// The renderer's command line: two forms,
//   quorvel-render [--plugin PATH|NAME] [--input FILE] --output FILE [options]
//   quorvel-render info [--plugin PATH|NAME] [--json]
// parsed into one record (quorvel-render edit, in builds with X11, reads its
// own: EditCommand.h). Options take their value as the next argument or
// after '=' (--bpm=140); the common ones have short forms (-i, -o, -p, -n, -q).

#include <string>
#include <vector>

#include "tools/render/AudioFile.h"

namespace qvrender
{

struct ParamSetting
{
  std::string parameter;  // name, or index
  std::string value;      // real value, or normalised when 'normalized'
  bool normalized = false;
};

struct RenderOptions
{
  enum class ECommand
  {
    kRender,
    kInfo,
    kHelp,
    kVersion
  };
  ECommand command = ECommand::kRender;

  std::string plugin;  // a path, or a name to look for; empty: Quorvel.so beside the program or in ~/.vst
  std::string input;   // empty: the built-in chord (or, with --midi, until the last note ends)
  std::string output;  // "-": a WAV stream on standard output
  bool hasFormat = false;
  ESampleFormat format = ESampleFormat::kFloat32;
  double sampleRate = 44100.0;  // of the built-in signal
  int bars = 8;                 // of the built-in signal
  bool hasBars = false;

  bool hasTempo = false;
  double tempo = 120.0;
  int numerator = 4;
  int denominator = 4;
  bool hasStartBar = false;
  double startBar = 1.0;
  bool hasStartPpq = false;
  double startPpq = 0.0;
  bool playing = true;
  int ppqResolution = 0;  // 0: exact positions

  std::string program;
  std::vector<ParamSetting> params;  // in command-line order
  std::string fxp, fxb, saveFxp, saveFxb;
  std::string midi;

  int blockSize = 512;
  bool doublePrecision = false;
  double tailSeconds = 0.0;
  std::string plot;
  bool json = false;
  bool quiet = false;    // errors only
  bool verbose = false;  // the host's conversation with the plug-in as well
  bool noOverwrite = false;
  bool compensateLatency = true;
};

// false with a one-line reason for an unknown option, a missing or bad value,
// or a combination that cannot work.
bool ParseRenderOptions(int argc, const char* const* argv, RenderOptions* options, std::string* error);

const char* RenderUsage();

}  // namespace qvrender
