#include "tools/render/PluginControl.h"

#include <strings.h>
#include <cerrno>
#include <cmath>
#include <cstdlib>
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
  for (int i = 0; i < count; ++i)
  {
    if (plugin.ProgramNameIndexed(i) == programText)
    {
      plugin.SetProgram(i);
      return true;
    }
  }
  // Plug-ins that only name their current program: visit each one.
  const int current = plugin.CurrentProgram();
  for (int i = 0; i < count; ++i)
  {
    plugin.SetProgram(i);
    if (plugin.CurrentProgramName() == programText) return true;
  }
  plugin.SetProgram(current);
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

  // The plug-in cannot convert the text itself: walk its normalised range and
  // read what it displays. Stepped parameters (switches, lists, integers) show
  // a few distinct texts; continuous ones show numbers that grow or shrink with n.
  constexpr int kGrid = 512;
  std::vector<Sample> grid;
  grid.reserve(kGrid + 1);
  for (int k = 0; k <= kGrid; ++k) grid.push_back(Probe(plugin, index, static_cast<float>(k) / kGrid));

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

  double target = NAN;
  const bool numeric = ParseWholeNumber(valueText, &target);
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

  const bool stepped = runs.size() <= 64;
  if (stepped)
  {
    // Number the steps; texts without a number ("off", a list entry's name)
    // take theirs from a numbered neighbour, or count from 0 when none has one.
    int anchor = -1;
    for (int i = 0; i < static_cast<int>(runs.size()); ++i)
      if (!std::isnan(runs[i].value))
      {
        anchor = i;
        break;
      }
    for (int i = 0; i < static_cast<int>(runs.size()); ++i)
    {
      double v = runs[i].value;
      if (std::isnan(v)) v = anchor >= 0 ? runs[anchor].value + (i - anchor) : i;
      if (std::fabs(v - target) < 1e-9 * std::max(1.0, std::fabs(target)))
      {
        setMiddleOf(runs[i]);
        return true;
      }
    }
  }

  // Continuous: find two neighbouring grid points whose numbers enclose the
  // target and halve the interval until the display settles on it.
  for (int k = 0; k < kGrid; ++k)
  {
    const double a = grid[k].value, b = grid[k + 1].value;
    if (std::isnan(a) || std::isnan(b)) continue;
    if ((a - target) * (b - target) > 0) continue;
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
  *error = "value " + valueText + " is outside the range of '" + name + "' (" + grid.front().text + " to " +
           grid.back().text + ")";
  // Leave the parameter where it was found rather than at the end of the walk.
  plugin.SetParameter(index, original);
  return false;
}

}  // namespace qvrender
