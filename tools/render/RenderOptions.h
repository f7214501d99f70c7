#pragma once
// The renderer's command line: two forms,
//   quorvel-render [--plugin PATH] [--input FILE] --output FILE [options]
//   quorvel-render info [--plugin PATH] [--json]
// parsed into one record. Options take their value as the next argument or
// after '=' (--bpm=140).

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
    kHelp
  };
  ECommand command = ECommand::kRender;

  std::string plugin;  // empty: Quorvel.so beside the program or in ~/.vst
  std::string input;   // empty: the built-in chord
  std::string output;
  bool hasFormat = false;
  ESampleFormat format = ESampleFormat::kFloat32;
  double sampleRate = 44100.0;  // of the built-in signal
  int bars = 8;                 // of the built-in signal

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
  bool quiet = false;  // no progress bar
};

// false with a one-line reason for an unknown option, a missing or bad value,
// or a combination that cannot work.
bool ParseRenderOptions(int argc, const char* const* argv, RenderOptions* options, std::string* error);

const char* RenderUsage();

}  // namespace qvrender
