// What an LV2 host keeps of the plug-in: the state extension saves the
// framework's program chunk and restores it bit for bit, through lilv as
// hosts do; every factory preset loads and gives the chunk the VST 2 module
// gives for the same program; damaged state and odd port values leave the
// plug-in consistent.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <lv2/atom/atom.h>
#include <lv2/state/state.h>

#include "tests/host/VstTestHost.h"
#include "tests/lv2/Lv2Support.h"
#include "tests/lv2/Lv2TestHost.h"

namespace
{

constexpr double kRate = 44100.0;
constexpr int kBlock = 256;
constexpr size_t kChunkBytes = 8 + 42 * 8;  // framework header, then 42 doubles

class LV2State : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { qvtest::UseBuildBundle(); }

  // One block of a steady signal, so the instance has taken its ports in.
  static void RunBlock(qvtest::Lv2TestHost& host)
  {
    std::vector<float> in(kBlock, 0.25f), outL(kBlock), outR(kBlock);
    const float* ins[2] = {in.data(), in.data()};
    float* outs[2] = {outL.data(), outR.data()};
    host.Run(ins, outs, kBlock);
  }

  static double ValueIn(const std::vector<uint8_t>& chunk, int param)
  {
    double v = 0.0;
    std::memcpy(&v, chunk.data() + 8 + 8 * param, sizeof v);
    return v;
  }

  static std::string PresetURI(qvtest::Lv2World& world, const std::string& name)
  {
    for (const auto& p : world.Presets(world.Plugin(qvtest::kQuorvelURI)))
      if (p.second == name) return p.first;
    return "";
  }
};

TEST_F(LV2State, ASessionRestoresToTheSameProgramChunk)
{
  qvtest::Lv2World world;
  qvtest::Lv2TestHost a(world, qvtest::kQuorvelURI);
  ASSERT_TRUE(a.Instantiate(kRate, kBlock));
  ASSERT_TRUE(a.ApplyPreset(PresetURI(world, "Normal")));
  // A preset, then the user's own touches on top of it.
  ASSERT_TRUE(a.SetControl("amplitude_release", 2.5f));
  ASSERT_TRUE(a.SetControl("step_seq_3", 1.0f));
  ASSERT_TRUE(a.SetControl("arp_speed", 7.0f));
  RunBlock(a);
  uint32_t status = 0;
  const std::vector<uint8_t> saved = a.SaveChunk(&status);
  ASSERT_EQ(status, static_cast<uint32_t>(LV2_STATE_SUCCESS));
  ASSERT_EQ(saved.size(), kChunkBytes);
  EXPECT_EQ(std::memcmp(saved.data(), "tffp\0\0\1\0", 8), 0);
  EXPECT_EQ(ValueIn(saved, 3), 2.5);
  EXPECT_EQ(ValueIn(saved, 22), 1.0);
  EXPECT_EQ(ValueIn(saved, 39), 7.0);
  EXPECT_EQ(ValueIn(saved, 37), 0.67825);  // "Seq Note Len" of "Normal", to the bit

  // Through lilv, as a host saves and reloads a session.
  LilvState* session = a.SaveState();
  ASSERT_NE(session, nullptr);
  qvtest::Lv2TestHost b(world, qvtest::kQuorvelURI);
  ASSERT_TRUE(b.Instantiate(kRate, kBlock));
  b.RestoreState(session);
  lilv_state_free(session);
  RunBlock(b);
  EXPECT_EQ(b.SaveChunk(), saved);
  for (int i = 0; i < 42; ++i) EXPECT_EQ(b.Control(i), a.Control(i)) << i;

  // Straight through the state interface.
  qvtest::Lv2TestHost c(world, qvtest::kQuorvelURI);
  ASSERT_TRUE(c.Instantiate(kRate, kBlock));
  EXPECT_EQ(c.RestoreChunk(saved), static_cast<uint32_t>(LV2_STATE_SUCCESS));
  EXPECT_EQ(c.SaveChunk(), saved);
}

TEST_F(LV2State, EveryPresetLoadsAsTheVst2ModulesProgram)
{
  qvtest::VstTestHost vst;
  ASSERT_TRUE(vst.Load(qvtest::QuorvelPath())) << vst.LastError();
  vst.Start(static_cast<float>(kRate), kBlock);

  qvtest::Lv2World world;
  const auto presets = world.Presets(world.Plugin(qvtest::kQuorvelURI));
  ASSERT_EQ(presets.size(), 27u);
  int matched = 0;
  for (int program = 0; program < 27; ++program)
  {
    const std::string name = vst.ProgramNameIndexed(program);
    SCOPED_TRACE(name);
    const std::string uri = PresetURI(world, name);
    ASSERT_FALSE(uri.empty());
    LilvNode* node = lilv_new_uri(world.World(), uri.c_str());
    LilvState* state = lilv_state_new_from_world(world.World(), world.MapFeature(), node);
    lilv_node_free(node);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(lilv_state_get_num_properties(state), 1u);
    EXPECT_STREQ(lilv_state_get_label(state), name.c_str());

    qvtest::Lv2TestHost host(world, qvtest::kQuorvelURI);
    ASSERT_TRUE(host.Instantiate(kRate, kBlock));
    host.RestoreState(state);
    lilv_state_free(state);
    RunBlock(host);

    vst.SetProgram(program);
    const std::vector<uint8_t> vstChunk = vst.GetChunk(true);
    EXPECT_EQ(host.SaveChunk(), vstChunk);
    // The port values the preset lists are the floats of those values, so the
    // ports agree with the exact state and change nothing at the next run.
    for (int i = 0; i < 42; ++i) EXPECT_EQ(host.Control(i), static_cast<float>(ValueIn(vstChunk, i))) << i;
    ++matched;
  }
  EXPECT_EQ(matched, 27);
}

TEST_F(LV2State, DamagedStateIsRefusedAndChangesNothing)
{
  qvtest::Lv2World world;
  qvtest::Lv2TestHost host(world, qvtest::kQuorvelURI);
  ASSERT_TRUE(host.Instantiate(kRate, kBlock));
  ASSERT_TRUE(host.ApplyPreset(PresetURI(world, "Chill")));
  RunBlock(host);
  const std::vector<uint8_t> before = host.SaveChunk();
  ASSERT_EQ(before.size(), kChunkBytes);

  std::vector<uint8_t> other;
  {
    qvtest::Lv2TestHost donor(world, qvtest::kQuorvelURI);
    ASSERT_TRUE(donor.Instantiate(kRate, kBlock));
    ASSERT_TRUE(donor.ApplyPreset(PresetURI(world, "xox")));
    RunBlock(donor);
    other = donor.SaveChunk();
  }
  const struct
  {
    const char* what;
    std::vector<uint8_t> bytes;
    LV2_URID type;
    uint32_t status;
  } cases[] = {
      {"cut short", std::vector<uint8_t>(other.begin(), other.begin() + 100), 0, LV2_STATE_ERR_UNKNOWN},
      {"header only", std::vector<uint8_t>(other.begin(), other.begin() + 8), 0, LV2_STATE_ERR_UNKNOWN},
      {"no bytes at all", {}, 0, LV2_STATE_ERR_NO_PROPERTY},
      {"not a chunk", other, world.Map(LV2_ATOM__String), LV2_STATE_ERR_BAD_TYPE},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(host.RestoreChunk(c.bytes, c.type), c.status);
    EXPECT_EQ(host.SaveChunk(), before);
    RunBlock(host);
    EXPECT_EQ(host.SaveChunk(), before);
  }

  // A state without the framework header is read from its first byte, as the
  // VST 2 binding reads a chunk from a host.
  EXPECT_EQ(host.RestoreChunk(std::vector<uint8_t>(other.begin() + 8, other.end())),
            static_cast<uint32_t>(LV2_STATE_SUCCESS));
  EXPECT_EQ(host.SaveChunk(), other);
}

TEST_F(LV2State, PortValuesAreClampedSteppedAndANumberOrNothing)
{
  qvtest::Lv2World world;
  qvtest::Lv2TestHost host(world, qvtest::kQuorvelURI);
  ASSERT_TRUE(host.Instantiate(kRate, kBlock));
  const struct
  {
    const char* symbol;
    int param;
    float port;
    double value;
  } cases[] = {
      {"filter_cutoff", 8, 5.0f, 0.99},      // above the range: the maximum
      {"amplitude_attack", 0, -1.0f, 0.01},  // below: the minimum
      {"arp_intervall", 38, 3.7f, 4.0},      // a whole number, rounded as the host's normalised values are
      {"lfo_rate", 11, 2.5f, 3.0},           // half up
      {"filter_type", 17, 2.6f, 2.0},        // rounded, then held in range
      {"step_seq_3", 22, 0.7f, 1.0},         // a switch is off or on
      {"dry_wet", 41, std::nanf(""), 1.0},   // not a number: the port says nothing
      {"filter_resonance", 9, 0.3f, 0.3f},   // a double takes the port's float
  };
  for (const auto& c : cases) ASSERT_TRUE(host.SetControl(c.symbol, c.port)) << c.symbol;
  RunBlock(host);
  const std::vector<uint8_t> chunk = host.SaveChunk();
  ASSERT_EQ(chunk.size(), kChunkBytes);
  for (const auto& c : cases) EXPECT_EQ(ValueIn(chunk, c.param), c.value) << c.symbol;
}

TEST_F(LV2State, AHostWithoutURIDsGetsAudioButNoState)
{
  qvtest::Lv2World world;
  qvtest::Lv2TestHost host(world, qvtest::kQuorvelURI);
  ASSERT_TRUE(host.Instantiate(kRate, kBlock, false));
  ASSERT_TRUE(host.SetControl("dry_wet", 0.0f));
  std::vector<float> in(kBlock, 0.25f), outL(kBlock, 9.0f), outR(kBlock, 9.0f);
  const float* ins[2] = {in.data(), in.data()};
  float* outs[2] = {outL.data(), outR.data()};
  host.Run(ins, outs, kBlock);
  // "Dry Wet" 0: the input passes unchanged.
  EXPECT_EQ(outL, in);
  EXPECT_EQ(outR, in);
  uint32_t status = 0;
  EXPECT_TRUE(host.SaveChunk(&status).empty());
  EXPECT_NE(status, static_cast<uint32_t>(LV2_STATE_SUCCESS));
}

// A time:Position whose property claims more bytes than the event holds is
// read no further than the event: the block renders as without it.
TEST_F(LV2State, ADamagedPositionIsReadNoFurtherThanItsEvent)
{
  qvtest::Lv2World world;
  qvtest::Lv2TestHost damaged(world, qvtest::kQuorvelURI), clean(world, qvtest::kQuorvelURI);
  ASSERT_TRUE(damaged.Instantiate(kRate, kBlock));
  ASSERT_TRUE(clean.Instantiate(kRate, kBlock));

  qvtest::HostEvent e;
  e.kind = qvtest::HostEvent::kRaw;
  e.rawType = world.Map(LV2_ATOM__Object);
  const uint32_t body[] = {0,
                           world.Map("http://lv2plug.in/ns/ext/time#Position"),
                           world.Map("http://lv2plug.in/ns/ext/time#beatsPerMinute"),
                           0,
                           0x7FFFFFF0u,
                           world.Map(LV2_ATOM__Double),
                           0,
                           0x40600000u};
  e.bytes.assign(reinterpret_cast<const uint8_t*>(body), reinterpret_cast<const uint8_t*>(body) + sizeof body);
  qvtest::HostEvent sysex = qvtest::HostEvent::Midi(3, 0xF0, 0x7E, 0x7F);
  sysex.bytes.push_back(0xF7);

  std::vector<float> in(kBlock, 0.25f), a(kBlock), b(kBlock), c(kBlock), d(kBlock);
  const float* ins[2] = {in.data(), in.data()};
  float* outA[2] = {a.data(), b.data()};
  float* outB[2] = {c.data(), d.data()};
  damaged.Run(ins, outA, kBlock, {e, sysex});
  clean.Run(ins, outB, kBlock);
  EXPECT_EQ(a, c);
  EXPECT_EQ(b, d);
}

}  // namespace

namespace
{

// A host may save (and, with the instance's own lock, restore) state from its
// user-interface thread while the audio thread runs the plug-in: the instance
// mutex keeps the two apart.
TEST(LV2Threads, StateSavedAndRestoredWhileTheAudioThreadRuns)
{
  qvtest::UseBuildBundle();
  qvtest::Lv2World world;
  qvtest::Lv2TestHost host(world, qvtest::kQuorvelURI);
  ASSERT_TRUE(host.Instantiate(kRate, 64));
  const std::vector<uint8_t> initial = host.SaveChunk();
  ASSERT_EQ(initial.size(), kChunkBytes);

  std::atomic<bool> done{false};
  std::thread audio(
      [&]
      {
        std::vector<float> in(64, 0.25f), outL(64), outR(64);
        const float* ins[2] = {in.data(), in.data()};
        float* outs[2] = {outL.data(), outR.data()};
        for (int block = 0; block < 3000; ++block)
        {
          const double start = block * 64.0;
          host.Run(ins, outs, 64, {qvtest::HostEvent::Position(0, start / 22050.0, 120.0, 4, 4, start)});
        }
        done = true;
      });
  int saves = 0, good = 0;
  while (!done)
  {
    uint32_t status = 0;
    const std::vector<uint8_t> chunk = host.SaveChunk(&status);
    ++saves;
    if (status == LV2_STATE_SUCCESS && chunk == initial &&
        host.RestoreChunk(chunk) == static_cast<uint32_t>(LV2_STATE_SUCCESS))
      ++good;
  }
  audio.join();
  EXPECT_GT(saves, 0);
  EXPECT_EQ(good, saves);
}

}  // namespace
