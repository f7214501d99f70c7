// A host that sends what no musician would: tempos and positions far outside
// the 32-bit range of the sequencer's sample counts, time signatures that make
// a bar shorter than a sample, unusable sample rates, blocks without frames and
// floods of MIDI. The plug-in must stay defined (the sanitizer build checks) and
// sound as stated: where a step or a bar is shorter than one sample, nothing
// triggers and nothing is released.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/Quorvel/GateRig.h"

using namespace qvtest;

namespace
{

bool AllFinite(const Stereo& s)
{
  for (size_t i = 0; i < s.L.size(); ++i)
    if (!std::isfinite(s.L[i]) || !std::isfinite(s.R[i])) return false;
  return true;
}

State Busy()
{
  State s = ProbeState();
  s[10] = 0.9;
  s[13] = 0.9;
  s[39] = 9;  // the shortest steps
  return s;
}

}  // namespace

TEST(HostileHost, ExtremeTransportStaysFiniteAndDefined)
{
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case
  {
    const char* what;
    double tempo, ppq;
    int num, den;
  };
  for (const Case c :
       {Case{"huge tempo", 1e12, 3.0, 4, 4}, Case{"tiny tempo", 1e-300, 3.0, 4, 4},
        Case{"infinite tempo", inf, 3.0, 4, 4}, Case{"NaN tempo", nan, 3.0, 4, 4},
        Case{"huge position", 120, 1e300, 4, 4}, Case{"position past 2^31 bars", 120, 3e10, 4, 4},
        Case{"infinite position", 120, inf, 4, 4},
        Case{"huge numerator", 120, 5.5, std::numeric_limits<int32_t>::max(), 1},
        Case{"huge denominator", 120, 5.5, 1, std::numeric_limits<int32_t>::max()},
        Case{"both huge", 1e-9, 1e15, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()}})
  {
    SCOPED_TRACE(c.what);
    VstTestHost host;
    ASSERT_TRUE(host.Load(QuorvelPath())) << host.LastError();
    host.Start(44100.0f, 256);
    host.SetChunk(true, ProgramChunk(Busy()));
    VstTimeInfo t = VstTestHost::MakeTime(c.tempo, c.num, c.den, 0.0, c.ppq);
    t.flags |= kVstTransportPlaying;
    host.SetTime(t);
    AudioBuffers<double> in(2, 256), out(2, 256);
    in.Fill(0.5);
    Stereo all;
    for (int b = 0; b < 50; ++b)
    {
      host.ProcessDouble(in, out, 256);
      all.L.insert(all.L.end(), out[0].begin(), out[0].end());
      all.R.insert(all.R.end(), out[1].begin(), out[1].end());
    }
    EXPECT_TRUE(AllFinite(all));
  }
}

TEST(HostileHost, StepsShorterThanASampleNeverTrigger)
{
  // At 10 million BPM a 1/64 note is 0.0165 samples: no step can be counted.
  // A bar of 4 / 2^31 quarter notes is shorter than a sample: no bar can.
  struct Case
  {
    const char* what;
    double tempo;
    int num, den;
  };
  for (const Case c :
       {Case{"step of 0 samples", 1e7, 4, 4}, Case{"bar of 0 samples", 120, 1, std::numeric_limits<int32_t>::max()}})
  {
    SCOPED_TRACE(c.what);
    GateRig rig;
    ASSERT_TRUE(rig.Load()) << rig.Error();
    Transport t;
    t.tempo = c.tempo;
    t.num = c.num;
    t.den = c.den;
    rig.Start(t, 512);
    rig.SetState(ProbeState());
    Stereo out;
    rig.Run(Constant(3 * 88200, 1.0), 512, &out, nullptr);
    ASSERT_TRUE(AllFinite(out));
    // The envelope never opened: the output stays at its resting level,
    // 0.5 x the minimum level 0.0001.
    for (size_t i = 1000; i < out.L.size(); i += 37)
      ASSERT_NEAR(out.L[i], 0.5 * static_cast<float>(0.0001), 1e-9) << "sample " << i;
  }
}

TEST(HostileHost, UnusableSampleRatesAreIgnored)
{
  // A rate of 0, below 0, not a number or beyond 32 bits cannot be counted in;
  // the plug-in keeps the last usable one, and sounds as if the bad one never came.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (float bad : {0.0f, -48000.0f, nan, 1e30f, 0.5f})
  {
    SCOPED_TRACE(bad);
    Stereo clean, hit;
    for (int round = 0; round < 2; ++round)
    {
      GateRig rig;
      ASSERT_TRUE(rig.Load()) << rig.Error();
      Transport t;
      t.sampleRate = 48000;
      rig.Start(t, 512);
      rig.SetState(Busy());
      Stereo& out = round == 0 ? clean : hit;
      rig.Run(Music(20000), 512, &out, nullptr);
      if (round == 1) rig.Host().SetSampleRate(bad);
      rig.Run(Music(40000, 3), 512, &out, nullptr);
    }
    EXPECT_TRUE(AllFinite(hit));
    EXPECT_EQ(hit.L, clean.L);
  }
}

TEST(HostileHost, ProcessingWithoutSetupOrFramesIsSafe)
{
  VstTestHost host;
  ASSERT_TRUE(host.Load(QuorvelPath())) << host.LastError();
  VstTimeInfo t = VstTestHost::MakeTime(120.0, 4, 4);
  t.flags |= kVstTransportPlaying;
  host.SetTime(t);
  // Before effOpen, before any rate or block size, with no frames, then with
  // more frames than the default block.
  AudioBuffers<double> in(2, 3000), out(2, 3000);
  in.Fill(0.25);
  out.Fill(7.0);
  host.ProcessDouble(in, out, 0);
  EXPECT_EQ(out[0][0], 7.0);  // nothing written
  host.ProcessDouble(in, out, 3000);
  AudioBuffers<float> fin(2, 3000), fout(2, 3000);
  host.ProcessReplacing(fin, fout, 3000);
  for (int ch = 0; ch < 2; ++ch)
    for (int i = 0; i < 3000; ++i)
    {
      ASSERT_TRUE(std::isfinite(out[ch][i]));
      ASSERT_TRUE(std::isfinite(fout[ch][i]));
    }
}

TEST(HostileHost, MidiFloodInSequencerModeThenMidiMode)
{
  GateRig rig;
  ASSERT_TRUE(rig.Load()) << rig.Error();
  rig.Start(Transport{}, 256);
  rig.SetState(Busy());
  Stereo out;
  for (int b = 0; b < 200; ++b)
  {
    for (int k = 0; k < 64; ++k) rig.Host().SendMidi(k * 4, k % 2 ? 0x80 : 0x90, 60 + k % 12, 100);
    rig.Run(Music(256, b), 256, &out, nullptr);
  }
  rig.Host().SetParameter(36, 1.0f);  // MIDI mode: the queued notes all play now
  rig.Run(Music(20000), 256, &out, nullptr);
  EXPECT_TRUE(AllFinite(out));
}
