#pragma once
// Who is hosting us and through which plug-in API. The host is recognised from the
// product name it reports, so host-specific adjustments can be made.

#include <cstdint>

enum EHost : int32_t
{
  kHostUninit = -1,  // not asked yet
  kHostUnknown = 0,
  kHostReaper = 1,
  kHostProTools = 2,
  kHostCubase = 3,
  kHostNuendo = 4,
  kHostSonar = 5,
  kHostVegas = 6,
  kHostFL = 7,
  kHostSamplitude = 8,
  kHostAbletonLive = 9,
  kHostUnused10 = 10,
  kHostUnused11 = 11,
  kHostMelodyne = 12,
  kHostVSTScanner = 13,
  kHostAULab = 14,
  kHostForte = 15,
  kHostChainer = 16,
  kHostAudition = 17,
  kHostOrion = 18,
  kHostUnused19 = 19,
  kHostSAWStudio = 20,
  kHostLogic = 21,
  kHostGarageBand = 22,
  kHostDigitalPerformer = 23,
  kHostStandalone = 24,
  kHostAudioMulch = 25,
  kHostStudioOne = 26,
  kHostVST3TestHost = 27,
  kHostArdour = 28,
  kNumHosts
};

enum EAPI : int32_t
{
  kAPIVST2 = 0,
  kAPIVST3 = 1,
  kAPIAU = 2,
  kAPIRTAS = 3,
  kAPIAAX = 4,
  kAPISA = 5,  // standalone
  kAPILV2 = 6
};

// Size of a buffer that holds any display name of GetHostNameStr.
constexpr int kMaxHostNameLen = 19;

// Finds the host from its product name, case-insensitively; the first of a fixed
// list of name fragments that occurs in the name wins. Null or no hit: kHostUnknown.
EHost LookUpHost(const char* name);

// Writes the host's display name ("Reaper", "Unknown", ...) into name, which holds
// at least kMaxHostNameLen characters.
void GetHostNameStr(EHost host, char* name);

// "VST2", "VST3", "AU", "RTAS", "AAX", "Standalone", "LV2"; any other value gives "".
const char* GetAPIString(EAPI api);

// The processor architecture the plug-in was built for.
const char* GetArchString();
