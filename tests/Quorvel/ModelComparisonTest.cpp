// The module against the independent model, sample for sample, over scenarios
// a host produces: presets, tempos, sample rates, time signatures, positions
// with and without rounding, block sizes, 32- and 64-bit processing, MIDI mode,
// automation, tempo and transport changes. 64-bit output must agree to 1e-9;
// 32-bit output to the float rounding of the model's output.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/Quorvel/FactoryTable.h"
#include "tests/Quorvel/GateRig.h"

using namespace qvtest;

namespace
{

struct Scenario
{
  std::string name;
  Transport transport;
  int block;
  bool f32;
  std::function<void(GateRig&)> setup;
  // Renders the scenario (through Play) after setup; null plays three seconds of Music.
  std::function<void(GateRig&, const std::function<void(int)>&)> script;
};

std::ostream& operator<<(std::ostream& os, const Scenario& s)
{
  return os << s.name;
}

State Program(int i)
{
  State s;
  for (int k = 0; k < qvmodel::kParams; ++k) s[k] = kFactory[i].values[k];
  return s;
}

State AllModulation()
{
  State s = InitialState();
  s[10] = 0.7;  // LFO Depth
  s[13] = 0.8;  // LFO Filter Depth
  s[18] = 2;    // sine
  s[19] = 2;
  s[40] = 1.0;  // Filter Envelope
  s[8] = 0.35;  // cutoff low enough for the modulation to show
  s[9] = 0.6;
  return s;
}

std::vector<Scenario> Scenarios()
{
  std::vector<Scenario> list;
  auto add = [&list](std::string name, Transport t, int block, bool f32, std::function<void(GateRig&)> setup,
                     std::function<void(GateRig&, const std::function<void(int)>&)> script = nullptr) {
    list.push_back(Scenario{std::move(name), t, block, f32, std::move(setup), std::move(script)});
  };

  Transport plain;
  add("FirstProgramAt120", plain, 512, false, nullptr);
  {
    Transport t;
    t.positionOffset = 0.0;  // a host's own rounding of its positions
    add("InitialStateHostRounding", t, 512, false, [](GateRig& r) { r.SetState(InitialState()); });
  }
  for (int program : {1, 3, 5, 8, 10, 13, 14, 16, 18, 22, 24, 26})
  {
    Transport t;
    t.tempo = 128.0;
    t.positionOffset = 0.0;
    add("Program" + std::to_string(program), t, 256, false,
        [program](GateRig& r)
        {
          r.Host().SetProgram(program);
          r.Model().LoadState(Program(program).data());
        });
  }
  {
    Transport t;
    t.sampleRate = 48000;
    t.tempo = 140;
    t.startPpq = 7.25;
    add("AllModulation48k", t, 1000, false, [](GateRig& r) { r.SetState(AllModulation()); });
  }
  {
    Transport t;
    t.tempo = 96;
    t.num = 3;
    t.den = 4;
    t.positionOffset = 0.0;
    add("ThreeFourSquareSawBandPass", t, 333, false,
        [](GateRig& r)
        {
          State s = AllModulation();
          s[18] = 1;  // square
          s[19] = 0;  // ramp
          s[17] = 2;  // band-pass
          s[38] = 5;
          s[39] = 4;
          r.SetState(s);
        });
  }
  {
    Transport t;
    t.tempo = 174;
    add("Float32Program13", t, 128, true,
        [](GateRig& r)
        {
          r.Host().SetProgram(13);
          r.Model().LoadState(Program(13).data());
        });
  }
  {
    Transport t;
    t.num = 7;
    t.den = 8;
    t.tempo = 133;
    t.positionOffset = 0.0;
    add("SevenEightFloat32", t, 64, true, [](GateRig& r) { r.SetState(AllModulation()); });
  }
  {
    Transport t;
    t.playing = false;
    add(
        "MidiModeNotesAndPush", t, 256, false,
        [](GateRig& r)
        {
          State s = AllModulation();
          s[36] = 1;  // Step On Off: MIDI mode
          r.SetState(s);
        },
        [](GateRig& r, const std::function<void(int)>& play)
        {
          r.Midi(10, 0x90, 60, 100);
          r.Midi(200, 0x80, 60, 0);
          r.Midi(100, 0x91, 62, 90);  // another channel, queued in offset order
          play(256);
          play(4096);
          r.Midi(3, 0x90, 64, 80);
          r.Midi(3, 0x90, 64, 80);  // the same note again: nothing new
          play(2048);
          r.Midi(0, 0x80, 60, 0);  // not the last note: nothing
          play(4096);
          r.Midi(5, 0x90, 64, 0);  // velocity 0: the note ends
          play(8192);
          r.SetParam(16, 1.0);  // "Push!!"
          play(4096);
          r.SetParam(16, 0.0);
          play(30000);
        });
  }
  {
    Transport t;
    add(
        "PushIgnoredInSequencerMode", t, 512, false, [](GateRig& r) { r.SetState(AllModulation()); },
        [](GateRig& r, const std::function<void(int)>& play)
        {
          play(10000);
          r.SetParam(16, 1.0);
          play(10000);
          r.SetParam(36, 1.0);  // to MIDI mode: the push is not replayed
          play(10000);
          r.SetParam(16, 0.0);
          play(10000);
          r.SetParam(36, 0.0);
          play(40000);
        });
  }
  {
    Transport t;
    add(
        "TempoChangesAndAutomation", t, 500, false, [](GateRig& r) { r.SetState(AllModulation()); },
        [](GateRig& r, const std::function<void(int)>& play)
        {
          play(30000);
          Transport faster = r.GetTransport();
          faster.tempo = 133.0;
          faster.startPpq = 30000.0 / 22050.0 - 30000.0 / (60.0 / 133.0 * 44100.0);
          r.SetTransport(faster);
          play(30000);
          r.SetParam(39, 9);    // "Arp Speed" 9: half a 1/64 note
          r.SetParam(37, 0.1);  // gate shorter than the fade
          play(20000);
          r.SetParam(1, 3.0);  // decay time changed while decaying
          r.SetParam(38, 3);
          r.SetParam(11, 7);
          r.SetParam(12, 1.0);
          play(20000);
          Transport slower = r.GetTransport();
          slower.tempo = 87.0;
          slower.startPpq = 0.0;  // and a jump back to the song's start
          r.SetTransport(slower);
          play(40000);
        });
  }
  {
    Transport t;
    add(
        "TransportStopsAndStarts", t, 1024, false, [](GateRig& r) { r.SetState(ProbeState()); },
        [](GateRig& r, const std::function<void(int)>& play)
        {
          play(20000);
          Transport stopped = r.GetTransport();
          stopped.playing = false;
          r.SetTransport(stopped);
          play(20000);
          stopped.playing = true;
          r.SetTransport(stopped);
          play(40000);
        });
  }
  {
    Transport t;
    t.hasPpq = false;
    add("NoHostPosition", t, 512, false, [](GateRig& r) { r.SetState(AllModulation()); });
  }
  {
    Transport t;
    add(
        "SampleRateChangeMidSession", t, 512, false, [](GateRig& r) { r.SetState(AllModulation()); },
        [](GateRig& r, const std::function<void(int)>& play)
        {
          play(30000);
          Transport fast = r.GetTransport();
          fast.sampleRate = 96000;
          fast.startPpq = 30000.0 / 22050.0 - 30000.0 / 48000.0;
          r.SetTransport(fast);
          r.Host().Suspend();
          r.Model().Reset();
          r.Host().SetSampleRate(96000.0f);
          r.Model().SetSampleRate(96000.0);
          r.Host().Resume();
          play(60000);
        });
  }
  {
    Transport t;
    t.tempo = 200;
    t.sampleRate = 22050;
    t.positionOffset = 0.0;
    add("ShortStepsLongBlocks", t, 4096, false,
        [](GateRig& r)
        {
          State s = AllModulation();
          s[39] = 9;
          s[37] = 0.1;
          s[3] = 0.001;
          r.SetState(s);
        });
  }
  return list;
}

class ModelComparison : public testing::TestWithParam<Scenario>
{
};

}  // namespace

TEST_P(ModelComparison, ModuleMatchesTheModel)
{
  const Scenario& sc = GetParam();
  GateRig rig;
  ASSERT_TRUE(rig.Load()) << rig.Error();
  rig.Start(sc.transport, sc.block);
  if (sc.setup) sc.setup(rig);

  Stereo plug, model;
  int done = 0;
  auto play = [&](int frames)
  {
    const Stereo in = Music(frames, 7u + static_cast<unsigned>(done));
    if (sc.f32)
      rig.RunFloat(in, sc.block, &plug, &model);
    else
      rig.Run(in, sc.block, &plug, &model);
    done += frames;
  };
  if (sc.script)
    sc.script(rig, play);
  else
    play(3 * 44100);

  ASSERT_FALSE(plug.L.empty());
  const double tolerance = sc.f32 ? 1e-6 : 1e-9;
  EXPECT_LE(MaxDiff(plug, model), tolerance);
  // Not a comparison of two silences: the gate let something through.
  double energy = 0.0;
  for (double v : plug.L) energy += v * v;
  EXPECT_GT(energy, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ModelComparison, testing::ValuesIn(Scenarios()),
                         [](const testing::TestParamInfo<Scenario>& info) { return info.param.name; });

TEST(ModelComparison, LfosAtDepthZeroLeaveTheOutputBitIdentical)
{
  // A sine LFO at depth 0 is not evaluated (its phase still runs); the output
  // must be exactly that of evaluating it and multiplying by 0, as the model
  // does, also after the depth moves away from 0 and back.
  GateRig rig;
  ASSERT_TRUE(rig.Load()) << rig.Error();
  Transport t;
  t.tempo = 123;
  rig.Start(t, 512);
  State s = AllModulation();
  s[10] = 0.0;
  s[13] = 0.0;
  rig.SetState(s);
  Stereo plug, model;
  rig.Run(Music(50000), 512, &plug, &model);
  rig.SetParam(10, 0.5);
  rig.Run(Music(20000, 2), 512, &plug, &model);
  rig.SetParam(10, 0.0);
  rig.SetParam(18, 1);  // square at depth 0: its smoother still runs
  rig.Run(Music(20000, 3), 512, &plug, &model);
  rig.SetParam(10, 0.6);
  rig.Run(Music(20000, 4), 512, &plug, &model);
  EXPECT_EQ(plug.L, model.L);
  EXPECT_EQ(plug.R, model.R);
}

// ---- the filter's stage limit ------------------------------------------------

namespace
{

// n samples on both channels of a full-scale periodic signal: a sine of the given
// frequency, or (square) a square wave of +-1.
Stereo FullScale(int n, double hz, bool square)
{
  Stereo s;
  for (int i = 0; i < n; ++i)
  {
    const double v = std::sin(2.0 * 3.14159265358979323846 * hz * i / 44100.0);
    s.L.push_back(square ? (v < 0.0 ? -1.0 : 1.0) : v);
    s.R.push_back(s.L.back());
  }
  return s;
}

// A 0.5 sine of 440 Hz at 44.1 kHz on both channels.
Stereo Sine(int n, int from)
{
  Stereo s;
  for (int i = from; i < from + n; ++i)
  {
    const double v = 0.5 * std::sin(2.0 * 3.14159265358979323846 * 440.0 * i / 44100.0);
    s.L.push_back(v);
    s.R.push_back(v);
  }
  return s;
}

// Full cutoff and resonance, the filter LFO at full depth and its fastest rate:
// the feedback amount swings up to 101 and the loop gains more than it loses.
void Runaway(GateRig& rig, bool triple)
{
  rig.SetParam(8, 0.99);  // Filter Cutoff
  rig.SetParam(9, 1.0);   // Filter Resonance
  rig.SetParam(13, 1.0);  // LFO Filter Depth
  rig.SetParam(14, 7.0);  // LFO Filter Rate
  if (triple) rig.SetParam(15, 1.0);
}

double Peak(const Stereo& s, size_t from)
{
  double peak = 0.0;
  for (size_t i = from; i < s.L.size(); ++i) peak = std::max({peak, std::fabs(s.L[i]), std::fabs(s.R[i])});
  return peak;
}

bool AllFinite(const Stereo& s)
{
  for (size_t i = 0; i < s.L.size(); ++i)
    if (!std::isfinite(s.L[i]) || !std::isfinite(s.R[i])) return false;
  return true;
}

}  // namespace

TEST(FilterLimit, FactoryProgramsStayBelowItOnFullScaleTones)
{
  // On full-scale sines and square waves every factory program keeps its filter
  // memories well inside the limit (the largest, "Little Kick" and "Boring in
  // the you essay", near 6.6), so the limit leaves their output unchanged to the
  // bit; and the module still matches the model. (Full-scale white noise is
  // harder: it drives "Softer" to about 20, where the limit does act.)
  struct Input
  {
    double hz;
    bool square;
  };
  for (const Input input : {Input{440.0, false}, Input{55.0, false}, Input{110.0, true}})
    for (int program = 0; program < kFactoryPrograms; ++program)
    {
      SCOPED_TRACE(testing::Message() << kFactory[program].name << ", " << input.hz << " Hz"
                                      << (input.square ? " square" : " sine"));
      GateRig rig;
      ASSERT_TRUE(rig.Load()) << rig.Error();
      rig.Start(Transport{}, 512);
      rig.Host().SetProgram(program);
      rig.Model().LoadState(Program(program).data());
      Stereo plug, model;
      rig.Run(FullScale(2 * 44100, input.hz, input.square), 512, &plug, &model);
      EXPECT_LE(MaxDiff(plug, model), 1e-9);
      EXPECT_GT(rig.Model().FilterPeak(), 0.5);
      EXPECT_LT(rig.Model().FilterPeak(), 8.0);
    }
}

TEST(FilterLimit, RunawayResonanceStaysFiniteInBothPrecisions)
{
  for (bool f32 : {false, true})
    for (bool triple : {false, true})
    {
      SCOPED_TRACE(testing::Message() << (f32 ? "32-bit" : "64-bit") << (triple ? ", triple" : ""));
      GateRig rig;
      ASSERT_TRUE(rig.Load()) << rig.Error();
      rig.Start(Transport{}, 512);
      Runaway(rig, triple);
      Stereo plug, model;
      const Stereo in = Sine(6 * 44100, 0);
      if (f32)
        rig.RunFloat(in, 512, &plug, &model);
      else
        rig.Run(in, 512, &plug, &model);
      // The memories were held at the limit, and the output is loud but finite.
      EXPECT_GE(rig.Model().FilterPeak(), 16.0);
      EXPECT_TRUE(AllFinite(plug));
      EXPECT_LE(Peak(plug, 0), 64.0);
      EXPECT_GT(Peak(plug, 0), 2.0);
      EXPECT_LE(MaxDiff(plug, model), f32 ? 1e-5 : 1e-9);
    }
}

TEST(FilterLimit, RunawayEndsWhenTheResonanceIsLowered)
{
  // Two instances with the same transport, input and modulation; one ran away
  // before its resonance came down to 0.5, the other had 0.5 throughout. Soon
  // after the change they sound the same: nothing of the runaway stays.
  Stereo ranAway, calm;
  for (int round = 0; round < 2; ++round)
  {
    GateRig rig;
    ASSERT_TRUE(rig.Load()) << rig.Error();
    rig.Start(Transport{}, 512);
    Runaway(rig, false);
    if (round == 1) rig.SetParam(9, 0.5);
    Stereo& out = round == 0 ? ranAway : calm;
    Stereo model;
    rig.Run(Sine(3 * 44100, 0), 512, &out, &model);
    if (round == 0)
    {
      EXPECT_GE(rig.Model().FilterPeak(), 16.0);
    }
    rig.SetParam(9, 0.5);
    rig.Run(Sine(3 * 44100, 3 * 44100), 512, &out, &model);
    EXPECT_LE(MaxDiff(out, model), 1e-9);
  }
  const size_t lastSecond = ranAway.L.size() - 44100;
  EXPECT_GT(Peak(ranAway, 0), 4.0 * Peak(calm, 0));
  Stereo tailA, tailB;
  tailA.L.assign(ranAway.L.begin() + lastSecond, ranAway.L.end());
  tailA.R.assign(ranAway.R.begin() + lastSecond, ranAway.R.end());
  tailB.L.assign(calm.L.begin() + lastSecond, calm.L.end());
  tailB.R.assign(calm.R.begin() + lastSecond, calm.R.end());
  EXPECT_LE(MaxDiff(tailA, tailB), 1e-9);
  EXPECT_LT(Peak(ranAway, lastSecond), 2.0);
}
