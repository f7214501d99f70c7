#include "tools/render/PluginControl.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/render/PluginHost.h"

namespace qvrender
{
namespace
{

bool IsIndexText(const std::string& s)
{
  if (s.empty() || s.size() > 9) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool ParseWholeNumber(const std::string& s, double* v)
{
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const double d = std::strtod(s.c_str(), &end);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  if (end == s.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(d)) return false;
  *v = d;
  return true;
}

// The leading number of a display text ("-6.0 dB" -> -6); NaN when there is none.
double LeadingNumber(const std::string& s)
{
  const char* p = s.c_str();
  while (*p == ' ' || *p == '\t') ++p;
  char* end = nullptr;
  const double d = std::strtod(p, &end);
  if (end == p || !std::isfinite(d)) return NAN;
  return d;
}

std::string Trim(const std::string& s)
{
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return s.substr(a, b - a);
}

struct Sample
{
  float n;
  std::string text;
  double value;  // leading number of the text, or NaN
};

// What the plug-in displays at n, read by setting the parameter there.
Sample Probe(PluginHost& plugin, int index, float n)
{
  plugin.SetParameter(index, n);
  Sample s{n, Trim(plugin.ParamDisplay(index)), 0.0};
  s.value = LeadingNumber(s.text);
  return s;
}

// The numbers a parameter can take, from what it displays; a side whose end
// shows no number ("-inf", "off") is open.
struct ValueRange
{
  bool hasLo = false, hasHi = false;
  double lo = 0, hi = 0;
  double tolerance = 0;  // half a step of the last digit the ends display
  std::string text;
  bool Excludes(double v) const { return (hasLo && v < lo - tolerance) || (hasHi && v > hi + tolerance); }
};

// Half a unit of the last decimal a display shows ("0.990" -> 0.0005).
double DisplayTolerance(const std::string& text)
{
  const size_t dot = text.find('.');
  int decimals = 0;
  if (dot != std::string::npos)
    for (size_t i = dot + 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) ++decimals;
  return 0.5 * std::pow(10.0, -decimals);
}

std::string FormatNumber(double v)
{
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

template <typename NumberOf>
ValueRange StepRange(size_t steps, const NumberOf& numberOf)
{
  ValueRange r;
  for (size_t i = 0; i < steps; ++i)
  {
    const double v = numberOf(static_cast<int>(i));
    if (!r.hasLo || v < r.lo) r.lo = v;
    if (!r.hasHi || v > r.hi) r.hi = v;
    r.hasLo = r.hasHi = true;
  }
  r.tolerance = 1e-9 * std::max(1.0, std::max(std::fabs(r.lo), std::fabs(r.hi)));
  r.text = FormatNumber(r.lo) + " to " + FormatNumber(r.hi);
  return r;
}

ValueRange DisplayRange(const std::vector<Sample>& grid)
{
  ValueRange r;
  const Sample& first = grid.front();
  const Sample& last = grid.back();
  double lo = INFINITY, hi = -INFINITY;
  for (const Sample& s : grid)
    if (!std::isnan(s.value))
    {
      lo = std::min(lo, s.value);
      hi = std::max(hi, s.value);
    }
  // Each end bounds the side it lies on, when it displays a number.
  for (const Sample* end : {&first, &last})
  {
    if (std::isnan(end->value)) continue;
    if (end->value <= lo)
    {
      r.hasLo = true;
      r.lo = end->value;
      r.tolerance = std::max(r.tolerance, DisplayTolerance(end->text));
    }
    if (end->value >= hi)
    {
      r.hasHi = true;
      r.hi = end->value;
      r.tolerance = std::max(r.tolerance, DisplayTolerance(end->text));
    }
  }
  const bool falling = !std::isnan(first.value) && !std::isnan(last.value) && first.value > last.value;
  r.text = falling ? last.text + " to " + first.text : first.text + " to " + last.text;
  return r;
}

}  // namespace

int FindParameter(PluginHost& plugin, const std::string& nameOrIndex)
{
  const int n = plugin.NumParams();
  for (int i = 0; i < n; ++i)
    if (plugin.ParamName(i) == nameOrIndex) return i;
  if (IsIndexText(nameOrIndex))
  {
    const long i = std::strtol(nameOrIndex.c_str(), nullptr, 10);
    if (i >= 0 && i < n) return static_cast<int>(i);
  }
  return -1;
}

bool SelectProgram(PluginHost& plugin, const std::string& programText, std::string* error)
{
  const int count = plugin.NumPrograms();
  if (IsIndexText(programText))
  {
    const long i = std::strtol(programText.c_str(), nullptr, 10);
    if (i >= count)
    {
      *error = "program " + programText + " does not exist (the plug-in has " + std::to_string(count) +
               " programs, numbered from 0)";
      return false;
    }
    plugin.SetProgram(static_cast<int>(i));
    return true;
  }
  // The exact name first; then the name in any case ("chill" for "Chill").
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back(plugin.ProgramNameIndexed(i));
  for (int i = 0; i < count; ++i)
    if (names[i] == programText)
    {
      plugin.SetProgram(i);
      return true;
    }
  for (int i = 0; i < count; ++i)
    if (!names[i].empty() && strcasecmp(names[i].c_str(), programText.c_str()) == 0)
    {
      plugin.SetProgram(i);
      return true;
    }
  // Plug-ins that only name their current program: visit each one.
  const int current = plugin.CurrentProgram();
  int caseless = -1;
  for (int i = 0; i < count; ++i)
  {
    plugin.SetProgram(i);
    const std::string name = plugin.CurrentProgramName();
    if (name == programText) return true;
    if (caseless < 0 && !name.empty() && strcasecmp(name.c_str(), programText.c_str()) == 0) caseless = i;
  }
  plugin.SetProgram(caseless >= 0 ? caseless : current);
  if (caseless >= 0) return true;
  *error = "unknown program '" + programText + "' (see the names with: quorvel-render info)";
  return false;
}

bool SetParameterNormalized(PluginHost& plugin, int index, const std::string& valueText, std::string* error)
{
  double v = 0;
  if (!ParseWholeNumber(valueText, &v) || v < 0.0 || v > 1.0)
  {
    *error = "normalised value '" + valueText + "' for '" + plugin.ParamName(index) + "' is not a number from 0 to 1";
    return false;
  }
  plugin.SetParameter(index, static_cast<float>(v));
  return true;
}

bool SetParameterByValue(PluginHost& plugin, int index, const std::string& valueText, std::string* error)
{
  const std::string name = plugin.ParamName(index);
  const float original = plugin.GetParameter(index);

  // Walk the normalised range and read what the plug-in displays: the texts
  // it shows, and the range of its numbers. Stepped parameters (switches,
  // lists, integers) show a few distinct texts; continuous ones show numbers
  // that grow or shrink with n.
  constexpr int kGrid = 512;
  std::vector<Sample> grid;
  grid.reserve(kGrid + 1);
  for (int k = 0; k <= kGrid; ++k) grid.push_back(Probe(plugin, index, static_cast<float>(k) / kGrid));
  plugin.SetParameter(index, original);

  // Runs of equal text: one per step of a stepped parameter.
  struct Run
  {
    int first, last;
    std::string text;
    double value;
  };
  std::vector<Run> runs;
  for (int k = 0; k <= kGrid; ++k)
  {
    if (runs.empty() || grid[k].text != runs.back().text)
      runs.push_back({k, k, grid[k].text, grid[k].value});
    else
      runs.back().last = k;
  }
  const bool stepped = runs.size() <= 64;
  // Number the steps; texts without a number ("off", a list entry's name)
  // take theirs from a numbered neighbour, or count from 0 when none has one.
  int anchor = -1;
  for (int i = 0; i < static_cast<int>(runs.size()) && anchor < 0; ++i)
    if (!std::isnan(runs[i].value)) anchor = i;
  auto stepNumber = [&](int i)
  {
    const double v = runs[i].value;
    return !std::isnan(v) ? v : (anchor >= 0 ? runs[anchor].value + (i - anchor) : i);
  };

  double target = NAN;
  const bool numeric = ParseWholeNumber(valueText, &target);
  if (numeric)
  {
    // One rule for every plug-in: a number outside the range the parameter
    // displays is an error, whether or not the plug-in would clamp it.
    const ValueRange range = stepped ? StepRange(runs.size(), stepNumber) : DisplayRange(grid);
    if (range.Excludes(target))
    {
      *error = "value " + valueText + " is outside the range of '" + name + "' (" + range.text + ")";
      return false;
    }
  }

  double number = 0;
  if (plugin.String2Parameter(index, valueText))
  {
    // A number the plug-in converted is taken as is. A word is only trusted
    // when the plug-in now displays it: some plug-ins read any text as a
    // number (and a typo as 0).
    if (ParseWholeNumber(valueText, &number)) return true;
    if (strcasecmp(Trim(plugin.ParamDisplay(index)).c_str(), Trim(valueText).c_str()) == 0) return true;
    plugin.SetParameter(index, original);
  }

  // The plug-in cannot convert the text itself: the value is found from the displays.
  auto setMiddleOf = [&](const Run& r) { plugin.SetParameter(index, (grid[r.first].n + grid[r.last].n) * 0.5f); };

  // A text the plug-in displays is taken as it is ("on", "Low Pass").
  for (const Run& r : runs)
    if (!r.text.empty() && strcasecmp(r.text.c_str(), Trim(valueText).c_str()) == 0)
    {
      setMiddleOf(r);
      return true;
    }
  if (!numeric)
  {
    plugin.SetParameter(index, original);
    *error = "'" + name + "' has no value '" + valueText + "'";
    return false;
  }

  if (stepped)
  {
    for (int i = 0; i < static_cast<int>(runs.size()); ++i)
      if (std::fabs(stepNumber(i) - target) < 1e-9 * std::max(1.0, std::fabs(target)))
      {
        setMiddleOf(runs[i]);
        return true;
      }
  }

  // Continuous: find two neighbouring grid points whose numbers enclose the
  // target and halve the interval until the display settles on it.
  for (int k = 0; k < kGrid; ++k)
  {
    const double a = grid[k].value, b = grid[k + 1].value;
    if (std::isnan(a) || std::isnan(b)) continue;
    if ((a - target) * (b - target) > 0) continue;
    // A grid point that shows the value exactly is taken as it is (the ends
    // of the range, round values).
    if (a == target || b == target)
    {
      plugin.SetParameter(index, a == target ? grid[k].n : grid[k + 1].n);
      return true;
    }
    float lo = grid[k].n, hi = grid[k + 1].n;
    const bool rising = b >= a;
    for (int it = 0; it < 40 && hi > lo; ++it)
    {
      const float mid = lo + (hi - lo) * 0.5f;
      if (mid <= lo || mid >= hi) break;
      const double v = Probe(plugin, index, mid).value;
      if (std::isnan(v)) break;
      if ((v < target) == rising)
        lo = mid;
      else
        hi = mid;
    }
    const double vlo = Probe(plugin, index, lo).value;
    const double vhi = Probe(plugin, index, hi).value;
    plugin.SetParameter(index, std::fabs(vlo - target) <= std::fabs(vhi - target) ? lo : hi);
    return true;
  }
  // Within the displayed ends but between numbers the plug-in never shows
  // (a gap in its scale, or displays without numbers around it).
  *error = "'" + name + "' shows no value near " + valueText + " (" + DisplayRange(grid).text + ")";
  // Leave the parameter where it was found rather than at the end of the walk.
  plugin.SetParameter(index, original);
  return false;
}

}  // namespace qvrender
