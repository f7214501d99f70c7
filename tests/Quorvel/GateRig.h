#pragma once
// Test rig: the built Quorvel.so in the integration-test host, side by side with
// the independent model, driven by one simulated transport. Every call reaches
// both the same way a host would reach the plug-in.

#include <array>
#include <cstdint>
#include <vector>

#include "tests/Quorvel/GateModel.h"
#include "tests/host/VstTestHost.h"

namespace qvtest
{

const char* QuorvelPath();

struct Transport
{
  double tempo = 120.0;
  int num = 4;
  int den = 4;
  double sampleRate = 44100.0;
  double startPpq = 0.0;  // position of sample 0, in quarter notes
  bool playing = true;
  bool hasPpq = true;    // false: the host reports no position
  bool hasTempo = true;  // false: the host reports no tempo
  // 0: exact positions; N: positions rounded to the nearest 1/N quarter note,
  // as hosts that count in ticks report them (Ardour: 1920).
  int ppqResolution = 0;
  // Samples added to each block's reported position. A host's position of a
  // block start is as often a rounding error before the sample as after it, and
  // one before moves the bar position a whole sample back (truncation). Tests
  // that count samples report a hair after; 0 is a host's plain arithmetic.
  double positionOffset = 1e-6;
};

// The time record a host answers for the block starting at sample pos.
VstTimeInfo TimeAt(const Transport& t, int64_t pos);

using State = std::array<double, qvmodel::kParams>;

// Every parameter at its initial value.
State InitialState();
// A state whose output is easy to predict: DC through the filter fully open, the
// amplitude envelope sustaining at exactly 1.0 and releasing slowly, LFOs at
// depth 0, only step 1 on. Fully wet, the output of a DC input of 1.0 settles at
// 0.5 x fade x envelope.
State ProbeState();

// The program chunk a host would hand over for these values.
std::vector<uint8_t> ProgramChunk(const State& values);

struct Stereo
{
  std::vector<double> L, R;
  void Append(const Stereo& o, int n);
};

class GateRig
{
public:
  // Loads the module; false (with the host's error) if that fails.
  bool Load();
  const std::string& Error() const { return mHost.LastError(); }
  VstTestHost& Host() { return mHost; }
  qvmodel::GateModel& Model() { return mModel; }

  // The usual opening sequence: time record for sample 0, effOpen, sample rate,
  // block size, mains on.
  void Start(const Transport& t, int blockSize);
  void SetTransport(const Transport& t) { mTransport = t; }
  const Transport& GetTransport() const { return mTransport; }
  int64_t Position() const { return mPos; }

  void SetState(const State& values);
  // Through the host's set-parameter entry with the normalised value of real.
  void SetParam(int idx, double real);
  void Midi(int offset, uint8_t status, uint8_t d1, uint8_t d2);

  // Renders in.L.size() samples in blocks, 64-bit, from the current position.
  void Run(const Stereo& in, int blockSize, Stereo* plug, Stereo* model);
  // The same through the 32-bit replacing callback; the model sees the
  // float inputs widened, its output is compared after narrowing.
  void RunFloat(const Stereo& in, int blockSize, Stereo* plug, Stereo* model);

private:
  VstTestHost mHost;
  qvmodel::GateModel mModel;
  Transport mTransport;
  int64_t mPos = 0;
};

// n samples of a constant on both channels.
Stereo Constant(int n, double v);
// n samples of a reproducible mix of tones and noise, different per channel.
Stereo Music(int n, unsigned seed = 1);

// For a DC input of 1.0 through ProbeState(): the samples at which the
// amplitude envelope restarted after having been open (a drop to about 5e-5).
std::vector<int> Restarts(const std::vector<double>& x);

// Largest |a - b| over both channels (infinity if the sizes differ or a value is NaN on one side only).
double MaxDiff(const Stereo& a, const Stereo& b);

}  // namespace qvtest
