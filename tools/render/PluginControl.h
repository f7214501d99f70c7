#pragma once
// Choosing programs and setting parameters the way a user names them: a
// program by number or by its exact name, a parameter by its exact name (or
// index) with a real value in the parameter's own units, or normalised 0..1.

#include <string>

namespace qvrender
{

class PluginHost;

// Index of the parameter named exactly so (or given as a decimal index); -1 if none.
int FindParameter(PluginHost& plugin, const std::string& nameOrIndex);

// Selects a program: a decimal number is the 0-based program index, anything
// else a program name matched exactly. false with a one-line reason otherwise.
bool SelectProgram(PluginHost& plugin, const std::string& programText, std::string* error);

// Sets a parameter to a real value given as text ("0.4", "7", "on", "Low
// Pass"). The plug-in's own text-to-value conversion is used when it has one
// (effString2Parameter); otherwise the value is found from the texts the
// plug-in displays over its normalised range.
bool SetParameterByValue(PluginHost& plugin, int index, const std::string& valueText, std::string* error);

// Sets a normalised value; the text must be a number in 0..1.
bool SetParameterNormalized(PluginHost& plugin, int index, const std::string& valueText, std::string* error);

}  // namespace qvrender
