/*
 * Turns the tool's argument list into an Options value and supplies its usage text. ParseOptions
 * walks argv once, handling the two flags itself and handing each option's value to ParseSetting,
 * ParseNumber or, through the kGestureOptions table, ParseGesture, which rest on Split, ParseInt
 * and ParseMods. Results build up in a local Options that is copied out only when the whole line
 * parses, so a failed call leaves *pOptions untouched and reports the first problem in *pError.
 */
#include "tools/snapshot/SnapshotOptions.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace snapshot
{
namespace
{

// A whole decimal number, nothing else (no spaces, no trailing text).
bool ParseInt(const std::string& text, int* pValue)
{
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // errno catches values beyond long, and the INT bounds catch those that fit a wider long but not
  // int, e.g. "3000000000" where long is 64-bit; a non-null *end rejects trailing text such as
  // "12px".
  if (errno != 0 || *end != '\0' || end == text.c_str() || v < INT_MIN || v > INT_MAX) return false;
  // strtol skips leading whitespace on its own, so without this " 5" would parse as 5; only a
  // leading space or tab is refused here.
  if (text[0] == ' ' || text[0] == '\t') return false;
  *pValue = static_cast<int>(v);
  return true;
}

bool ParseNumber(const std::string& text, double* pValue)
{
  if (text.empty() || text[0] == ' ' || text[0] == '\t') return false;
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // strtod accepts "inf" and "nan", which isfinite turns away; an out-of-range text such as
  // "1e999" sets errno.
  if (errno != 0 || *end != '\0' || end == text.c_str() || !std::isfinite(v)) return false;
  *pValue = v;
  return true;
}

std::vector<std::string> Split(const std::string& text, char sep)
{
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;)
  {
    // Empty pieces are kept: "a,,b" gives three parts with an empty middle, "" gives one empty
    // part, and a trailing separator gives a trailing empty part.
    const size_t at = text.find(sep, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

bool ParseMods(const std::string& text, int* pMods, std::string* pError)
{
  *pMods = Gesture::kNone;
  // A repeated name just sets its flag again, so "shift+shift" equals "shift"; an empty piece, as
  // in "1,2," or "shift+", is refused as an unknown modifier.
  for (const std::string& m : Split(text, '+'))
  {
    if (m == "shift")
      *pMods |= Gesture::kShift;
    else if (m == "control" || m == "ctrl")
      *pMods |= Gesture::kControl;
    else if (m == "alt")
      *pMods |= Gesture::kAlt;
    else if (m == "right")
      *pMods |= Gesture::kRight;
    else
    {
      *pError = "unknown modifier '" + m + "' (shift, control, alt, right)";
      return false;
    }
  }
  return true;
}

// "NAME=VALUE"; the name may itself hold no '=', the value may.
bool ParseSetting(const std::string& text, bool normalized, ParamSetting* pSetting, std::string* pError)
{
  const size_t eq = text.find('=');
  // Only the first '=' splits, so "a=b=c" gives param "a" and value "b=c"; "=5" and "cutoff=" are
  // both refused.
  if (eq == std::string::npos || eq == 0 || eq + 1 == text.size())
  {
    *pError = "a parameter setting is NAME=VALUE (or INDEX=VALUE), not '" + text + "'";
    return false;
  }
  pSetting->param = text.substr(0, eq);
  pSetting->value = text.substr(eq + 1);
  pSetting->normalized = normalized;
  return true;
}

struct GestureOption
{
  const char* name;
  Gesture::EKind kind;
};
const GestureOption kGestureOptions[] = {
    {"--press", Gesture::kPress},
    {"--drag", Gesture::kDrag},
    {"--release", Gesture::kRelease},
    {"--click", Gesture::kClick},
    {"--double-click", Gesture::kDoubleClick},
    {"--wheel", Gesture::kWheel},
};

}  // namespace

bool ParseGesture(Gesture::EKind kind, const std::string& text, Gesture* pGesture, std::string* pError)
{
  const std::vector<std::string> parts = Split(text, ',');
  // The wheel carries notches as a third fixed field, so "--wheel 10,20,-3,shift" has four parts,
  // fixed + 1, giving notches -3 and the shift flag.
  const size_t fixed = kind == Gesture::kWheel ? 3 : 2;
  const char* form = kind == Gesture::kWheel ? "X,Y,NOTCHES[,MODS]" : "X,Y[,MODS]";
  Gesture g;
  g.kind = kind;
  if (parts.size() < fixed || parts.size() > fixed + 1 || !ParseInt(parts[0], &g.x) || !ParseInt(parts[1], &g.y) ||
      (kind == Gesture::kWheel && !ParseInt(parts[2], &g.notches)))
  {
    *pError = std::string("a gesture is ") + form + ", not '" + text + "'";
    return false;
  }
  // Modifiers are parsed only when the extra field is present; ParseMods writes its own message
  // into *pError.
  if (parts.size() == fixed + 1 && !ParseMods(parts[fixed], &g.mods, pError)) return false;
  *pGesture = g;
  return true;
}

bool ParseOptions(int argc, const char* const* argv, Options* pOptions, std::string* pError)
{
  Options o;
  for (int i = 1; i < argc; ++i)
  {
    const std::string arg = argv[i] ? argv[i] : "";
    if (arg == "-h" || arg == "--help")
    {
      o.help = true;
      continue;
    }
    if (arg == "--list")
    {
      o.list = true;
      continue;
    }
    // Everything else takes a value.
    if (i + 1 >= argc || !argv[i + 1])
    {
      *pError = "option " + arg + " needs a value";
      return false;
    }
    // The next word is taken whatever it holds, so "--program --list" names a program called
    // "--list"; this is also what lets "--drag 295,-6" work.
    const std::string value = argv[++i];
    if (arg == "-o" || arg == "--output")
    {
      if (value.empty())
      {
        *pError = "the output path is empty";
        return false;
      }
      o.output = value;
    }
    else if (arg == "--program")
      o.program = value;
    else if (arg == "--param" || arg == "--param-normalized")
    {
      ParamSetting s;
      if (!ParseSetting(value, arg == "--param-normalized", &s, pError)) return false;
      o.params.push_back(s);
    }
    else if (arg == "--play-at")
    {
      // Accepted positions run from 0 to 1e6 quarter notes inclusive.
      if (!ParseNumber(value, &o.playAtQuarters) || o.playAtQuarters < 0.0 || o.playAtQuarters > 1e6)
      {
        *pError = "--play-at takes a position in quarter notes (0 or more), not '" + value + "'";
        return false;
      }
      o.playAt = true;
    }
    else
    {
      const GestureOption* found = nullptr;
      for (const GestureOption& g : kGestureOptions)
        if (arg == g.name) found = &g;
      if (!found)
      {
        *pError = "unknown option " + arg;
        return false;
      }
      Gesture g;
      if (!ParseGesture(found->kind, value, &g, pError)) return false;
      o.gestures.push_back(g);
    }
  }
  // Help and list need no output path; every other run must name one.
  if (!o.help && !o.list && o.output.empty())
  {
    *pError = "no output: name the PNG to write with --output";
    return false;
  }
  *pOptions = o;
  return true;
}

const char* UsageText()
{
  return "usage: quorvel-snapshot --output FILE.png [options]\n"
         "Draws Quorvel's editor without a display and writes it as a PNG.\n"
         "\n"
         "  -o, --output FILE        the PNG to write\n"
         "  --program NAME|INDEX     recall a program first (default: the one the plug-in\n"
         "                           starts with); index 27 \"Empty\" holds the initial values\n"
         "  --param NAME|INDEX=V     set a parameter to V as it is shown (a number, or one of\n"
         "                           its texts such as on/off); repeatable, applied in order\n"
         "  --param-normalized NAME|INDEX=V\n"
         "                           the same with V from 0 to 1, as a host sends it\n"
         "  --play-at QUARTERS       play one block with the transport running at this\n"
         "                           position (120 BPM, 4/4); a block that starts a step\n"
         "                           moves the step light there (at the default speed step\n"
         "                           n starts at (n - 1) / 4)\n"
         "  --list                   print every control (index, parameter, rectangle)\n"
         "\n"
         "Gestures, at editor pixels from the top-left corner, played in order after\n"
         "the editor has been opened and drawn (each one followed by a redraw):\n"
         "  --press X,Y[,MODS]  --drag X,Y[,MODS]  --release X,Y[,MODS]\n"
         "  --click X,Y[,MODS]  --double-click X,Y[,MODS]  --wheel X,Y,NOTCHES[,MODS]\n"
         "MODS: shift, control, alt, right (the right button), joined by '+'.\n"
         "Example: drag \"Filter Type\" from its lowest to its highest position:\n"
         "  quorvel-snapshot -o type.png --press 295,66 --drag 295,-6 --release 295,-6\n";
}

}  // namespace snapshot
