#pragma once
// What an LV2 host needs to know of a plug-in beyond its parameter table and
// presets: its URI, its class, and for the parameters that have them, the unit
// of the value and the names of the values of enumerated ones. Each LV2 module
// defines PluginLV2Description once, beside CreatePluginInstance; the module's
// descriptor takes the URI from it and the Turtle generator the rest, so the
// URI the host loads and the one the Turtle names are one string.

#include <string>

struct LV2ScalePoint
{
  double mValue;
  const char* mLabel;
};

struct LV2ParamPort
{
  int mParamIdx;
  // Local name in the LV2 units vocabulary ("s", "hz", "db", ...), or null.
  const char* mUnit;
  // The host offers the scale points as the only values (a list to choose from).
  bool mEnumeration;
  const LV2ScalePoint* mPoints;
  int mNumPoints;
};

struct LV2PluginDescription
{
  const char* mURI;
  // Local name of the plug-in's class in the LV2 core vocabulary ("GatePlugin").
  const char* mClass;
  // The parameters with more to say than the table; any order, each at most once.
  const LV2ParamPort* mParamPorts;
  int mNumParamPorts;
};

const LV2PluginDescription& PluginLV2Description();

// The URI of a plug-in's X11 UI: "<plug-in URI>#ui".
inline std::string LV2UIURI(const char* pluginURI)
{
  return std::string(pluginURI ? pluginURI : "") + "#ui";
}
