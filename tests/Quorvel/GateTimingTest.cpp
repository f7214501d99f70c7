// The gate's timing against closed forms: where steps start, where the gate
// closes, how a retrigger fades, and how the pattern sits in the bar at other
// tempos, sample rates and time signatures. The input is DC 1.0 and the state
// is ProbeState(), so the output is 0.5 x fade x envelope once the filter has
// settled: an envelope restart shows as a drop to about 5e-5, a release as the
// first fall below the sustained 0.5.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "tests/Quorvel/GateRig.h"

using namespace qvtest;

namespace
{

// Samples at which a sustained level of 0.5 started to fall (a release).
std::vector<int> Releases(const std::vector<double>& x)
{
  std::vector<int> at;
  for (size_t i = 1; i < x.size(); ++i)
    if (std::fabs(x[i - 1] - 0.5) < 1e-9 && x[i] < 0.5 - 1e-7) at.push_back(static_cast<int>(i));
  return at;
}

struct Render
{
  Stereo out;
  Stereo model;
};

Render RenderProbe(const Transport& t, int frames, int blockSize, const std::function<void(State&)>& tweak = nullptr)
{
  GateRig rig;
  Render r;
  if (!rig.Load())
  {
    ADD_FAILURE() << rig.Error();
    return r;
  }
  rig.Start(t, blockSize);
  State s = ProbeState();
  if (tweak) tweak(s);
  rig.SetState(s);
  rig.Run(Constant(frames, 1.0), blockSize, &r.out, &r.model);
  return r;
}

// Envelope restarts expected for a pattern with only step 1 on, 19 samples
// after each trigger. The step windows of bar b lie at b x bar + k x L; window k
// plays step k mod intervall, except that a window opening 30 samples or less
// before the bar line already counts as the next bar's first step (and that
// bar's own first window then finds its step handled). The very first trigger
// restarts an envelope that never opened, which shows no drop.
std::vector<int> ExpectedRestarts(int bar, int stepLen, int intervall, int frames)
{
  const int bars = frames / bar + 1;
  std::vector<int> at;
  const int last = ((bar - 1) / stepLen) * stepLen;
  const bool lateLast = last > 0 && last >= bar - 30;
  for (int b = 0; b < bars; ++b)
    for (int k = 0; k * stepLen < bar; ++k)
    {
      const int start = b * bar + k * stepLen;
      bool trigger;
      if (k * stepLen == last && lateLast)
        trigger = true;
      else if (k == 0)
        trigger = b > 0 && !lateLast;
      else
        trigger = k % intervall == 0;
      if (trigger && start + 19 < frames) at.push_back(start + 19);
    }
  return at;
}

}  // namespace

TEST(GateTiming, SixteenthStepsAt120BpmCloseTheGateAndRestartOnTheBarRule)
{
  // 120 BPM at 44.1 kHz: a 1/64 note is 1378 samples, a sixteenth step 5512, and
  // sixteen steps leave 8 of the bar's 88200 samples over.
  const Render r = RenderProbe(Transport{}, 3 * 88200, 512);
  ASSERT_EQ(r.out.L.size(), 3u * 88200);

  // Step 1 of bar 2 starts at 16 x 5512 = 88192, eight samples before the bar
  // line; the envelope restarts 19 samples after the trigger, and once only.
  EXPECT_EQ(Restarts(r.out.L), (std::vector<int>{88192 + 19, 88192 + 88200 + 19}));
  // The gate closes 100 samples before the step ends: at 5412 into the step.
  EXPECT_EQ(Releases(r.out.L), (std::vector<int>{5412, 88200 + 5412, 2 * 88200 + 5412}));

  // The retrigger fades the old envelope out over 19 samples: 0.95, 0.90 ... 0.05.
  const double before = r.out.L[88191];
  for (int k = 0; k < 19; ++k) EXPECT_NEAR(r.out.L[88192 + k] / before, 0.95 - 0.05 * k, 2e-3) << "fade sample " << k;
  EXPECT_EQ(r.out.L, r.out.R);
}

TEST(GateTiming, ArpIntervallCyclesStepsAndRestartsAtEveryBar)
{
  const int kBar = 88200, kStep = 5512;
  struct Case
  {
    int intervall;
  };
  for (const Case c : {Case{2}, Case{3}, Case{5}, Case{16}})
  {
    SCOPED_TRACE(c.intervall);
    const Render r = RenderProbe(Transport{}, 3 * kBar, 512, [&c](State& s) { s[38] = c.intervall; });
    EXPECT_EQ(Restarts(r.out.L), ExpectedRestarts(kBar, kStep, c.intervall, 3 * kBar));
  }
  // The closed form itself, for "Arp Intervall" 2: steps 1, 2, 1, 2 ... every
  // other sixteenth, then step 1 again at the bar line.
  const std::vector<int> two = ExpectedRestarts(kBar, kStep, 2, 2 * kBar);
  ASSERT_GE(two.size(), 9u);
  EXPECT_EQ(two[0], 2 * kStep + 19);
  EXPECT_EQ(two[6], 14 * kStep + 19);
  EXPECT_EQ(two[7], 16 * kStep + 19);
  EXPECT_EQ(two[8], kBar + 2 * kStep + 19);
}

TEST(GateTiming, At48kHzTheStepsStayOnTheBeat)
{
  // At 48 kHz and 120 BPM: a 1/64 note is 1500 samples, a step 6000, a bar 96000.
  Transport t;
  t.sampleRate = 48000.0;
  const Render r = RenderProbe(t, 2 * 96000 + 20000, 512);
  EXPECT_EQ(Restarts(r.out.L), (std::vector<int>{96000 + 19, 192000 + 19}));
  EXPECT_EQ(Releases(r.out.L), (std::vector<int>{5900, 96000 + 5900, 192000 + 5900}));
  // The amplitude attack of 0.01 s lasts 480 samples at this rate: the decay
  // (holding 1.0) starts 480 samples after the restart.
  EXPECT_LT(r.out.L[96019 + 479], 0.5 - 1e-3);
  EXPECT_NEAR(r.out.L[96019 + 480], 0.5, 1e-9);
}

TEST(GateTiming, LfosRunAtTheHostRateAndTempo)
{
  // "LFO Rate" 2 (x4) cycles four times per two beats: 4 Hz at 120 BPM, 3 Hz at
  // 90. Both LFOs restart at every bar and hold phase 0 for its first ten
  // samples, so at bar position j the level LFO's phase is (j - 9) increments.
  struct Case
  {
    double rate;
    double tempo;
    double hz;
  };
  for (const Case c : {Case{44100, 120, 4}, Case{48000, 120, 4}, Case{44100, 90, 3}, Case{96000, 150, 5}})
  {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.tempo << " BPM");
    Transport t;
    t.sampleRate = c.rate;
    t.tempo = c.tempo;
    // Opened at 120 BPM, playing at the case's tempo from the first block.
    Transport open = t;
    open.tempo = 120;
    GateRig rig;
    ASSERT_TRUE(rig.Load()) << rig.Error();
    rig.Start(open, 512);
    rig.SetTransport(t);
    State s = ProbeState();
    s[10] = 1.0;  // "LFO Depth"
    rig.SetState(s);
    const int bar = static_cast<int>(60.0 / c.tempo * static_cast<int>(c.rate) * 4.0);
    Stereo out;
    rig.Run(Constant(bar + bar / 8, 1.0), 512, &out, nullptr);
    const double inc = 2.0 * M_PI * c.hz / c.rate;
    // Well inside the second bar's first step, where the envelope holds 1.0.
    for (int j = 1200; j < bar / 16 - 200; j += 97)
      EXPECT_NEAR(out.L[bar + j], 0.5 * (1.0 + std::sin((j - 9) * inc)), 1e-9) << "j " << j;
  }
}

TEST(GateTiming, TheBarIsAsLongAsTheTimeSignatureWhateverTheBlockSize)
{
  // 3/4: a bar of three beats, 66150 samples; eleven steps and the twelfth
  // window 6 samples before the line. 7/8: 3.5 beats, 77175 samples.
  struct Case
  {
    int num, den, bar;
  };
  for (const Case c : {Case{3, 4, 66150}, Case{7, 8, 77175}, Case{4, 4, 88200}, Case{6, 8, 66150}})
  {
    SCOPED_TRACE(testing::Message() << c.num << "/" << c.den);
    Transport t;
    t.num = c.num;
    t.den = c.den;
    std::vector<double> first;
    for (int block : {64, 512, 1000, 4096})
    {
      SCOPED_TRACE(block);
      const Render r = RenderProbe(t, 3 * c.bar + 1000, block);
      EXPECT_EQ(Restarts(r.out.L), ExpectedRestarts(c.bar, 5512, 16, 3 * c.bar + 1000));
      if (first.empty())
        first = r.out.L;
      else
        EXPECT_EQ(r.out.L, first) << "the output depends on the block size";
    }
  }
}

TEST(GateTiming, AfterTheLastReleaseOnlyTheDryPartSounds)
{
  // Step 1 on, a release of 1 ms: the gate closes at 5412 and 44 samples later
  // the amplitude envelope is off at exactly 0.0, so with "Dry Wet" 0.5 the
  // output is exactly half the input. With every step then switched off before
  // the next bar, nothing triggers again and it stays so.
  GateRig rig;
  ASSERT_TRUE(rig.Load()) << rig.Error();
  rig.Start(Transport{}, 512);
  State s = ProbeState();
  s[3] = 0.001;  // "Amplitude Release"
  s[41] = 0.5;   // "Dry Wet"
  rig.SetState(s);
  const int kFirst = 80000, kRest = 2 * 88200;
  const Stereo first = Music(kFirst, 7);
  Stereo out;
  rig.Run(first, 512, &out, nullptr);
  rig.SetParam(20, 0.0);  // "Step Seq 1" off: no step is on
  const Stereo rest = Music(kRest, 8);
  rig.Run(rest, 512, &out, nullptr);

  Stereo in = first;
  in.Append(rest, kRest);
  EXPECT_NE(out.L[5000], 0.5 * in.L[5000]);  // the gate is open here
  for (size_t i = 5412 + 45; i < out.L.size(); ++i)
  {
    ASSERT_EQ(out.L[i], 0.5 * in.L[i]) << "sample " << i;
    ASSERT_EQ(out.R[i], 0.5 * in.R[i]) << "sample " << i;
  }
}

TEST(GateTiming, StoppedTransportNeitherTriggersNorReleases)
{
  Transport t;
  t.playing = false;
  const Render r = RenderProbe(t, 2 * 88200, 512);
  EXPECT_TRUE(Restarts(r.out.L).empty());
  EXPECT_TRUE(Releases(r.out.L).empty());
  // The envelope rests where construction left it: off, at its minimum level.
  EXPECT_NEAR(r.out.L.back(), 0.5 * static_cast<float>(0.0001), 1e-12);
}

TEST(GateTiming, WithoutEffOpenTheSequencerCountsAtTheDefaultRate)
{
  // A host that processes without opening the instance (or setting a rate):
  // the sequencer counts at 44.1 kHz from the start.
  GateRig rig;
  ASSERT_TRUE(rig.Load()) << rig.Error();
  rig.SetState(ProbeState());
  Stereo out;
  rig.Run(Constant(2 * 88200, 1.0), 512, &out, nullptr);
  EXPECT_EQ(Restarts(out.L), (std::vector<int>{88192 + 19}));
  EXPECT_EQ(Releases(out.L), (std::vector<int>{5412, 88200 + 5412}));
}

TEST(GateTiming, PushOpensTheGateOnlyInMidiMode)
{
  // Transport stopped, so only the button can move the envelope: it rests at
  // its minimum level (output 0.5 x 0.0001) until pushed.
  Transport t;
  t.playing = false;
  const double resting = 0.5 * static_cast<float>(0.0001);
  struct Case
  {
    bool midiMode;
  };
  for (const Case c : {Case{false}, Case{true}})
  {
    SCOPED_TRACE(c.midiMode ? "MIDI mode" : "sequencer mode");
    GateRig rig;
    ASSERT_TRUE(rig.Load()) << rig.Error();
    rig.Start(t, 500);
    State s = ProbeState();
    s[36] = c.midiMode ? 1.0 : 0.0;
    rig.SetState(s);
    Stereo out;
    rig.Run(Constant(2000, 1.0), 500, &out, nullptr);
    rig.SetParam(16, 1.0);  // pressed at sample 2000
    rig.Run(Constant(3000, 1.0), 500, &out, nullptr);
    rig.SetParam(16, 0.0);  // released at sample 5000
    rig.Run(Constant(3000, 1.0), 500, &out, nullptr);
    EXPECT_NEAR(out.L[1999], resting, 1e-12);
    if (!c.midiMode)
    {
      for (size_t i = 2000; i < out.L.size(); i += 50) ASSERT_NEAR(out.L[i], resting, 1e-12) << "sample " << i;
      // Switching to MIDI mode afterwards does not replay the push.
      rig.SetParam(36, 1.0);
      Stereo after;
      rig.Run(Constant(1000, 1.0), 500, &after, nullptr);
      EXPECT_NEAR(after.L.back(), resting, 1e-12);
      continue;
    }
    // Attack from the press: 441 samples, then the decay holding 1.0 ...
    EXPECT_LT(out.L[2000], 1e-3);
    EXPECT_LT(out.L[2000 + 439], 0.5 - 1e-3);
    EXPECT_NEAR(out.L[2000 + 441], 0.5, 1e-9);
    EXPECT_NEAR(out.L[4999], 0.5, 1e-9);
    // ... and the release from the button's release (15 s: a slow fall).
    EXPECT_LT(out.L[5000], 0.5 - 1e-7);
    EXPECT_GT(out.L[5000], 0.49);
    EXPECT_LT(out.L.back(), out.L[5000]);
  }
}

TEST(GateTiming, MidiNotesOpenAndCloseTheGateAtTheirSample)
{
  // MIDI mode, transport stopped. The receiver counts samples from its start,
  // so in the first block a note plays at its own offset; later blocks' notes
  // are all due at their first sample.
  Transport t;
  t.playing = false;
  GateRig rig;
  ASSERT_TRUE(rig.Load()) << rig.Error();
  rig.Start(t, 1024);
  State s = ProbeState();
  s[36] = 1.0;
  rig.SetState(s);
  Stereo out;
  rig.Midi(100, 0x93, 60, 100);  // any channel
  rig.Run(Constant(1024, 1.0), 1024, &out, nullptr);
  rig.Midi(500, 0x80, 61, 0);  // not the sounding note: nothing
  rig.Run(Constant(1024, 1.0), 1024, &out, nullptr);
  rig.Midi(700, 0x90, 60, 0);  // velocity 0 ends note 60
  rig.Run(Constant(2048, 1.0), 1024, &out, nullptr);

  EXPECT_NEAR(out.L[99], 0.5 * static_cast<float>(0.0001), 1e-12);
  EXPECT_LT(out.L[100], 1e-3);               // attack starts at 100
  EXPECT_NEAR(out.L[100 + 441], 0.5, 1e-9);  // and holds 1.0 after 441 samples
  EXPECT_NEAR(out.L[2047], 0.5, 1e-9);       // the wrong note-off changed nothing
  EXPECT_LT(out.L[2048], 0.5 - 1e-7);        // released at the next block's start
  EXPECT_GT(out.L[2048], 0.49);
}

TEST(GateTiming, DryWetZeroPassesTheInputUnchanged)
{
  // Whatever the gate does (every modulation, triggers, MIDI notes), a dry mix
  // of 1 adds the wet path times 0: the output is the input, exactly.
  for (bool midiMode : {false, true})
  {
    SCOPED_TRACE(midiMode ? "MIDI mode" : "sequencer mode");
    GateRig rig;
    ASSERT_TRUE(rig.Load()) << rig.Error();
    Transport t;
    t.tempo = 141;
    t.startPpq = 2.75;
    rig.Start(t, 300);
    State s = ProbeState();
    s[10] = 0.9;
    s[13] = 0.7;
    s[9] = 0.8;
    s[39] = 9;
    s[36] = midiMode ? 1.0 : 0.0;
    s[41] = 0.0;  // Dry Wet
    rig.SetState(s);
    rig.Midi(10, 0x90, 60, 100);
    const Stereo in = Music(100000, 5);
    Stereo out;
    rig.Run(in, 300, &out, nullptr);
    EXPECT_EQ(out.L, in.L);
    EXPECT_EQ(out.R, in.R);
  }
}
