/*
 * Provides the shared fuzz host for the plug-in targets. A process-wide host loads the module once
 * and keeps it mapped, then each FuzzPlugin loads its own instance and starts it at 44.1 kHz with
 * 512-frame blocks. ProcessChecked builds input of a chosen pattern, runs one processing entry and
 * checks the output. ProcessFrom draws those choices from the fuzz input. Any failed check prints
 * and aborts.
 */
#include "fuzz/Quorvel/FuzzPlugin.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tests/host/PluginInvariants.h"

namespace qvfuzz
{

namespace
{

// Holds the module mapped for the whole run, so each input's instance only
// takes a reference on it.
qvhost::Vst2Host& Anchor()
{
  // A function-local static is built on the first call only, so every later FuzzPlugin reuses the
  // same loaded module.
  static qvhost::Vst2Host* anchor = []
  {
    auto* host = new qvhost::Vst2Host();  // lives as long as the process
    host->KeepModuleLoaded();
    std::string error;
    if (!host->Load(PluginPath(), &error)) Fail(error);
    return host;
  }();
  return *anchor;
}

template <typename T>
void FillInput(std::vector<std::vector<T>>& chans, uint8_t kind)
{
  // Zero, ordinary values, subnormals and huge values; as float, 1e-310 becomes 0, while as double
  // it stays subnormal.
  const T values[] = {T(0), T(0.5), T(-1), T(1e-42f), T(1e30), T(1e-310)};
  for (size_t c = 0; c < chans.size(); ++c)
    for (size_t i = 0; i < chans[c].size(); ++i)
    {
      // Kinds 0 and 1 stay finite; kind 2 puts NaN every 97th sample and ±1e38 elsewhere; kind 3
      // puts infinity every 61st sample.
      switch (kind % 4)
      {
        case 0:
          chans[c][i] = static_cast<T>(std::sin(0.05 * static_cast<double>(i + 7 * c)));
          break;
        case 1:
          chans[c][i] = values[(i + c) % 6];
          break;
        case 2:
          chans[c][i] = i % 97 == 0 ? static_cast<T>(NAN) : static_cast<T>(i % 2 ? 1e38 : -1e38);
          break;
        default:
          chans[c][i] = i % 61 == 0 ? static_cast<T>(INFINITY) : T(0.25);
          break;
      }
    }
}

template <typename T>
std::vector<T*> Pointers(std::vector<std::vector<T>>& chans)
{
  std::vector<T*> p;
  for (auto& c : chans) p.push_back(c.data());
  return p;
}

}  // namespace

void Fail(const std::string& what)
{
  std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
  std::abort();
}

void Require(const std::string& error)
{
  if (!error.empty()) Fail(error);
}

const std::string& PluginPath()
{
  static const std::string path = []
  {
    const char* env = std::getenv("QV_FUZZ_PLUGIN");
    // An empty variable counts as unset, and the built-in path is used.
    return std::string(env && env[0] ? env : QV_QUORVEL_PATH);
  }();
  return path;
}

FuzzPlugin::FuzzPlugin()
{
  // Anchor runs first, so the module is already mapped when this instance loads it.
  Anchor();
  KeepModuleLoaded();
  std::string error;
  if (!Load(PluginPath(), &error)) Fail(error);
  Start(44100.0f, 512);
}

void FuzzPlugin::ProcessChecked(int frames, uint8_t kind, uint8_t entry)
{
  if (frames < 0) frames = 0;
  if (frames > 4096) frames = 4096;
  // With non-finite input (kinds 2 and 3, e.g. kind 6 gives 6 % 4 = 2), the output check does not
  // demand finite samples.
  const bool finite = (kind % 4) < 2;
  const bool inPlace = (entry & 4) != 0;
  const int nIn = NumInputs(), nOut = NumOutputs();
  // Both buffer sets get the larger channel count, so in-place pointers also cover every output
  // channel.
  const int n = nIn > nOut ? nIn : nOut;
  // entry % 4 selects the path: 2 is double, 1 is accumulating, 0 and 3 are replacing; bit 2
  // selects in place, e.g. entry 6 is double in place.
  if ((entry % 4) == 2)
  {
    std::vector<std::vector<double>> in(n, std::vector<double>(frames)), out(n, std::vector<double>(frames, 0.0));
    FillInput(in, kind);
    auto ip = Pointers(in);
    auto op = inPlace ? ip : Pointers(out);
    ProcessDouble(ip.data(), op.data(), frames);
    Require(qvtest::CheckOutput(op.data(), nOut, frames, finite));
  }
  else
  {
    std::vector<std::vector<float>> in(n, std::vector<float>(frames)), out(n, std::vector<float>(frames, 0.0f));
    FillInput(in, kind);
    auto ip = Pointers(in);
    auto op = inPlace ? ip : Pointers(out);
    if ((entry % 4) == 1)
      ProcessAccumulating(ip.data(), op.data(), frames);
    else
      ProcessReplacing(ip.data(), op.data(), frames);
    // Accumulating adds to what the buffer held: in place, that is the input.
    Require(qvtest::CheckOutput(op.data(), nOut, frames, finite));
  }
}

void FuzzPlugin::ProcessFrom(FuzzInput& in, int maxBlocks)
{
  // Below gives 0..maxBlocks-1, so there are 1..maxBlocks blocks; a maxBlocks of 0 still gives one
  // block.
  const int blocks = 1 + static_cast<int>(in.Below(static_cast<uint32_t>(maxBlocks)));
  for (int b = 0; b < blocks; ++b)
  {
    // Up to 1199 frames, more than the 512 announced at start.
    const int frames = static_cast<int>(in.Below(1200));
    ProcessChecked(frames, in.U8(), in.U8());
  }
}

void FuzzPlugin::CheckAll()
{
  Require(qvtest::CheckParameters(*this));
  Require(qvtest::CheckTexts(*this));
  Require(qvtest::CheckStateRoundTrip(*this));
}

}  // namespace qvfuzz
