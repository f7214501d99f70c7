/*
 * Maps the product name a host reports to an EHost, maps an EHost back to a display name, and
 * gives fixed strings for the plug-in API and the architecture. LookUpHost lowercases the name and
 * searches it for each fragment of kHostFragments in table order. GetHostNameStr does not use that
 * table: it indexes kHostNames by the enum value.
 */
#include "framework/Hosts.h"

#include <cstring>

#include "framework/TextCopy.h"

namespace
{

// One lookup entry: a lowercase fragment, and the host returned when the lowered name contains it.
struct HostFragment
{
  const char* fragment;
  EHost host;
};

// The order decides overlapping names: the first fragment found wins.
constexpr HostFragment kHostFragments[] = {
    {"cubase", kHostCubase},         {"reaper", kHostReaper},         {"nuendo", kHostNuendo},
    {"cakewalk", kHostSonar},        {"samplitude", kHostSamplitude}, {"fruity", kHostFL},
    {"live", kHostAbletonLive},      {"melodyne", kHostMelodyne},     {"vstmanlib", kHostVSTScanner},
    {"aulab", kHostAULab},           {"garageband", kHostGarageBand}, {"forte", kHostForte},
    {"chainer", kHostChainer},       {"audition", kHostAudition},     {"orion", kHostOrion},
    {"sawstudio", kHostSAWStudio},   {"logic", kHostLogic},           {"digital", kHostDigitalPerformer},
    {"audiomulch", kHostAudioMulch}, {"presonus", kHostStudioOne},    {"vst3plugintesthost", kHostVST3TestHost},
    {"protools", kHostProTools},     {"ardour", kHostArdour},         {"standalone", kHostStandalone},
};

// Indexed by the EHost value, so each entry's position must match the enum; several slots read
// "Unknown".
const char* const kHostNames[kNumHosts] = {
    "Unknown",    "Reaper",     "ProTools",   "Cubase",
    "Nuendo",     "Sonar",      "Vegas",      "FLStudio",
    "Samplitude", "Live",       "Unknown",    "Unknown",
    "Unknown",    "VSTScanner", "AULab",      "Forte",
    "Chainer",    "Audition",   "Orion",      "Unknown",
    "SAWStudio",  "Logic",      "GarageBand", "DigitalPerformer",
    "Standalone", "AudioMulch", "StudioOne",  "VST3PluginTestHost",
    "Ardour",
};

}  // namespace

EHost LookUpHost(const char* name)
{
  if (!name) return kHostUnknown;
  char lowered[256];
  size_t n = 0;
  // At most 255 characters are copied, which leaves room for the terminator; a longer name is cut,
  // and a fragment past that point is not found.
  for (; n + 1 < sizeof(lowered) && name[n] != '\0'; ++n)
  {
    char c = name[n];
    // Only ASCII capitals are lowered; every other byte passes through unchanged.
    lowered[n] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  lowered[n] = '\0';

  // Example: "REAPER (live)" becomes "reaper (live)", and since "reaper" comes before "live" in
  // the table the result is kHostReaper.
  for (const HostFragment& f : kHostFragments)
    if (std::strstr(lowered, f.fragment)) return f.host;
  return kHostUnknown;
}

void GetHostNameStr(EHost host, char* name)
{
  // Negative values such as kHostUninit, and values from kNumHosts up, never index the table and
  // give "Unknown".
  const char* text = (host >= 0 && host < kNumHosts) ? kHostNames[host] : "Unknown";
  CopyText(name, kMaxHostNameLen, text);
}

const char* GetAPIString(EAPI api)
{
  switch (api)
  {
    case kAPIVST2:
      return "VST2";
    case kAPIVST3:
      return "VST3";
    case kAPIAU:
      return "AU";
    case kAPIRTAS:
      return "RTAS";
    case kAPIAAX:
      return "AAX";
    case kAPISA:
      return "Standalone";
    case kAPILV2:
      return "LV2";
  }
  // Reached only for a value that matches no enumerator, since the switch has no default.
  return "";
}

const char* GetArchString()
{
  return "x64";
}
