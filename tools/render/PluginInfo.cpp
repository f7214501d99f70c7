/*
 * Gathers what a loaded plug-in reports about itself into a PluginInfo and prints it either as
 * padded text columns or as JSON. GatherPluginInfo queries the plug-in through PluginHost,
 * including each parameter's display at both ends of its range by way of DisplayAt. The two
 * formatters read only the gathered struct and never call the plug-in. The text form first
 * flattens every plug-in text to one line and measures columns in UTF-8 characters, while the JSON
 * form relies on JsonString so that any bytes a plug-in returns still give a valid document.
 */
#include "tools/render/PluginInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/vst2/vst2_abi.h"
#include "tools/render/PluginHost.h"

namespace qvrender
{
namespace
{

// Maps the category number the plug-in returns to a word; anything outside the twelve table
// entries, negative numbers included, reads "unknown".
const char* CategoryName(int c)
{
  static const char* const kNames[] = {"unknown",     "effect",      "synth",       "analysis",
                                       "mastering",   "spacializer", "room effect", "surround effect",
                                       "restoration", "offline",     "shell",       "generator"};
  return (c >= 0 && c < 12) ? kNames[c] : "unknown";
}

// Columns on a terminal: one per character, so the bytes that continue a
// UTF-8 sequence ("°C", "µs") take no room of their own.
size_t TextWidth(const std::string& s)
{
  size_t w = 0;
  // A byte counts unless its top two bits are 10: "°C" is three bytes, and the first two of them
  // make one character, so its width is 2.
  for (const char c : s) w += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return w;
}

// Never cuts: text already at or beyond the width comes back unchanged, so one long name widens
// its own row instead of being truncated.
std::string Pad(const std::string& s, size_t width)
{
  const size_t w = TextWidth(s);
  return w >= width ? s : s + std::string(width - w, ' ');
}

// A plug-in's text on one row of the table: control characters (a newline,
// a tab) would break the row, so each shows as a space.
std::string OneLine(std::string s)
{
  // Only bytes below 0x20 and DEL change; bytes from 0x80 up are kept, so UTF-8 characters
  // survive.
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return s;
}

// Display of a parameter at normalised n without disturbing it: plug-ins of
// this framework answer the vendor query for it; others are set there and back.
std::string DisplayAt(PluginHost& plugin, int index, float n, bool vendorQuery)
{
  // The vendor query fills a zeroed buffer and counts only when the reply equals the value tested
  // below; any other reply falls through to the set-and-restore path.
  if (vendorQuery)
  {
    char buf[1024];
    std::memset(buf, 0, sizeof buf);
    if (plugin.Dispatch(effVendorSpecific, 7, index, buf, n) == 0xBEEF)
    {
      // Terminated at the last byte whatever the plug-in wrote, and at most 255 bytes are taken,
      // so an unterminated answer cannot run past the buffer.
      buf[sizeof buf - 1] = '\0';
      return std::string(buf, strnlen(buf, 255));
    }
  }
  // The value is read before it is moved so it can be put back afterwards; the plug-in still sees
  // two parameter changes on this path.
  const float before = plugin.GetParameter(index);
  plugin.SetParameter(index, n);
  const std::string s = plugin.ParamDisplay(index);
  plugin.SetParameter(index, before);
  return s;
}

}  // namespace

std::string JsonString(const std::string& s)
{
  std::string out = "\"";
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  for (size_t i = 0; i < n;)
  {
    const unsigned char c = p[i];
    if (c < 0x80)
    {
      switch (c)
      {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        default:
          if (c < 0x20 || c == 0x7F)
          {
            char b[8];
            std::snprintf(b, sizeof b, "\\u%04x", c);
            out += b;
          }
          else
          {
            out += static_cast<char>(c);
          }
      }
      ++i;
      continue;
    }
    // Copy a well-formed UTF-8 sequence whole; anything else becomes U+FFFD.
    int len = (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
    // A sequence running past the end of the string is invalid: "\xC3" as the last byte becomes
    // U+FFFD.
    bool ok = len > 0 && i + len <= n;
    for (int k = 1; ok && k < len; ++k) ok = (p[i + k] & 0xC0) == 0x80;
    // Rejects overlong three-byte forms after E0 and the surrogate range after ED.
    if (ok && len == 3 && ((c == 0xE0 && p[i + 1] < 0xA0) || (c == 0xED && p[i + 1] > 0x9F))) ok = false;
    // Rejects overlong four-byte forms after F0 and code points above U+10FFFF after F4.
    if (ok && len == 4 && ((c == 0xF0 && p[i + 1] < 0x90) || (c == 0xF4 && p[i + 1] > 0x8F))) ok = false;
    if (ok)
    {
      out.append(s, i, static_cast<size_t>(len));
      i += static_cast<size_t>(len);
    }
    else
    {
      // Only the lead byte is consumed, so the following byte is examined again on its own:
      // "\xE2\x82" at the end of a string gives two replacement characters.
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  out += "\"";
  return out;
}

// Reads identity and counts through PluginHost, then the flags, category, can-do replies,
// parameters and programs, in that order.
PluginInfo GatherPluginInfo(PluginHost& plugin)
{
  PluginInfo info;
  info.path = plugin.Path();
  info.effectName = plugin.EffectName();
  info.vendor = plugin.VendorString();
  info.product = plugin.ProductString();
  info.vendorVersion = plugin.Dispatch(effGetVendorVersion);
  info.vstVersion = plugin.Dispatch(effGetVstVersion);
  info.uniqueID = plugin.UniqueID();
  info.version = plugin.Version();
  info.numInputs = plugin.NumInputs();
  info.numOutputs = plugin.NumOutputs();
  info.flags = plugin.Flags();
  static const struct
  {
    int32_t bit;
    const char* name;
  } kFlags[] = {{effFlagsHasEditor, "has editor"},
                {effFlagsCanMono, "can mono"},
                {effFlagsCanReplacing, "can replace"},
                {effFlagsProgramChunks, "program chunks"},
                {effFlagsIsSynth, "is synth"},
                {1 << 9, "no sound in stop"},
                {effFlagsCanDoubleReplacing, "can double-replace"}};
  // Only the bits in the table get names; info.flags still carries the raw value with any other
  // bits set.
  for (const auto& f : kFlags)
    if (info.flags & f.bit) info.flagNames.push_back(f.name);
  info.category = static_cast<int>(plugin.Dispatch(effGetPlugCategory));
  info.categoryName = CategoryName(info.category);
  info.initialDelay = plugin.InitialDelay();
  info.tailSize = plugin.Dispatch(effGetTailSize);
  static const char* const kCanDo[] = {"receiveVstEvents",
                                       "receiveVstMidiEvent",
                                       "receiveVstTimeInfo",
                                       "sendVstEvents",
                                       "sendVstMidiEvent",
                                       "offline",
                                       "bypass"};
  // Only a positive reply counts as yes; 0 and negative replies both leave the text out.
  for (const char* c : kCanDo)
    if (plugin.CanDo(c) > 0) info.canDo.push_back(c);

  // Decides once, for all parameters, whether DisplayAt may use the vendor query: only when the
  // can-do reply is exactly this value.
  const bool vendorQuery = plugin.CanDo("hasVendorExtensions") == static_cast<intptr_t>(0xBEEF0000);
  for (int i = 0; i < plugin.NumParams(); ++i)
  {
    ParamInfo p;
    p.index = i;
    p.name = plugin.ParamName(i);
    p.label = plugin.ParamLabel(i);
    // The current display and value are read before DisplayAt moves the parameter, so they
    // describe the state the plug-in was found in.
    p.display = plugin.ParamDisplay(i);
    p.normalized = plugin.GetParameter(i);
    p.minDisplay = DisplayAt(plugin, i, 0.0f, vendorQuery);
    p.maxDisplay = DisplayAt(plugin, i, 1.0f, vendorQuery);
    info.params.push_back(p);
  }
  info.currentProgram = plugin.CurrentProgram();
  // Names are read by index without selecting each program, so the current program is left as it
  // is.
  for (int i = 0; i < plugin.NumPrograms(); ++i) info.programs.push_back(plugin.ProgramNameIndexed(i));
  return info;
}

// Works on a copy, so the one-line cleanup of the texts does not touch the caller's struct.
std::string FormatInfoText(const PluginInfo& original)
{
  PluginInfo info = original;
  for (std::string* s : {&info.path, &info.effectName, &info.vendor, &info.product}) *s = OneLine(*s);
  for (ParamInfo& p : info.params)
    for (std::string* s : {&p.name, &p.label, &p.display, &p.minDisplay, &p.maxDisplay}) *s = OneLine(*s);
  for (std::string& s : info.programs) s = OneLine(s);
  std::string out;
  // Shared scratch for formatted rows; snprintf stops at the 512-byte bound, so a very long flag
  // list is cut rather than overflowing.
  char line[512];
  // The key column is 15 wide, so "vendor version" (14 characters) still leaves a space before its
  // value.
  auto row = [&](const char* key, const std::string& value) { out += Pad(key, 15) + value + "\n"; };
  row("plug-in", info.path);
  row("name", info.effectName);
  row("vendor", info.vendor);
  row("product", info.product);
  row("vendor version", std::to_string(info.vendorVersion));
  row("VST version", std::to_string(info.vstVersion));
  // The ID is shown three ways: its four characters, as a signed decimal and as unsigned hex.
  std::snprintf(line, sizeof line, "'%s' (%d, 0x%08X)", FourCharCode(info.uniqueID).c_str(), info.uniqueID,
                static_cast<unsigned>(info.uniqueID));
  row("unique ID", line);
  row("version", std::to_string(info.version));
  row("I/O", std::to_string(info.numInputs) + " in, " + std::to_string(info.numOutputs) + " out");
  std::string flags;
  for (const auto& f : info.flagNames) flags += (flags.empty() ? "" : ", ") + f;
  std::snprintf(line, sizeof line, "0x%X%s%s", static_cast<unsigned>(info.flags), flags.empty() ? "" : ": ",
                flags.c_str());
  row("flags", line);
  row("category", info.categoryName + " (" + std::to_string(info.category) + ")");
  row("latency", std::to_string(info.initialDelay) + " samples");
  row("tail", std::to_string(info.tailSize) + " samples");
  std::string cando;
  for (const auto& c : info.canDo) cando += (cando.empty() ? "" : ", ") + c;
  row("can do", cando.empty() ? "-" : cando);

  out += "\nparameters (" + std::to_string(info.params.size()) + ")\n";
  // Each column starts as wide as its header word ("name" 4, "value" 5, "label" 5, "min" 3) and
  // grows to its widest entry.
  size_t wName = 4, wDisplay = 5, wLabel = 5, wMin = 3;
  for (const auto& p : info.params)
  {
    wName = std::max(wName, TextWidth(p.name));
    wDisplay = std::max(wDisplay, TextWidth(p.display));
    wLabel = std::max(wLabel, TextWidth(p.label));
    wMin = std::max(wMin, TextWidth(p.minDisplay));
  }
  // At least two columns wide, or the digits of the count: 150 parameters give 3.
  const size_t wIndex = std::max<size_t>(2, std::to_string(info.params.size()).size());
  out += "  " + Pad("#", wIndex) + "  " + Pad("name", wName) + "  " + Pad("value", wDisplay) + "  " +
         Pad("label", wLabel) + "  " + Pad("normalised", 10) + "  range\n";
  for (const auto& p : info.params)
  {
    std::snprintf(line, sizeof line, "%.6f", p.normalized);
    // The normalised value prints as six decimals in a 10-wide column (0.5 gives "0.500000"); the
    // upper end of the range is left unpadded because it ends the row.
    out += "  " + Pad(std::to_string(p.index), wIndex) + "  " + Pad(p.name, wName) + "  " + Pad(p.display, wDisplay) +
           "  " + Pad(p.label, wLabel) + "  " + Pad(line, 10) + "  " + Pad(p.minDisplay, wMin) + " .. " + p.maxDisplay +
           "\n";
  }
  out += "\nprograms (" + std::to_string(info.programs.size()) + ")\n";
  const size_t wProg = std::max<size_t>(2, std::to_string(info.programs.size()).size());
  for (size_t i = 0; i < info.programs.size(); ++i)
    out += std::string(static_cast<int>(i) == info.currentProgram ? "* " : "  ") + Pad(std::to_string(i), wProg) +
           "  " + info.programs[i] + "\n";
  return out;
}

// Builds the object by hand; every field but the last gets a trailing comma, so currentProgram
// must stay the final field call.
std::string FormatInfoJson(const PluginInfo& info)
{
  std::string o = "{\n";
  auto field = [&](const char* key, const std::string& jsonValue, bool last = false)
  { o += "  \"" + std::string(key) + "\": " + jsonValue + (last ? "\n" : ",\n"); };
  field("path", JsonString(info.path));
  field("name", JsonString(info.effectName));
  field("vendor", JsonString(info.vendor));
  field("product", JsonString(info.product));
  field("vendorVersion", std::to_string(info.vendorVersion));
  field("vstVersion", std::to_string(info.vstVersion));
  field("uniqueId", JsonString(FourCharCode(info.uniqueID)));
  field("uniqueIdNumber", std::to_string(info.uniqueID));
  field("version", std::to_string(info.version));
  field("inputs", std::to_string(info.numInputs));
  field("outputs", std::to_string(info.numOutputs));
  field("flags", std::to_string(info.flags));
  std::string list = "[";
  // Flag names go through JsonString like every other text, so each list stays valid JSON whatever
  // its entries hold.
  for (size_t i = 0; i < info.flagNames.size(); ++i) list += (i ? ", " : "") + JsonString(info.flagNames[i]);
  field("flagNames", list + "]");
  field("category", JsonString(info.categoryName));
  field("categoryNumber", std::to_string(info.category));
  field("initialDelay", std::to_string(info.initialDelay));
  field("tailSize", std::to_string(info.tailSize));
  list = "[";
  for (size_t i = 0; i < info.canDo.size(); ++i) list += (i ? ", " : "") + JsonString(info.canDo[i]);
  field("canDo", list + "]");
  o += "  \"parameters\": [";
  for (size_t i = 0; i < info.params.size(); ++i)
  {
    const ParamInfo& p = info.params[i];
    char norm[32];
    // JSON has no NaN or infinity, so such values are written as null; "%.9g" gives enough digits
    // for a float to read back unchanged.
    if (std::isfinite(p.normalized))
      std::snprintf(norm, sizeof norm, "%.9g", p.normalized);
    else
      std::snprintf(norm, sizeof norm, "null");
    o += std::string(i ? "," : "") + "\n    {\"index\": " + std::to_string(p.index) +
         ", \"name\": " + JsonString(p.name) + ", \"label\": " + JsonString(p.label) +
         ", \"display\": " + JsonString(p.display) + ", \"normalized\": " + norm +
         ", \"min\": " + JsonString(p.minDisplay) + ", \"max\": " + JsonString(p.maxDisplay) + "}";
  }
  // An empty list closes as "[]"; a filled one closes on its own indented line.
  o += info.params.empty() ? "],\n" : "\n  ],\n";
  o += "  \"programs\": [";
  for (size_t i = 0; i < info.programs.size(); ++i)
    o += std::string(i ? "," : "") + "\n    {\"index\": " + std::to_string(i) +
         ", \"name\": " + JsonString(info.programs[i]) + "}";
  o += info.programs.empty() ? "],\n" : "\n  ],\n";
  field("currentProgram", std::to_string(info.currentProgram), true);
  o += "}\n";
  return o;
}

}  // namespace qvrender
