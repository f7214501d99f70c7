#pragma once
// Shared fixture of the binding's integration tests: one instance of the
// pass-through test effect (tests/vst2/effect), loaded with dlopen and driven by
// the test host, plus the effect's known shape and its diagnostic key names.

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/VstTestHost.h"

namespace vst2test
{

// The test effect's shape, as its source declares it.
constexpr int kNumParams = 42;
constexpr int kNumPresets = 30;
constexpr int kGainDb = 37;   // double -24..24 dB, step 0.1, default 0
constexpr int kSteps = 38;    // int 1..16, default 4
constexpr int kOddOnly = 39;  // double 0..1 with shape 2
constexpr int kMute = 40;     // bool
constexpr int kMode = 41;     // enum "Low" / "Mid" / "High"
constexpr int kStateBytes = kNumParams * 8;

// Negative key numbers for which the effect's MidiNoteName describes its state.
enum EDiag
{
  kDiagLifecycle = -1,
  kDiagParamChanges = -2,
  kDiagHost = -3,
  kDiagTimeA = -4,
  kDiagTimeB = -5,
  kDiagQueries = -6,
  kDiagRate = -7,
  kDiagExtensions = -8,
  kDiagOffline = -9,
  kDiagBlocks = -10,
  kDiagIdle = -11,
  kDiagRenderFlush = -12  // MXCSR flush bits (0x8040 both) seen inside the render loop
};

class Vst2Test : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_TRUE(host.Load(QV_TEST_EFFECT_PATH)) << host.LastError(); }

  // The effect's answer to effGetMidiKeyName for a key number.
  std::string KeyName(int key, intptr_t* result = nullptr)
  {
    MidiKeyName k;
    std::memset(&k, 0x5A, sizeof(k));
    k.thisProgramIndex = 0;
    k.thisKeyNumber = key;
    const intptr_t r = host.Dispatch(effGetMidiKeyName, 0, 0, &k);
    if (result) *result = r;
    return std::string(k.keyName, strnlen(k.keyName, sizeof(k.keyName)));
  }
  std::string Diag(EDiag d) { return KeyName(d); }
  int DiagInt(EDiag d) { return std::stoi(Diag(d)); }
  // The numbers of a diagnostic text, in order.
  std::vector<double> DiagNumbers(EDiag d)
  {
    std::istringstream in(Diag(d));
    std::vector<double> v;
    double x;
    while (in >> x) v.push_back(x);
    return v;
  }

  // The real parameter values as the program chunk shows them.
  std::vector<double> StateValues()
  {
    const std::vector<uint8_t> chunk = host.GetChunk(true);
    std::vector<double> v;
    for (size_t pos = 8; pos + 8 <= chunk.size(); pos += 8)
    {
      double d;
      std::memcpy(&d, chunk.data() + pos, 8);
      v.push_back(d);
    }
    return v;
  }

  qvtest::VstTestHost host;
};

}  // namespace vst2test
