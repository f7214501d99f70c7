/*
 * Builds the text of an LV2 bundle's three Turtle files from a live plug-in instance. It checks
 * the port descriptions and symbols, then writes the plug-in's description: one control port per
 * parameter, the audio ports, and one atom event port. It also declares the program-chunk property
 * and, when asked for and an editor exists, the X11 UI, then writes the manifest and one entry per
 * factory preset. Each preset is read by restoring it into the instance and serialising it, so the
 * instance's state is saved first and put back at the end.
 */
#include "framework/lv2/LV2Turtle.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include <lv2/instance-access/instance-access.h>

#include "framework/Base64.h"
#include "framework/lv2/LV2Ports.h"

namespace
{

// Written at the top of every file; each prefix the text below uses must appear here for Turtle to
// resolve it.
const char* const kPrefixes =
    "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
    "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix time: <http://lv2plug.in/ns/ext/time#> .\n"
    "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n"
    "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n"
    "\n";

const char* const kHeader = "# Written by the build from the plug-in's own tables; edits are overwritten.\n";

std::string Lower(const char* text)
{
  std::string s = text ? text : "";
  // The cast to unsigned char keeps bytes above 0x7F out of tolower's undefined negative range; a
  // null text gives an empty string.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The parameters' values of a state, read back from the plug-in after applying it.
std::vector<double> ParamValues(IEffectBase* plug)
{
  std::vector<double> values;
  // The values are in parameter index order, which is also the order of the control ports and
  // their symbols.
  for (int i = 0; i < plug->NParams(); ++i) values.push_back(plug->GetParam(i)->Value());
  return values;
}

void WritePortValue(std::string* out, const std::string& symbol, double value, bool last)
{
  *out += "\t\t[\n\t\t\tlv2:symbol \"" + symbol + "\" ;\n\t\t\tpset:value " + LV2Number(value) + "\n\t\t]";
  *out += last ? " ;\n" : " ,\n";
}

}  // namespace

std::string LV2Symbol(const char* name)
{
  std::string s;
  bool gap = false;
  for (const char* p = name ? name : ""; *p; ++p)
  {
    const unsigned char c = static_cast<unsigned char>(*p);
    // The c < 0x80 test keeps every non-ASCII byte out whatever the locale, so UTF-8 names lose
    // those characters. A run of skipped characters becomes one underscore, and only between kept
    // characters: "--Gain" gives gain.
    if (std::isalnum(c) && c < 0x80)
    {
      if (gap && !s.empty()) s += '_';
      s += static_cast<char>(std::tolower(c));
      gap = false;
    }
    else
      gap = true;
  }
  // "3 Band EQ" gives 3_band_eq and then p_3_band_eq. A name with nothing kept gives "p_", which
  // the next line turns into "p".
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) s = "p_" + s;
  if (s == "p_") s = "p";
  return s;
}

std::string LV2Number(double value)
{
  if (!std::isfinite(value)) return "0";
  char buf[64];
  // Whole values below 1e15 print without a fraction (3.0 gives "3"); larger whole values fall
  // through to the %g loop, for example 1e20 gives "1e+20".
  if (value == std::trunc(value) && std::fabs(value) < 1e15)
  {
    std::snprintf(buf, sizeof buf, "%.0f", value);
    return buf;
  }
  // The first precision whose text parses back to the same double wins; 0.1 stops at precision 1.
  // Seventeen significant digits always round-trip a double, so buf always ends holding such a
  // text.
  for (int precision = 1; precision <= 17; ++precision)
  {
    std::snprintf(buf, sizeof buf, "%.*g", precision, value);
    if (std::strtod(buf, nullptr) == value) break;
  }
  // "%g" writes 1e-05 for small values, which Turtle reads as a double; a plain
  // fraction such as 0.5 is a decimal. Both are numbers to every LV2 host.
  return buf;
}

std::string LV2Escape(const char* text)
{
  std::string s;
  for (const char* p = text ? text : ""; *p; ++p)
  {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\')
    {
      s += '\\';
      s += static_cast<char>(c);
    }
    else if (c == '\n')
      s += "\\n";
    else if (c == '\t')
      s += "\\t";
    else if (c == '\r')
      s += "\\r";
    else if (c < 0x20)
      continue;
    else
      s += static_cast<char>(c);
  }
  return s;
}

bool MakeLV2Bundle(IEffectBase* plug, const LV2PluginDescription& desc, const std::string& binary,
                   LV2BundleFiles* files, std::string* error)
{
  // A null URI is treated as empty, and error must point at a string because it is written without
  // a check.
  const std::string uri = desc.mURI ? desc.mURI : "";
  if (uri.empty())
  {
    *error = "the plug-in has no URI";
    return false;
  }
  LV2PortLayout ports;
  ports.mParams = plug->NParams();
  ports.mInputs = plug->NInChannels();
  ports.mOutputs = plug->NOutChannels();

  // What the description adds to each parameter.
  std::vector<const LV2ParamPort*> extra(static_cast<size_t>(ports.mParams), nullptr);
  // Each description may name a valid parameter at most once; the pointers kept in extra point
  // into desc.
  for (int i = 0; i < desc.mNumParamPorts; ++i)
  {
    const LV2ParamPort& p = desc.mParamPorts[i];
    if (p.mParamIdx < 0 || p.mParamIdx >= ports.mParams || extra[static_cast<size_t>(p.mParamIdx)])
    {
      *error = "port description " + std::to_string(i) + " names parameter " + std::to_string(p.mParamIdx) +
               ", which is unknown or described twice";
      return false;
    }
    extra[static_cast<size_t>(p.mParamIdx)] = &p;
  }

  // Symbols are what hosts store port values under: each one once.
  std::vector<std::string> symbols;
  std::set<std::string> taken;
  // The audio ports look up their symbols by port index, so this list follows the port order:
  // parameters, inputs, outputs, then events. Parameter names that map to the same symbol fail
  // rather than being renamed; for example, "In 1" gives in_1, which clashes with the first input.
  for (int i = 0; i < ports.mParams; ++i) symbols.push_back(LV2Symbol(plug->GetParam(i)->GetNameForHost()));
  for (int ch = 0; ch < ports.mInputs; ++ch) symbols.push_back("in_" + std::to_string(ch + 1));
  for (int ch = 0; ch < ports.mOutputs; ++ch) symbols.push_back("out_" + std::to_string(ch + 1));
  symbols.push_back("events");
  for (const std::string& s : symbols)
  {
    if (!taken.insert(s).second)
    {
      *error = "two ports would share the symbol " + s;
      return false;
    }
  }

  // These values are read before any preset is restored, so they are the instance's values from
  // construction.
  const std::vector<double> defaults = ParamValues(plug);
  const int version = plug->GetEffectVersion(false);
  if (files->mPluginFile.empty()) files->mPluginFile = Lower(plug->GetEffectName()) + ".ttl";
  // The lowered effect name is not passed through LV2Symbol; an empty name would leave just
  // ".ttl".
  if (files->mPluginFile == ".ttl") files->mPluginFile = "plugin.ttl";

  // ---- The plug-in --------------------------------------------------------------
  std::string& t = files->mPlugin;
  t = std::string(kHeader) + kPrefixes;
  t += "<" + uri + ">\n";
  t += "\ta lv2:Plugin";
  if (desc.mClass && *desc.mClass) t += std::string(" , lv2:") + desc.mClass;
  t += " , doap:Project ;\n";
  t += "\tdoap:name \"" + LV2Escape(plug->GetEffectName()) + "\" ;\n";
  t += "\tdoap:maintainer [\n\t\tfoaf:name \"" + LV2Escape(plug->GetMfrName()) + "\"\n\t] ;\n";
  // The version is read as packed bytes: 0x010203 gives minor version 2 and micro version 3, and
  // the byte above them is not written.
  t += "\tlv2:minorVersion " + std::to_string((version >> 8) & 0xFF) + " ;\n";
  t += "\tlv2:microVersion " + std::to_string(version & 0xFF) + " ;\n";
  t += "\tlv2:optionalFeature lv2:hardRTCapable , urid:map , opts:options ;\n";
  t += "\topts:supportedOption bufsz:maxBlockLength , bufsz:nominalBlockLength ;\n";
  t += "\tlv2:extensionData state:interface ;\n";
  // The same flag gates both the UI's description here and its manifest entry.
  const bool ui = files->mX11UI && plug->GetGUI() != nullptr;
  const std::string uiURI = LV2UIURI(uri.c_str());
  if (ui) t += "\tui:ui <" + uiURI + "> ;\n";
  t += "\tlv2:port";
  for (int i = 0; i < ports.mParams; ++i)
  {
    const IParam* param = plug->GetParam(i);
    const LV2ParamPort* more = extra[static_cast<size_t>(i)];
    // The first port opens the list; every later node, including the audio and event ports, starts
    // with " , " so that one lv2:port list runs through to the final " ." of the event port.
    t += i == 0 ? " [\n" : " , [\n";
    t += "\t\ta lv2:InputPort , lv2:ControlPort ;\n";
    t += "\t\tlv2:index " + std::to_string(i) + " ;\n";
    t += "\t\tlv2:symbol \"" + symbols[static_cast<size_t>(i)] + "\" ;\n";
    t += "\t\tlv2:name \"" + LV2Escape(param->GetNameForHost()) + "\" ;\n";
    t += "\t\tlv2:default " + LV2Number(defaults[static_cast<size_t>(i)]) + " ;\n";
    t += "\t\tlv2:minimum " + LV2Number(param->GetMin()) + " ;\n";
    t += "\t\tlv2:maximum " + LV2Number(param->GetMax());

    std::vector<std::string> props;
    if (param->Type() == IParam::kTypeBool) props.push_back("lv2:toggled");
    if (param->Type() == IParam::kTypeInt || param->Type() == IParam::kTypeEnum) props.push_back("lv2:integer");
    if (more && more->mEnumeration) props.push_back("lv2:enumeration");
    // The first property opens lv2:portProperty and the rest are comma-joined; an int or enum
    // parameter described as an enumeration gets both lv2:integer and lv2:enumeration.
    for (size_t k = 0; k < props.size(); ++k) t += (k == 0 ? " ;\n\t\tlv2:portProperty " : " , ") + props[k];
    if (more && more->mUnit) t += std::string(" ;\n\t\tunits:unit units:") + more->mUnit;

    // Value names: the description's, else the parameter's own texts of an
    // on/off switch.
    std::vector<LV2ScalePoint> points;
    // The description's scale points take precedence. The bool fallback labels each value the
    // parameter's display texts give, and skips empty texts.
    if (more && more->mNumPoints > 0)
      points.assign(more->mPoints, more->mPoints + more->mNumPoints);
    else if (param->Type() == IParam::kTypeBool)
    {
      for (int k = 0; k < param->GetNDisplayTexts(); ++k)
      {
        int value = 0;
        const char* text = param->GetDisplayTextAtIdx(k, &value);
        if (text && *text) points.push_back({static_cast<double>(value), text});
      }
    }
    for (size_t k = 0; k < points.size(); ++k)
    {
      t += k == 0 ? " ;\n\t\tlv2:scalePoint [\n" : " , [\n";
      t += "\t\t\trdfs:label \"" + LV2Escape(points[k].mLabel) + "\" ;\n";
      t += "\t\t\trdf:value " + LV2Number(points[k].mValue) + "\n\t\t]";
    }
    t += "\n\t]";
  }
  for (int ch = 0; ch < ports.mInputs; ++ch)
  {
    const char* label = plug->GetInputLabel(ch);
    t += " , [\n\t\ta lv2:InputPort , lv2:AudioPort ;\n";
    t += "\t\tlv2:index " + std::to_string(ports.AudioIn(ch)) + " ;\n";
    t += "\t\tlv2:symbol \"" + symbols[static_cast<size_t>(ports.AudioIn(ch))] + "\" ;\n";
    t += "\t\tlv2:name \"" + (label && *label ? LV2Escape(label) : "Input " + std::to_string(ch + 1)) + "\"\n\t]";
  }
  for (int ch = 0; ch < ports.mOutputs; ++ch)
  {
    const char* label = plug->GetOutputLabel(ch);
    t += " , [\n\t\ta lv2:OutputPort , lv2:AudioPort ;\n";
    t += "\t\tlv2:index " + std::to_string(ports.AudioOut(ch)) + " ;\n";
    t += "\t\tlv2:symbol \"" + symbols[static_cast<size_t>(ports.AudioOut(ch))] + "\" ;\n";
    t += "\t\tlv2:name \"" + (label && *label ? LV2Escape(label) : "Output " + std::to_string(ch + 1)) + "\"\n\t]";
  }
  t += " , [\n\t\ta lv2:InputPort , atom:AtomPort ;\n";
  t += "\t\tatom:bufferType atom:Sequence ;\n";
  t +=
      plug->DoesMIDI() ? "\t\tatom:supports midi:MidiEvent , time:Position ;\n" : "\t\tatom:supports time:Position ;\n";
  t += "\t\tlv2:designation lv2:control ;\n";
  t += "\t\tlv2:portProperty lv2:connectionOptional ;\n";
  t += "\t\tlv2:index " + std::to_string(ports.Events()) + " ;\n";
  t += "\t\tlv2:symbol \"events\" ;\n";
  t += "\t\tlv2:name \"Events\"\n\t] .\n";

  // The one property the plug-in keeps in a host's state (and its presets).
  const std::string chunkKey = uri + kLV2ProgramChunkSuffix;
  // Each preset below stores its chunk under this same key.
  t += "\n<" + chunkKey + ">\n\ta rdf:Property ;\n\trdfs:label \"program chunk\" ;\n";
  t += "\trdfs:comment \"The plug-in's stored state: every parameter's value, as its program files hold it.\" ;\n";
  t += "\trdfs:range atom:Chunk .\n";

  // The editor in the host's window. It reaches the editor through the
  // instance, opens it in the host's window and passes the editor's changes on
  // from the idle calls: a host without these gives its generic controls.
  if (ui)
  {
    t += "\n<" + uiURI + ">\n\ta ui:X11UI ;\n";
    t += "\tlv2:requiredFeature <" LV2_INSTANCE_ACCESS_URI "> , ui:parent , ui:idleInterface ;\n";
    t += "\tlv2:optionalFeature ui:resize , ui:touch , ui:noUserResize ;\n";
    t += "\tlv2:extensionData ui:idleInterface .\n";
  }

  // ---- The factory presets --------------------------------------------------------
  // The presets the plug-in made itself hold a state now; the ones it left free
  // are filled later with its initial state, which the port defaults give.
  std::string& p = files->mPresets;
  std::string& m = files->mManifest;
  p = std::string(kHeader) + kPrefixes;
  m = std::string(kHeader) + kPrefixes;
  // The manifest names the plug-in's binary and the file named in mPluginFile, which the caller
  // writes under that name.
  m += "<" + uri + ">\n\ta lv2:Plugin ;\n\tlv2:binary <" + binary + "> ;\n\trdfs:seeAlso <" + files->mPluginFile +
       "> .\n";
  // The UI is in the plug-in's own binary: the instance it reaches is of the
  // code it was built with.
  if (ui)
    m += "\n<" + uiURI + ">\n\ta ui:X11UI ;\n\tui:binary <" + binary + "> ;\n\trdfs:seeAlso <" + files->mPluginFile +
         "> .\n";
  ByteChunk initial;
  // A snapshot of the constructed state, put back after the loop whether or not every preset
  // succeeded.
  plug->SerializeState(&initial);
  std::set<std::string> presetURIs;
  bool ok = true;
  // The loop stops at the first failure; presets that are null or not initialised are skipped.
  for (int i = 0; i < plug->NPresets() && ok; ++i)
  {
    const IPreset* preset = plug->GetPreset(i);
    if (!preset || !preset->mInitialized) continue;
    const char* name = plug->GetPresetName(i);
    std::string presetURI = uri + "#preset_" + LV2Symbol(name);
    // A name that gives an existing URI gets its index appended: two "Init" presets at 0 and 3
    // give preset_init and preset_init_3.
    if (!presetURIs.insert(presetURI).second)
    {
      presetURI += "_" + std::to_string(i);
      presetURIs.insert(presetURI);
    }
    ByteChunk chunk;
    // Restoring the preset into the instance lets both the chunk and the port values below come
    // from the same state.
    if (!plug->RestorePreset(i))
    {
      *error = "preset " + std::to_string(i) + " does not restore";
      ok = false;
      break;
    }
    plug->InitChunkWithFrameworkVer(&chunk);
    if (!plug->SerializeState(&chunk))
    {
      *error = "preset " + std::to_string(i) + " does not serialise";
      ok = false;
      break;
    }
    // These values are read after the restore, so the port values written below agree with the
    // chunk.
    const std::vector<double> values = ParamValues(plug);

    // The manifest points each preset at presets.ttl, the fixed name the generator writes mPresets
    // to.
    m += "\n<" + presetURI + ">\n\ta pset:Preset ;\n\tlv2:appliesTo <" + uri + "> ;\n\trdfs:seeAlso <presets.ttl> .\n";
    p += "<" + presetURI + ">\n\ta pset:Preset ;\n\tlv2:appliesTo <" + uri + "> ;\n";
    p += "\trdfs:label \"" + LV2Escape(name) + "\" ;\n";
    p += "\tlv2:port\n";
    for (int k = 0; k < ports.mParams; ++k)
      WritePortValue(&p, symbols[static_cast<size_t>(k)], values[static_cast<size_t>(k)], k + 1 == ports.mParams);
    // The serialised bytes go in as a base64 literal typed xsd:base64Binary.
    p += "\tstate:state [\n\t\t<" + chunkKey + "> \"" + Base64Encode(chunk.GetBytesPtr(), chunk.Size()) +
         "\"^^xsd:base64Binary\n\t] .\n\n";
  }
  plug->UnserializeState(&initial, 0);
  // On failure, error is set and the files hold only the presets written so far.
  return ok;
}
