// The editor under a host's threads at once: the audio thread processes, a
// second thread automates parameters with values of any kind and sends MIDI,
// and the user-interface thread plays random gestures (drags, wheel turns,
// clicks, menus and typed values), redraws, idles, changes programs and closes
// and reopens the editor, all on one instance in this process (the headless
// editor, as quorvel-snapshot drives it). Run under ThreadSanitizer too (the
// suite's name holds "Thread"). Afterwards: audio finite throughout, every
// parameter in 0..1, texts within their bounds, the state's round trip exact.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "framework/graphics/platform/IGraphicsHeadless.h"
#include "framework/vst2/VSTEvents.h"
#include "tests/host/PluginInvariants.h"
#include "tools/snapshot/EditorSession.h"

namespace
{

constexpr int kEditorW = 664, kEditorH = 472;

int EnvInt(const char* name, int fallback)
{
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

class Dice
{
public:
  explicit Dice(uint64_t seed) : mRng(seed) {}
  int Below(int n) { return n <= 0 ? 0 : static_cast<int>(mRng() % static_cast<uint64_t>(n)); }
  bool Chance(int percent) { return Below(100) < percent; }
  float Unit() { return static_cast<float>(mRng() >> 40) / static_cast<float>(1 << 24); }
  float Wild()
  {
    const float table[] = {std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(),
                           1e-42f,
                           -3.0f,
                           7.0f,
                           3.4e38f};
    return Chance(70) ? Unit() : table[Below(7)];
  }

private:
  std::mt19937_64 mRng;
};

snapshot::Gesture RandomGesture(Dice& dice)
{
  snapshot::Gesture g;
  g.kind = static_cast<snapshot::Gesture::EKind>(dice.Below(6));
  g.x = dice.Chance(95) ? dice.Below(kEditorW + 40) - 20 : (dice.Chance(50) ? INT32_MAX : INT32_MIN);
  g.y = dice.Chance(95) ? dice.Below(kEditorH + 40) - 20 : (dice.Chance(50) ? INT32_MAX : INT32_MIN);
  g.notches = dice.Below(21) - 10;
  g.mods = dice.Below(16);
  return g;
}

}  // namespace

TEST(HostTortureThread, EditorGesturesAutomationAndAudioTogether)
{
  const int rounds = EnvInt("QV_TORTURE_THREAD_ROUNDS", 2);
  for (int round = 0; round < rounds; ++round)
  {
    snapshot::EditorSession s;
    ASSERT_TRUE(s.Create(48000.0f, 256));
    ASSERT_TRUE(s.OpenEditor());
    AEffect* effect = s.Effect();
    const int nParams = effect->numParams;

    // Each side does a fair share of its work however the threads are scheduled:
    // the audio thread plays on until the user-interface thread has done its.
    constexpr int kBlocks = 300, kUIOps = 800;
    std::atomic<bool> stop{false};
    std::atomic<int> badOutput{0};
    std::atomic<int> uiOps{0};
    std::thread audio(
        [&]
        {
          Dice dice(10 + round);
          std::vector<float> inL(512), inR(512), outL(512), outR(512);
          for (int b = 0; b < kBlocks || uiOps.load() < kUIOps; ++b)
          {
            const int frames = dice.Below(513);
            for (int i = 0; i < frames; ++i)
            {
              inL[static_cast<size_t>(i)] = 0.5f * std::sin(0.01f * static_cast<float>(i + b * 512));
              inR[static_cast<size_t>(i)] = -inL[static_cast<size_t>(i)];
            }
            float* ins[2] = {inL.data(), inR.data()};
            float* outs[2] = {outL.data(), outR.data()};
            effect->processReplacing(effect, ins, outs, frames);
            if (!qvtest::CheckOutput(outs, 2, frames, true).empty()) badOutput.fetch_add(1);
          }
          stop = true;
        });
    std::thread automation(
        [&]
        {
          Dice dice(20 + round);
          VSTEventList list;
          while (!stop)
          {
            effect->setParameter(effect, dice.Below(nParams), dice.Wild());
            if (dice.Chance(5))
            {
              VstMidiEvent note = MakeVstMidiEvent(dice.Below(256), dice.Chance(50) ? 0x90 : 0x80, 60, 100);
              VstEvent* events[1] = {reinterpret_cast<VstEvent*>(&note)};
              effect->dispatcher(effect, effProcessEvents, 0, 0, list.Set(events, 1), 0.0f);
            }
          }
        });
    // The user-interface thread: gestures, menus, typed values, redraws, idle,
    // programs, and the editor closed and opened again now and then.
    Dice dice(30 + round);
    auto respond = [&dice](IGraphicsHeadless* g)
    {
      const char* texts[] = {"0.5", "-1e300", "nan", "12", "on", "", "inf", "1/16"};
      g->SetTextEntryContents(texts[dice.Below(8)]);
      if (dice.Chance(80)) g->CommitTextEntry();
    };
    s.Editor()->SetTextEntryResponder(respond);
    int gestures = 0;
    while (!stop)
    {
      uiOps.fetch_add(1);
      IGraphicsHeadless* editor = s.Editor();
      switch (dice.Below(10))
      {
        case 0:
          // One timer tick, as the editor's timer gives it (a redraw until nothing
          // is dirty would never end while the host automates).
          if (editor) editor->Tick();
          break;
        case 1:
          s.Idle();
          break;
        case 2:
          if (editor) editor->QueueMenuChoice(dice.Below(12) - 1);
          break;
        case 3:
          if (dice.Chance(20)) s.Dispatch(effSetProgram, 0, dice.Below(32) - 1);
          break;
        case 4:
          if (dice.Chance(10))
          {
            s.CloseEditor();
            s.Idle();
            if (s.OpenEditor() && s.Editor()) s.Editor()->SetTextEntryResponder(respond);
          }
          break;
        default:
          s.Play(RandomGesture(dice));
          ++gestures;
          break;
      }
    }
    audio.join();
    automation.join();
    if (s.Editor()) s.Editor()->ForceEndUserEdit();
    s.Redraw();
    EXPECT_GT(gestures, 0);
    EXPECT_EQ(badOutput.load(), 0);
    EXPECT_EQ(qvtest::CheckParameters(effect), "");
    EXPECT_EQ(qvtest::CheckTexts(effect), "");
    EXPECT_EQ(qvtest::CheckStateRoundTrip(effect), "");
    s.CloseEditor();
  }
}
