/*
 * Drives the built plug-in through a host and the GateModel side by side, giving both the same
 * transport, state, parameters, MIDI and input, block by block, and collecting both outputs. Load,
 * then Start, must precede SetState, SetParam, Midi, Run or RunFloat; mPos carries the sample
 * position across Run calls. Free helpers build time records, states, program chunks and test
 * signals, and measure differences and restarts.
 */
#include "tests/Quorvel/GateRig.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace qvtest
{

const char* QuorvelPath()
{
  return QV_QUORVEL_PATH;
}

VstTimeInfo TimeAt(const Transport& t, int64_t pos)
{
  // The position in quarters is startPpq plus (pos + positionOffset) over samples per quarter: at
  // 120 BPM and 44100 Hz, pos 22050 from 0 gives 1.0.
  VstTimeInfo info = VstTestHost::MakeTime(t.tempo, t.num, t.den, static_cast<double>(pos), 0.0, t.sampleRate);
  info.ppqPos = t.startPpq + (static_cast<double>(pos) + t.positionOffset) / (60.0 / t.tempo * t.sampleRate);
  // Optional rounding to the nearest 1/ppqResolution of a quarter.
  if (t.ppqResolution > 0) info.ppqPos = std::round(info.ppqPos * t.ppqResolution) / t.ppqResolution;
  if (!t.hasPpq)
  {
    info.flags &= ~kVstPpqPosValid;
    info.ppqPos = 0.0;
  }
  if (!t.hasTempo)
  {
    info.flags &= ~kVstTempoValid;
    info.tempo = 0.0;
  }
  if (t.playing) info.flags |= kVstTransportPlaying;
  return info;
}

State InitialState()
{
  State s;
  // Spec defaults, not the factory program the model's constructor loads.
  for (int i = 0; i < qvmodel::kParams; ++i) s[i] = qvmodel::kParamSpecs[i].def;
  return s;
}

State ProbeState()
{
  State s = InitialState();
  s[2] = 1.0;   // amplitude sustain: the decay holds 1.0 exactly
  s[3] = 15.0;  // amplitude release: slow, so a fade shows against a steady level
  s[8] = 0.99;  // cutoff fully open (the filter envelope only pushes against the clamp)
  // Only the first step switch is on.
  for (int i = 20; i < 36; ++i) s[i] = (i == 20) ? 1.0 : 0.0;
  return s;
}

std::vector<uint8_t> ProgramChunk(const State& values)
{
  // An 8-byte header then the raw doubles in host byte order; a 42-value state makes 344 bytes.
  std::vector<uint8_t> bytes(8 + 8 * values.size());
  const uint32_t magic = 0x70666674;  // "tffp"
  const uint32_t version = 0x00010000;
  std::memcpy(bytes.data(), &magic, 4);
  std::memcpy(bytes.data() + 4, &version, 4);
  std::memcpy(bytes.data() + 8, values.data(), 8 * values.size());
  return bytes;
}

void Stereo::Append(const Stereo& o, int n)
{
  L.insert(L.end(), o.L.begin(), o.L.begin() + n);
  R.insert(R.end(), o.R.begin(), o.R.begin() + n);
}

bool GateRig::Load()
{
  return mHost.Load(QuorvelPath());
}

void GateRig::Start(const Transport& t, int blockSize)
{
  mTransport = t;
  mPos = 0;
  // The same record reaches host and model before either opens, and the model gets the same
  // float-rounded rate as the host.
  const VstTimeInfo now = TimeAt(t, 0);
  mHost.SetTime(now);
  mHost.Open();
  mModel.Open(&now);
  mHost.SetSampleRate(static_cast<float>(t.sampleRate));
  mModel.SetSampleRate(static_cast<float>(t.sampleRate));
  mHost.SetBlockSize(blockSize);
  mModel.Reset();
  mHost.Resume();
}

void GateRig::SetState(const State& values)
{
  mHost.SetChunk(true, ProgramChunk(values));
  mModel.LoadState(values.data());
}

void GateRig::SetParam(int idx, double real)
{
  // Passing the float value the host receives means the model sees the same rounding: index 41 at
  // 0.5 goes out as 0.25 and comes back as 0.5.
  const float n = static_cast<float>(qvmodel::ToNormalized(idx, real));
  mHost.SetParameter(idx, n);
  mModel.SetParam(idx, qvmodel::FromNormalized(idx, static_cast<double>(n)));
}

void GateRig::Midi(int offset, uint8_t status, uint8_t d1, uint8_t d2)
{
  mHost.SendMidi(offset, status, d1, d2);
  mModel.Midi(offset, status, d1, d2);
}

void GateRig::Run(const Stereo& in, int blockSize, Stereo* plug, Stereo* model)
{
  const int total = static_cast<int>(in.L.size());
  AudioBuffers<double> bin(2, blockSize), bout(2, blockSize);
  std::vector<double> mL(blockSize), mR(blockSize);
  for (int done = 0; done < total;)
  {
    // The last block may be shorter than blockSize.
    const int n = std::min(blockSize, total - done);
    const VstTimeInfo now = TimeAt(mTransport, mPos);
    mHost.SetTime(now);
    std::copy(in.L.begin() + done, in.L.begin() + done + n, bin[0].begin());
    std::copy(in.R.begin() + done, in.R.begin() + done + n, bin[1].begin());
    mHost.ProcessDouble(bin, bout, n);
    mModel.Process(in.L.data() + done, in.R.data() + done, mL.data(), mR.data(), n, &now);
    if (plug)
    {
      plug->L.insert(plug->L.end(), bout[0].begin(), bout[0].begin() + n);
      plug->R.insert(plug->R.end(), bout[1].begin(), bout[1].begin() + n);
    }
    if (model)
    {
      model->L.insert(model->L.end(), mL.begin(), mL.begin() + n);
      model->R.insert(model->R.end(), mR.begin(), mR.begin() + n);
    }
    done += n;
    mPos += n;
  }
}

void GateRig::RunFloat(const Stereo& in, int blockSize, Stereo* plug, Stereo* model)
{
  const int total = static_cast<int>(in.L.size());
  AudioBuffers<float> bin(2, blockSize), bout(2, blockSize);
  std::vector<double> wL(blockSize), wR(blockSize), mL(blockSize), mR(blockSize);
  for (int done = 0; done < total;)
  {
    const int n = std::min(blockSize, total - done);
    const VstTimeInfo now = TimeAt(mTransport, mPos);
    mHost.SetTime(now);
    for (int i = 0; i < n; ++i)
    {
      // The input is rounded to float, and the model processes those rounded values, so only
      // processing differs between the two.
      bin[0][i] = static_cast<float>(in.L[done + i]);
      bin[1][i] = static_cast<float>(in.R[done + i]);
      wL[i] = bin[0][i];
      wR[i] = bin[1][i];
    }
    mHost.ProcessReplacing(bin, bout, n);
    mModel.Process(wL.data(), wR.data(), mL.data(), mR.data(), n, &now);
    for (int i = 0; i < n; ++i)
    {
      if (plug)
      {
        plug->L.push_back(bout[0][i]);
        plug->R.push_back(bout[1][i]);
      }
      if (model)
      {
        // Model output is rounded to float for a like comparison.
        model->L.push_back(static_cast<float>(mL[i]));
        model->R.push_back(static_cast<float>(mR[i]));
      }
    }
    done += n;
    mPos += n;
  }
}

Stereo Constant(int n, double v)
{
  Stereo s;
  s.L.assign(n, v);
  s.R.assign(n, v);
  return s;
}

Stereo Music(int n, unsigned seed)
{
  Stereo s;
  s.L.resize(n);
  s.R.resize(n);
  uint32_t state = seed * 2654435761u + 12345u;
  for (int i = 0; i < n; ++i)
  {
    state = state * 1664525u + 1013904223u;
    // The top 24 bits of the state give noise in -0.1..0.1; the same seed always gives the same
    // signal.
    const double noise = (static_cast<double>(state >> 8) / 16777216.0 - 0.5) * 0.2;
    s.L[i] = 0.4 * std::sin(i * 0.031) + 0.2 * std::sin(i * 0.0073) + noise;
    s.R[i] = 0.3 * std::sin(i * 0.047 + 1.0) - noise;
  }
  return s;
}

std::vector<int> Restarts(const std::vector<double>& x)
{
  std::vector<int> at;
  // Marks each index where a value falls below 1e-3 right after one above 2e-3, so {0.5, 0.0005}
  // gives {1}; signs are not removed.
  for (size_t i = 1; i < x.size(); ++i)
    if (x[i] < 1e-3 && x[i - 1] > 2e-3) at.push_back(static_cast<int>(i));
  return at;
}

double MaxDiff(const Stereo& a, const Stereo& b)
{
  // Different lengths, or NaN on one side only, give infinity; NaN on both sides counts as equal.
  if (a.L.size() != b.L.size() || a.R.size() != b.R.size()) return std::numeric_limits<double>::infinity();
  double worst = 0.0;
  auto scan = [&worst](const std::vector<double>& x, const std::vector<double>& y)
  {
    for (size_t i = 0; i < x.size(); ++i)
    {
      if (std::isnan(x[i]) != std::isnan(y[i]))
        worst = std::numeric_limits<double>::infinity();
      else if (!std::isnan(x[i]))
        worst = std::max(worst, std::fabs(x[i] - y[i]));
    }
  };
  scan(a.L, b.L);
  scan(a.R, b.R);
  return worst;
}

}  // namespace qvtest
