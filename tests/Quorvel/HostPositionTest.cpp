// How the gate follows the host's position in hosts that are not exact: hosts
// that round the position they report (to ticks of 1/1920 or 1/960 quarter
// note), transports that start mid-bar, step settings that change mid-bar, and
// hosts that say "playing" without ever giving a position. The input is DC 1.0
// through ProbeState() with a pattern of several on-steps, so each trigger on
// an on-step shows as an envelope restart 19 samples later (Restarts()).
// Every render is also compared with the independent model, sample for sample.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "tests/Quorvel/GateRig.h"

using namespace qvtest;

namespace
{

// Steps 1, 2, 4, 7, 11, 12 and 16 on: neighbours and gaps, so a step played
// late, early, twice or not at all changes the restarts.
State Pattern()
{
  State s = ProbeState();
  for (int i = 0; i < 16; ++i) s[20 + i] = 0.0;
  for (int step : {1, 2, 4, 7, 11, 12, 16}) s[19 + step] = 1.0;
  return s;
}

struct Render
{
  Stereo out;
  double modelDiff = 0.0;  // largest difference from the model
};

// frames of DC 1.0 through state s, in blocks; between blocks `change` (if
// any) is applied once the position has reached changeAt.
Render RenderDC(const Transport& t, int frames, int block, const State& s, int changeAt = -1,
                void (*change)(GateRig&) = nullptr)
{
  Render r;
  GateRig rig;
  if (!rig.Load())
  {
    ADD_FAILURE() << rig.Error();
    return r;
  }
  rig.Start(t, block);
  rig.SetState(s);
  Stereo model;
  if (change && changeAt >= 0)
  {
    rig.Run(Constant(changeAt, 1.0), block, &r.out, &model);
    change(rig);
    frames -= changeAt;
  }
  rig.Run(Constant(frames, 1.0), block, &r.out, &model);
  r.modelDiff = MaxDiff(r.out, model);
  return r;
}

// The sequencer's jitter allowance for a tempo and a rate: 1/32 of a 1/64
// note, within 10..64 samples and within a quarter of the step (a sixteenth).
int Allowance(double tempo, double rate)
{
  const int u = static_cast<int>(60.0 / tempo * static_cast<int>(rate) * 0.0625);
  return std::min({std::max(u / 32, 10), 64, 4 * u / 4});
}

}  // namespace

TEST(HostPosition, RoundedPositionsPlayTheStepsOfAnExactHost)
{
  // A host that reports its position in ticks hands over a block start up to
  // half a tick before or after the true one: at 60 BPM and 96 kHz half of
  // 1/960 quarter note is 50 samples. The steps played must be exactly those
  // of an exact host, each within the allowance of its exact onset.
  for (double tempo : {60.0, 93.0, 128.0, 151.0, 180.0})
    for (double rate : {44100.0, 48000.0, 96000.0})
    {
      Transport exact;
      exact.tempo = tempo;
      exact.sampleRate = rate;
      const int bar = static_cast<int>(60.0 / tempo * static_cast<int>(rate) * 4.0);
      const int frames = bar + bar / 4;  // across one bar line
      const Render reference = RenderDC(exact, frames, 512, Pattern());
      const std::vector<int> expected = Restarts(reference.out.L);
      ASSERT_GE(expected.size(), 8u);
      const int allowance = Allowance(tempo, rate);
      for (int resolution : {1920, 960})
        for (int block : {32, 128, 500, 2048})
        {
          SCOPED_TRACE(testing::Message()
                       << tempo << " BPM, " << rate << " Hz, 1/" << resolution << ", block " << block);
          Transport rounding = exact;
          rounding.positionOffset = 0.0;
          rounding.ppqResolution = resolution;
          const Render r = RenderDC(rounding, frames, block, Pattern());
          EXPECT_LE(r.modelDiff, 1e-9);
          const std::vector<int> got = Restarts(r.out.L);
          ASSERT_EQ(got.size(), expected.size());
          for (size_t i = 0; i < got.size(); ++i)
            EXPECT_LE(std::abs(got[i] - expected[i]), allowance) << "onset " << i << " at " << expected[i];
        }
    }
}

TEST(HostPosition, AStartMidBarPlaysTheStepsOfThatPlaceInTheBar)
{
  // A render that starts at beat 3 (or anywhere else) must trigger what a
  // render from bar 1 triggers over the same stretch, at the same positions.
  // The first trigger of the late start opens an envelope that was never open
  // and shows no restart, so the comparison starts with the second. (A start
  // up to the allowance after a step start still plays that step.)
  const int kBar = 88200, kBeat = 22050;
  Transport fromStart;
  const Render whole = RenderDC(fromStart, 3 * kBar, 512, Pattern());
  EXPECT_LE(whole.modelDiff, 1e-9);
  const std::vector<int> all = Restarts(whole.out.L);
  for (double startPpq : {2.0, 1.0, 3.25, 6.5, 5.0 + 100.0 / 22050.0})
  {
    SCOPED_TRACE(testing::Message() << "start at quarter note " << startPpq);
    const int offset = static_cast<int>(startPpq * kBeat);
    Transport late;
    late.startPpq = startPpq;
    const Render r = RenderDC(late, 3 * kBar - offset, 512, Pattern());
    EXPECT_LE(r.modelDiff, 1e-9);
    std::vector<int> expected;
    for (int at : all)
      if (at - 19 >= offset - Allowance(120.0, 44100.0)) expected.push_back(at - offset);
    ASSERT_GE(expected.size(), 8u);
    expected.erase(expected.begin());
    EXPECT_EQ(Restarts(r.out.L), expected);
  }
}

TEST(HostPosition, StepSettingsChangedMidBarKeepTheGridOnTheBarLine)
{
  // After a change of "Arp Speed" or "Arp Intervall" in mid-bar the step is
  // the one the position is in, counted from the bar line with the new
  // settings: not the next in a count that began with the old ones. 120 BPM,
  // 44.1 kHz: sixteenths of 5512 samples, eighths of 11024, bars of 88200.
  // (The very first trigger shows no restart.)
  struct Case
  {
    const char* what;
    int onStep;  // 1-based, the only step on
    int changeAt;
    void (*change)(GateRig&);
    std::vector<int> windows;  // starts of the on-step's windows after the first
  };
  const int kBar = 88200, k16 = 5512, k8 = 11024;
  const std::vector<Case> cases = {
      // Inside the fourth sixteenth, to eighths: the window at 22048 is the
      // third eighth, which is on (a count would have made it the fifth step).
      {"Arp Speed to eighths", 3, 3 * k16 + 100, [](GateRig& r) { r.SetParam(39, 1); }, {2 * k8, kBar + 2 * k8}},
      // Inside the fifth sixteenth, to three steps: windows 7, 10 and 13 play
      // step 2 (7 mod 3 = 1), and so do 1, 4, 7, 10, 13 of the next bar.
      {"Arp Intervall to 3",
       2,
       4 * k16 + 100,
       [](GateRig& r) { r.SetParam(38, 3); },
       {7 * k16, 10 * k16, 13 * k16, kBar + k16, kBar + 4 * k16, kBar + 7 * k16, kBar + 10 * k16, kBar + 13 * k16}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    State s = ProbeState();
    for (int i = 0; i < 16; ++i) s[20 + i] = (i + 1 == c.onStep) ? 1.0 : 0.0;
    const Render r = RenderDC(Transport{}, 2 * kBar, 512, s, c.changeAt, c.change);
    EXPECT_LE(r.modelDiff, 1e-9);
    std::vector<int> expected;
    for (int w : c.windows) expected.push_back(w + 19);
    EXPECT_EQ(Restarts(r.out.L), expected);
  }
}

TEST(HostPosition, WithoutAPositionTheGateRunsFreelyAtTheHostsTempo)
{
  // A host that says "playing" but never gives a position: the bar starts with
  // the first block and runs on, at the host's tempo or else 120 BPM, in the
  // host's time signature or else 4/4. That is exactly what an exact host
  // playing from bar 1 at that tempo gives, LFOs and all.
  struct Case
  {
    bool hasTempo;
    double tempo;  // the host's (if it gives one)
    double expectedTempo;
    int num, den;
  };
  for (const Case c : {Case{false, 0.0, 120.0, 4, 4}, Case{true, 90.0, 90.0, 4, 4}, Case{false, 0.0, 120.0, 3, 4}})
  {
    SCOPED_TRACE(testing::Message() << (c.hasTempo ? "tempo given" : "no tempo") << ", " << c.num << "/" << c.den);
    State s = Pattern();
    s[10] = 0.8;  // both LFOs at depth: they must cycle with the bar
    s[13] = 0.6;
    s[8] = 0.4;
    Transport none;
    none.hasPpq = false;
    none.hasTempo = c.hasTempo;
    none.tempo = c.hasTempo ? c.tempo : 120.0;
    none.num = c.num;
    none.den = c.den;
    Transport exact;
    exact.tempo = c.expectedTempo;
    exact.num = c.num;
    exact.den = c.den;
    const int frames = 2 * static_cast<int>(60.0 / c.expectedTempo * 44100.0 * 4.0) + 5000;
    const Render freeRun = RenderDC(none, frames, 512, s);
    const Render reference = RenderDC(exact, frames, 512, s);
    EXPECT_LE(freeRun.modelDiff, 1e-9);
    EXPECT_GE(Restarts(freeRun.out.L).size(), 10u);
    EXPECT_EQ(freeRun.out.L, reference.out.L);
    EXPECT_EQ(freeRun.out.R, reference.out.R);
  }
}
