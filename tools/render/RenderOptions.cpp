#include "tools/render/RenderOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace qvrender
{
namespace
{

// Accepts only text that strtod consumes entirely, with no range error and a finite result: "140"
// gives 140, while "140x", "1e999" and "inf" fail; v is left untouched on failure.
bool ToDouble(const std::string& s, double* v)
{
  if (s.empty()) return false;
  char* end = nullptr;
  // Cleared first so that ERANGE can only come from this call.
  errno = 0;
  const double d = std::strtod(s.c_str(), &end);
  if (*end != '\0' || errno == ERANGE || !std::isfinite(d)) return false;
  *v = d;
  return true;
}

// Accepts whole base-10 text within lo..hi inclusive. The bounds are checked on the long, before
// narrowing to int, so "8.5" fails on its '.', and "0" fails against a lower bound of 1.
bool ToInt(const std::string& s, long lo, long hi, int* v)
{
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(s.c_str(), &end, 10);
  if (*end != '\0' || errno == ERANGE || n < lo || n > hi) return false;
  *v = static_cast<int>(n);
  return true;
}

// The short forms of the common options.
std::string LongForm(const std::string& arg)
{
  // Each pair is an exact spelling and its long form; anything else, long options included, comes
  // back unchanged.
  static const char* const kShort[][2] = {
      {"-i", "--input"}, {"-o", "--output"}, {"-p", "--plugin"}, {"-n", "--no-overwrite"}, {"-q", "--quiet"}};
  for (const auto& s : kShort)
    if (arg == s[0]) return s[1];
  return arg;
}

// True only for the five exact short spellings, so "-5" or "-" given as a value is not taken for
// an option.
bool IsShortForm(const char* arg)
{
  return LongForm(arg) != arg;
}

// Splits at the last '=', and both sides must be non-empty: "Gain=-6" gives "Gain" and "-6",
// "a=b=c" gives "a=b" and "c", and "=5" or "Gain=" fail.
bool SplitSetting(const std::string& s, ParamSetting* p)
{
  const size_t eq = s.rfind('=');
  if (eq == std::string::npos || eq == 0 || eq + 1 == s.size()) return false;
  p->parameter = s.substr(0, eq);
  p->value = s.substr(eq + 1);
  return true;
}

}  // namespace

const char* RenderUsage()
{
  return "usage: quorvel-render [-p PLUGIN] [-i FILE] -o FILE [options]\n"
         "       quorvel-render info [-p PLUGIN] [--json]\n"
         "       quorvel-render edit PLUGIN [--verbose]   (the plug-in's editor in a window; X11 builds)\n"
         "\n"
         "Runs a VST 2 plug-in over an audio file offline. Without --plugin it uses the\n"
         "Quorvel.so built beside this program (../vst/) or installed in ~/.vst; without\n"
         "--input it renders a built-in stereo chord (8 bars at 128 BPM), or with --midi\n"
         "until the last note ends. Every output is written to a temporary file and moved\n"
         "into place when complete: an error or Ctrl-C leaves the old file as it was.\n"
         "\n"
         "plug-in:\n"
         "  -p, --plugin PATH|NAME  a plug-in file, or the file or effect name of one found in\n"
         "                          $VST_PATH, $LXVST_PATH, ~/.vst, /usr/local/lib/vst, /usr/lib/vst\n"
         "  --no-latency-compensation  keep the plug-in's reported delay in the output\n"
         "audio:\n"
         "  -i, --input FILE        WAV, AIFF, FLAC, Ogg, MP3 (what libsndfile reads), mono or stereo\n"
         "  -o, --output FILE       format from the extension: .wav, .aiff, .flac, .ogg, .opus,\n"
         "                          .mp3, .w64, .caf; '-' writes a WAV stream to standard output\n"
         "  -n, --no-overwrite      refuse to replace an existing output (otherwise it is replaced\n"
         "                          as a whole, once the new one is complete)\n"
         "  --format 16|24|32|float output samples (default: as the input; float for the built-in)\n"
         "  --sample-rate HZ        sample rate of the built-in chord (default 44100)\n"
         "  --bars N                length of the built-in chord in bars (default 8; with --midi\n"
         "                          and no --input: until the last note ends)\n"
         "  --tail SECONDS          render this much silence after the input\n"
         "  --block N               frames per process call (default 512)\n"
         "  --double                process 64-bit samples\n"
         "transport (the host position the plug-in sees):\n"
         "  --bpm N                 tempo (default 120; 128 for the built-in chord)\n"
         "  --timesig N/D           time signature (default 4/4)\n"
         "  --start-bar N           start at bar N, counted from 1 (default 1)\n"
         "  --start-ppq Q           start at quarter note Q (default 0)\n"
         "  --stopped, --playing    transport stopped, or playing (the default)\n"
         "  --ppq-resolution N      hand over positions rounded to 1/N quarter note, as a\n"
         "                          host that rounds does (Ardour: 1920; default exact)\n"
         "programs and parameters (applied in this order):\n"
         "  --fxb FILE, --fxp FILE  load a bank, then a program file\n"
         "  --program N|NAME        select program N (from 0) or the program named so\n"
         "  --param \"NAME=VALUE\"    set a parameter to a value in its own units; repeatable\n"
         "  --param-normalized \"NAME|INDEX=0..1\"  set a normalised value; repeatable\n"
         "  --save-fxp FILE         after the render, write the current program (with the\n"
         "                          --param settings)\n"
         "  --save-fxb FILE         after the render, write the bank: every program as stored\n"
         "                          (--param settings are unstored edits: see --save-fxp)\n"
         "MIDI:\n"
         "  --midi FILE             a standard MIDI file (type 0 or 1) or a note list:\n"
         "                          'beat note velocity length' per line, beats in quarter\n"
         "                          notes from the start of the render\n"
         "output extras:\n"
         "  --plot FILE.png         draw input and output waveforms with bar and step lines\n"
         "messages:\n"
         "  -q, --quiet             errors only (no progress, notes or warnings)\n"
         "  --verbose               also the host's conversation: programs, parameters, latency,\n"
         "                          channel mapping\n"
         "  --version, --help\n"
         "info:\n"
         "  --json                  print as JSON instead of aligned text\n";
}

// Help and version return at once, so arguments after them go unchecked. On failure, o keeps
// whatever was set before the bad argument.
bool ParseRenderOptions(int argc, const char* const* argv, RenderOptions* o, std::string* error)
{
  *o = RenderOptions();
  int i = 1;
  // "info" counts only as the very first argument; anywhere else it is an unexpected argument.
  if (argc > 1 && std::strcmp(argv[1], "info") == 0)
  {
    o->command = RenderOptions::ECommand::kInfo;
    i = 2;
  }
  for (; i < argc; ++i)
  {
    std::string arg = LongForm(argv[i]);
    if (arg == "-h" || arg == "--help" || arg == "help")
    {
      o->command = RenderOptions::ECommand::kHelp;
      return true;
    }
    if (arg == "--version")
    {
      o->command = RenderOptions::ECommand::kVersion;
      return true;
    }
    // Rejects "--" alone, unknown single-dash words, and "-o=x", because short forms take their
    // value only as the next argument.
    if (arg.size() < 3 || arg.compare(0, 2, "--") != 0)
    {
      *error = "unexpected argument '" + arg + "' (options start with --; see --help)";
      return false;
    }
    std::string value;
    bool inlineValue = false;
    // Splits at the first '=', so "--param=Gain=3" gives the option "--param" with the value
    // "Gain=3".
    const size_t eq = arg.find('=');
    if (eq != std::string::npos)
    {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      inlineValue = true;
    }
    static const char* const kFlags[] = {"--stopped", "--double", "--json", "--quiet", "--playing"};
    static const char* const kValued[] = {
        "--plugin",    "--input",         "--output",   "--format",   "--sample-rate",
        "--bars",      "--tail",          "--block",    "--bpm",      "--timesig",
        "--start-bar", "--start-ppq",     "--program",  "--param",    "--param-normalized",
        "--fxp",       "--fxb",           "--save-fxp", "--save-fxb", "--midi",
        "--plot",      "--ppq-resolution"};
    bool isFlag = false, isValued = false;
    // An option is accepted only if its name is in kFlags, kMoreFlags or kValued; a new option
    // also needs a branch in the chain below.
    for (const char* f : kFlags) isFlag = isFlag || arg == f;
    for (const char* f : kValued) isValued = isValued || arg == f;
    static const char* const kMoreFlags[] = {"--no-overwrite", "--verbose", "--no-latency-compensation"};
    for (const char* f : kMoreFlags) isFlag = isFlag || arg == f;
    if (!isFlag && !isValued)
    {
      *error = "unknown option '" + arg + "' (see --help)";
      return false;
    }
    if (isFlag)
    {
      // "--quiet=1" is refused rather than ignored.
      if (inlineValue)
      {
        *error = "option " + arg + " takes no value";
        return false;
      }
    }
    else if (!inlineValue)
    {
      // "--output --quiet" is a forgotten value, not a file named "--quiet";
      // such a name can still be given as --output=--quiet. Negative numbers
      // ("-5") have a single dash and pass.
      const bool nextIsOption = i + 1 < argc && ((std::strncmp(argv[i + 1], "--", 2) == 0 && argv[i + 1][2] != '\0') ||
                                                 IsShortForm(argv[i + 1]));
      // A bare "-" or "--" is not an option, so "-o -" takes "-" (standard output), while "-o -q"
      // fails.
      if (i + 1 >= argc || nextIsOption)
      {
        *error = "option " + arg + " needs a value";
        return false;
      }
      // Consumes the value, so the loop skips over it.
      value = argv[++i];
    }
    // Returns false so that a check can simply return bad(...); the message quotes both the value
    // and the option.
    auto bad = [&](const std::string& what)
    {
      *error = "bad value '" + value + "' for " + arg + " (" + what + ")";
      return false;
    };
    const bool info = o->command == RenderOptions::ECommand::kInfo;
    // Runs after the value has been consumed, so the message names the option rather than
    // complaining about its value.
    if (info && arg != "--plugin" && arg != "--json" && arg != "--verbose")
    {
      *error = "option " + arg + " does not apply to 'info'";
      return false;
    }
    if (!info && arg == "--json")
    {
      *error = "option --json only applies to 'info'";
      return false;
    }
    if (arg == "--plugin")
      o->plugin = value;
    else if (arg == "--input")
      o->input = value;
    else if (arg == "--output")
      o->output = value;
    else if (arg == "--format")
    {
      if (!ParseSampleFormat(value, &o->format)) return bad("16, 24, 32 or float");
      // Records that a format was given explicitly, which a stored default cannot show.
      o->hasFormat = true;
    }
    else if (arg == "--sample-rate")
    {
      // Must be a whole number: "44100.5" fails, while "4.41e4" passes because strtod reads
      // exponents.
      if (!ToDouble(value, &o->sampleRate) || o->sampleRate < 1000 || o->sampleRate > 768000 ||
          o->sampleRate != std::floor(o->sampleRate))
        return bad("a whole number of hertz, 1000 to 768000");
    }
    else if (arg == "--bars")
    {
      if (!ToInt(value, 1, 10000, &o->bars)) return bad("1 to 10000");
      // Lets an explicit 8 be told apart from the default 8.
      o->hasBars = true;
    }
    else if (arg == "--tail")
    {
      if (!ToDouble(value, &o->tailSeconds) || o->tailSeconds < 0 || o->tailSeconds > 3600)
        return bad("seconds, 0 to 3600");
    }
    else if (arg == "--block")
    {
      if (!ToInt(value, 1, 65536, &o->blockSize)) return bad("1 to 65536 frames");
    }
    else if (arg == "--bpm")
    {
      if (!ToDouble(value, &o->tempo) || o->tempo < 1 || o->tempo > 999) return bad("1 to 999");
      // Lets an explicit 120 be told apart from the default tempo.
      o->hasTempo = true;
    }
    else if (arg == "--timesig")
    {
      const size_t slash = value.find('/');
      // Splits at the first '/' and both parts must be whole numbers from 1 to 64, so "7/8" gives
      // 7 and 8.
      if (slash == std::string::npos || !ToInt(value.substr(0, slash), 1, 64, &o->numerator) ||
          !ToInt(value.substr(slash + 1), 1, 64, &o->denominator))
        return bad("N/D, such as 4/4 or 7/8");
      const int d = o->denominator;
      // d & (d - 1) is zero only for powers of two: 8 is 1000 & 0111 = 0 and passes, while 6 is
      // 110 & 101 = 100 and fails.
      if ((d & (d - 1)) != 0) return bad("the denominator must be a power of two");
    }
    else if (arg == "--start-bar")
    {
      // A double, so a fractional bar such as 2.5 is accepted.
      if (!ToDouble(value, &o->startBar) || o->startBar < 1 || o->startBar > 1e6) return bad("a bar number from 1");
      o->hasStartBar = true;
    }
    else if (arg == "--start-ppq")
    {
      if (!ToDouble(value, &o->startPpq) || o->startPpq < 0 || o->startPpq > 1e7) return bad("quarter notes from 0");
      o->hasStartPpq = true;
    }
    else if (arg == "--ppq-resolution")
    {
      // 0 cannot be given here; it stays the default meaning exact positions.
      if (!ToInt(value, 1, 1000000, &o->ppqResolution)) return bad("divisions of a quarter note, 1 to 1000000");
    }
    else if (arg == "--stopped")
      o->playing = false;
    else if (arg == "--playing")
      o->playing = true;
    else if (arg == "--program")
    {
      // Only the inline form "--program=" can be empty here; this message is more specific than
      // the general check below.
      if (value.empty()) return bad("a program number or name");
      o->program = value;
    }
    else if (arg == "--param" || arg == "--param-normalized")
    {
      ParamSetting p;
      // The whole value goes to SplitSetting, so "--param Gain=3" and "--param=Gain=3" give the
      // same setting.
      if (!SplitSetting(value, &p)) return bad("NAME=VALUE");
      p.normalized = arg == "--param-normalized";
      // Kept in command-line order, so a later setting of the same parameter follows an earlier
      // one.
      o->params.push_back(p);
    }
    else if (arg == "--fxp")
      o->fxp = value;
    else if (arg == "--fxb")
      o->fxb = value;
    else if (arg == "--save-fxp")
      o->saveFxp = value;
    else if (arg == "--save-fxb")
      o->saveFxb = value;
    else if (arg == "--midi")
      o->midi = value;
    else if (arg == "--double")
      o->doublePrecision = true;
    else if (arg == "--plot")
      o->plot = value;
    else if (arg == "--json")
      o->json = true;
    else if (arg == "--quiet")
      o->quiet = true;
    else if (arg == "--verbose")
      o->verbose = true;
    else if (arg == "--no-overwrite")
      o->noOverwrite = true;
    else if (arg == "--no-latency-compensation")
      o->compensateLatency = false;
    else
    {
      *error = "unknown option '" + arg + "' (see --help)";
      return false;
    }
    // Catches empty values such as "--output=" or an empty next argument for options whose text is
    // stored unchecked.
    if (!isFlag && value.empty())
    {
      *error = "option " + arg + " needs a value";
      return false;
    }
  }
  // Only render needs an output file and a start position; help and version have already returned.
  if (o->command == RenderOptions::ECommand::kRender)
  {
    if (o->output.empty())
    {
      *error = "no --output file given (see --help)";
      return false;
    }
    // Both options set the start position, so only one of them may be given.
    if (o->hasStartBar && o->hasStartPpq)
    {
      *error = "give either --start-bar or --start-ppq, not both";
      return false;
    }
  }
  // Applies to info as well as render.
  if (o->quiet && o->verbose)
  {
    *error = "give either --quiet or --verbose, not both";
    return false;
  }
  return true;
}

}  // namespace qvrender
