#pragma once
// Writes an LV2 bundle's Turtle from a live plug-in instance: the manifest, the
// plug-in's description (one port per parameter with its name, symbol, range,
// default, kind, unit and value names; the audio ports; the event port) and its
// factory presets (every port value, and the program chunk as state, so a
// preset restores the exact values the plug-in itself stores), and the X11 UI
// that shows its editor, with the host features it needs. The build runs
// it on an instance of the very code the module holds, so the Turtle and the
// code cannot disagree.

#include <string>

#include "framework/IEffectBase.h"
#include "framework/lv2/LV2Description.h"

// The port symbol for a parameter name: lower case letters, digits and single
// underscores ("Step Seq 1" gives step_seq_1, "Push!!" push); never empty and
// never starting with a digit.
std::string LV2Symbol(const char* name);

// A number as Turtle reads it back to the same double: the shortest decimal
// that does, as an integer when it is whole. Not-a-number and infinities have
// no Turtle form; they give "0".
std::string LV2Number(double value);

// Text inside a Turtle string literal: quotes, backslashes and control
// characters escaped.
std::string LV2Escape(const char* text);

struct LV2BundleFiles
{
  std::string mManifest;    // manifest.ttl
  std::string mPlugin;      // the plug-in's file, named mPluginFile
  std::string mPresets;     // presets.ttl
  std::string mPluginFile;  // chosen by the caller, else the effect's name in lower case
  // Set by the caller: the module carries the X11 UI (LV2UI.h). It is
  // described when the plug-in has an editor.
  bool mX11UI = false;
};

// The Turtle of a bundle for plug, an instance fresh from construction (before
// its free presets are filled: the presets it holds then are its factory
// presets), with binary the module's file name. plug's parameters end where
// they began. False, with *error set, when the description cannot be written
// (duplicate symbols, a port description of an unknown parameter).
bool MakeLV2Bundle(IEffectBase* plug, const LV2PluginDescription& desc, const std::string& binary,
                   LV2BundleFiles* files, std::string* error);
