#pragma once
// What a host sees of a plug-in: identity, I/O, flags, category, its
// parameters (name, label, the display of the current value, the displays at
// both ends of the range) and its program names. Printed as aligned text or
// as JSON.

#include <cstdint>
#include <string>
#include <vector>

namespace qvrender
{

class PluginHost;

struct ParamInfo
{
  int index = 0;
  std::string name, label, display;
  float normalized = 0.0f;
  std::string minDisplay, maxDisplay;  // the displays at normalised 0 and 1
};

struct PluginInfo
{
  std::string path;
  std::string effectName, vendor, product;
  long long vendorVersion = 0;
  long long vstVersion = 0;
  int32_t uniqueID = 0;
  int32_t version = 0;
  int numInputs = 0, numOutputs = 0;
  int32_t flags = 0;
  std::vector<std::string> flagNames;
  int category = 0;
  std::string categoryName;
  int initialDelay = 0;
  long long tailSize = 0;
  std::vector<std::string> canDo;  // the MIDI and time can-do texts it answers yes to
  std::vector<ParamInfo> params;
  std::vector<std::string> programs;
  int currentProgram = 0;
};

// Reads everything; the parameters' current values are restored afterwards.
PluginInfo GatherPluginInfo(PluginHost& plugin);

std::string FormatInfoText(const PluginInfo& info);
std::string FormatInfoJson(const PluginInfo& info);

// JSON string literal, with control characters escaped and invalid UTF-8
// replaced, so any plug-in's texts give valid JSON.
std::string JsonString(const std::string& s);

}  // namespace qvrender
