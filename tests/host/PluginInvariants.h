#pragma once
// What must hold of a VST 2 instance whatever a host did to it before, checked
// through the interface only, so the same checks serve the fuzz targets and the
// host-torture test. Each check answers "" when all is well, otherwise one line
// saying what broke.
//
//   - every text the plug-in writes into a host buffer ends within the bound the
//     binding documents for it, and nothing after that bound is touched;
//   - every parameter reads back as a number in 0..1;
//   - the state read out as a chunk (program and bank) reads back byte for byte
//     after being set again, and leaves the parameters where they were;
//   - output is finite (for finite input) and never subnormal.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/vst2/host/Vst2Host.h"
#include "framework/vst2/vst2_abi.h"

namespace qvtest
{

// The text bounds, terminator included, as the binding fills each field.
constexpr int kParamTextBound = 32;
constexpr int kProgramNameBound = 24;
constexpr int kEffectNameBound = 32;
constexpr int kVendorTextBound = 64;
constexpr int kPinLabelBound = 64;

// Every check takes the effect record, so it serves any host that holds one
// (the shared host library's, or an in-process session's).

// Every query that writes text: effect, vendor and product names, every
// parameter's name, label and display (also of indexes outside the parameters),
// the current program's name, every program's indexed name (and a few indexes
// outside), pin labels, the display of the vendor-specific value query.
std::string CheckTexts(AEffect* effect);

// getParameter for every index: a number in 0..1.
std::string CheckParameters(AEffect* effect);

// Program and bank chunk: read, set again (answered 1), read again: the same
// bytes, and every parameter as before to the bit. An instance that answers no
// chunk passes.
std::string CheckStateRoundTrip(AEffect* effect);

// Samples of one block: finite where finiteInput, never subnormal.
template <typename T>
std::string CheckOutput(T* const* outputs, int channels, int frames, bool finiteInput);

// Every parameter's normalised value, as read through getParameter.
std::vector<float> ReadParameters(AEffect* effect);

// The same on a host of the shared host library (nothing without an instance).
inline std::string CheckTexts(qvhost::Vst2Host& host)
{
  return host.Effect() ? CheckTexts(host.Effect()) : "";
}
inline std::string CheckParameters(qvhost::Vst2Host& host)
{
  return host.Effect() ? CheckParameters(host.Effect()) : "";
}
inline std::string CheckStateRoundTrip(qvhost::Vst2Host& host)
{
  return host.Effect() ? CheckStateRoundTrip(host.Effect()) : "";
}
inline std::vector<float> ReadParameters(qvhost::Vst2Host& host)
{
  return host.Effect() ? ReadParameters(host.Effect()) : std::vector<float>();
}

}  // namespace qvtest
