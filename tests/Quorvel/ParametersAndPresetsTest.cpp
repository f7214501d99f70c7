// What a host sees of the parameters and programs: names, ranges through the
// displayed values, the 30 programs, recalling factory programs, and the first
// program being the one that sounds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/Quorvel/FactoryTable.h"
#include "tests/Quorvel/GateRig.h"
#include "tests/host/ElfExports.h"

using namespace qvtest;

namespace
{

const char* const kNames[qvmodel::kParams] = {
    "Amplitude Attack", "Amplitude Decay",  "Amplitude Sustain", "Amplitude Release", "Filter Attack",   "Filter Decay",
    "Filter Sustain",   "Filter Release",   "Filter Cutoff",     "Filter Resonance",  "LFO Depth",       "LFO Rate",
    "LFO Triple",       "LFO Filter Depth", "LFO Filter Rate",   "LFO Filter Triple", "Push!!",          "Filter Type",
    "LFO Amp Type",     "LFO Filter Type",  "Step Seq 1",        "Step Seq 2",        "Step Seq 3",      "Step Seq 4",
    "Step Seq 5",       "Step Seq 6",       "Step Seq 7",        "Step Seq 8",        "Step Seq 9",      "Step Seq 10",
    "Step Seq 11",      "Step Seq 12",      "Step Seq 13",       "Step Seq 14",       "Step Seq 15",     "Step Seq 16",
    "Step On Off",      "Seq Note Len",     "Arp Intervall",     "Arp Speed",         "Filter Envelope", "Dry Wet"};

class Plugin : public testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(mHost.Load(QuorvelPath())) << mHost.LastError();
    mHost.Start(44100.0f, 512);
  }

  // The host's normalised value of parameter idx holds the real value v.
  void ExpectValue(int idx, double v)
  {
    EXPECT_FLOAT_EQ(mHost.GetParameter(idx), static_cast<float>(qvmodel::ToNormalized(idx, v)))
        << kNames[idx] << " should be " << v;
  }

  void ExpectProgram(int program)
  {
    for (int i = 0; i < qvmodel::kParams; ++i) ExpectValue(i, kFactory[program].values[i]);
  }

  VstTestHost mHost;
};

}  // namespace

TEST_F(Plugin, IdentifiesItselfAsTheGate)
{
  EXPECT_EQ(mHost.NumParams(), 42);
  EXPECT_EQ(mHost.NumPrograms(), 30);
  EXPECT_EQ(mHost.NumInputs(), 2);
  EXPECT_EQ(mHost.NumOutputs(), 2);
  EXPECT_EQ(mHost.Effect()->uniqueID, 0x52697A69);  // 'Rizi'
  EXPECT_EQ(mHost.Effect()->version, 10001);
  EXPECT_EQ(mHost.Effect()->flags, 0x1019);  // editor, mono, replacing, double
  EXPECT_EQ(mHost.EffectName(), "Quorvel");
  EXPECT_EQ(mHost.VendorString(), "Havrik");
  EXPECT_EQ(mHost.ProductString(), "");
  EXPECT_EQ(mHost.Dispatch(effGetPlugCategory), 1);
  EXPECT_EQ(mHost.CanDo("receiveVstMidiEvent"), 1);
  EXPECT_EQ(mHost.CanDo("receiveVstTimeInfo"), 1);
}

TEST(Module, ExportsOnlyTheEntryPoints)
{
  std::vector<std::string> names;
  std::string error;
  ASSERT_TRUE(DefinedDynamicSymbols(QuorvelPath(), &names, &error)) << error;
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"VSTPluginMain", "main"}));
}

TEST_F(Plugin, ParametersCarryTheirNamesAndInitialValues)
{
  mHost.SetProgram(27);  // "Empty": the initial values
  for (int i = 0; i < qvmodel::kParams; ++i)
  {
    EXPECT_EQ(mHost.ParamName(i), kNames[i]);
    EXPECT_EQ(mHost.ParamLabel(i), "");
    ExpectValue(i, qvmodel::kParamSpecs[i].def);
  }
  struct Shown
  {
    int idx;
    const char* text;
  };
  for (const Shown s : {Shown{0, "0.010"}, Shown{1, "0.500"}, Shown{8, "0.990"}, Shown{11, "2"}, Shown{12, "off"},
                        Shown{17, "Filter Type"}, Shown{18, "2"}, Shown{20, "on"}, Shown{21, "on"}, Shown{22, "off"},
                        Shown{25, "on"}, Shown{36, "off"}, Shown{38, "16"}, Shown{39, "5"}, Shown{41, "1.000"}})
    EXPECT_EQ(mHost.ParamDisplay(s.idx), s.text) << kNames[s.idx];

  // Ranges and shapes show in the values normalised values map to.
  struct Point
  {
    int idx;
    float normalized;
    double real;
  };
  for (const Point p : {Point{0, 0.5f, 0.01 + 0.125 * 0.99},                         // shape 3
                        Point{3, 1.0f, 15.0}, Point{2, 0.5f, 0.001 + 0.25 * 0.999},  // shape 2
                        Point{41, 0.25f, 0.5},                                       // shape 0.5
                        Point{37, 0.0f, 0.1}, Point{40, 0.0f, 0.001}})
  {
    mHost.SetParameter(p.idx, p.normalized);
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", p.real);
    EXPECT_EQ(mHost.ParamDisplay(p.idx), text) << kNames[p.idx];
  }
  struct Step
  {
    int idx;
    float normalized;
    const char* text;
  };
  for (const Step p : {Step{11, 0.5f, "4"},  // 3.5 rounded half up
                       Step{38, 0.0f, "2"}, Step{39, 1.0f, "9"}, Step{17, 1.0f, "2"}, Step{17, 0.0f, "Filter Type"}})
  {
    mHost.SetParameter(p.idx, p.normalized);
    EXPECT_EQ(mHost.ParamDisplay(p.idx), p.text) << kNames[p.idx];
  }
}

TEST_F(Plugin, ListsTwentySevenFactoryProgramsAndThreeEmpty)
{
  for (int i = 0; i < kFactoryPrograms; ++i) EXPECT_EQ(mHost.ProgramNameIndexed(i), kFactory[i].name);
  for (int i = 27; i < 30; ++i) EXPECT_EQ(mHost.ProgramNameIndexed(i), "Empty");
  intptr_t result = -1;
  EXPECT_EQ(mHost.ProgramNameIndexed(30, &result), "");
  EXPECT_EQ(result, 0);
}

TEST_F(Plugin, TheFirstProgramShownIsTheOneLoaded)
{
  EXPECT_EQ(mHost.GetProgram(), 0);
  EXPECT_EQ(mHost.ProgramName(), "Falling Drops");
  ExpectProgram(0);
  // Leaving and coming back keeps "Falling Drops" (the program change stores
  // the current values, which are its own).
  mHost.SetProgram(4);
  ExpectProgram(4);
  mHost.SetProgram(0);
  ExpectProgram(0);
}

TEST_F(Plugin, RecallsEveryFactoryProgram)
{
  for (int p = 0; p < kFactoryPrograms; ++p)
  {
    SCOPED_TRACE(kFactory[p].name);
    mHost.SetProgram(p);
    EXPECT_EQ(mHost.GetProgram(), p);
    EXPECT_EQ(mHost.ProgramName(), kFactory[p].name);
    ExpectProgram(p);
    EXPECT_EQ(mHost.ParamDisplay(36), "off");  // sequencer mode in every program
  }
  // A few as a user reads them.
  mHost.SetProgram(3);
  EXPECT_EQ(mHost.ParamDisplay(3), "2.434");
  EXPECT_EQ(mHost.ParamDisplay(10), "0.545");
  const char* steps = "0101001001011000";
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(mHost.ParamDisplay(20 + i), steps[i] == '1' ? "on" : "off") << "step " << i + 1;
  mHost.SetProgram(8);
  EXPECT_EQ(mHost.ParamDisplay(38), "6");
  EXPECT_EQ(mHost.ParamDisplay(39), "7");
  mHost.SetProgram(18);
  EXPECT_EQ(mHost.ParamDisplay(38), "8");
}

TEST_F(Plugin, EmptyProgramsRestoreTheInitialValues)
{
  mHost.SetProgram(28);
  mHost.SetParameter(3, 0.9f);
  mHost.SetParameter(24, 1.0f);
  mHost.SetProgram(27);
  for (int i = 0; i < qvmodel::kParams; ++i) ExpectValue(i, qvmodel::kParamSpecs[i].def);
  // Program 28 kept the edit (a program change stores the outgoing values).
  mHost.SetProgram(28);
  EXPECT_EQ(mHost.ParamDisplay(24), "on");
}

TEST(FirstProgram, SoundsTheSameAsSelectingIt)
{
  // A fresh instance plays "Falling Drops"; one that selected another program
  // and came back plays exactly the same.
  Stereo fresh, back;
  for (int round = 0; round < 2; ++round)
  {
    GateRig rig;
    ASSERT_TRUE(rig.Load()) << rig.Error();
    rig.Start(Transport{}, 512);
    if (round == 1)
    {
      rig.Host().SetProgram(21);
      rig.Host().SetProgram(0);
    }
    rig.Run(Music(2 * 88200), 512, round == 0 ? &fresh : &back, nullptr);
  }
  EXPECT_EQ(fresh.L, back.L);
  EXPECT_EQ(fresh.R, back.R);
}

TEST_F(Plugin, ABankWithAnEmptyNameRestoresToItself)
{
  // The plug-in's own bank with program 1's name replaced by a single zero byte.
  const std::vector<uint8_t> own = mHost.GetChunk(false);
  const size_t entry1 = 8 + 4 + std::strlen(kFactory[0].name) + 1 + 336;
  int32_t len;
  std::memcpy(&len, own.data() + entry1, 4);
  ASSERT_EQ(len, static_cast<int32_t>(std::strlen(kFactory[1].name)));
  std::vector<uint8_t> edited(own);
  const auto name = edited.begin() + static_cast<std::ptrdiff_t>(entry1 + 4);
  edited.insert(edited.erase(name, name + len), uint8_t{0});
  const int32_t one = 1;
  std::memcpy(edited.data() + entry1, &one, 4);
  ASSERT_EQ(mHost.SetChunk(false, edited), 1);
  EXPECT_EQ(mHost.ProgramNameIndexed(1), "");

  // Saved (the name with length 0), loaded, saved again: the same bytes, and
  // program 1 is still nameless rather than named after program 0.
  const std::vector<uint8_t> a = mHost.GetChunk(false);
  ASSERT_EQ(a.size(), own.size() - static_cast<size_t>(len));
  std::memcpy(&len, a.data() + entry1, 4);
  EXPECT_EQ(len, 0);
  ASSERT_EQ(mHost.SetChunk(false, a), 1);
  EXPECT_EQ(mHost.ProgramNameIndexed(0), "Falling Drops");
  EXPECT_EQ(mHost.ProgramNameIndexed(1), "");
  EXPECT_EQ(mHost.GetChunk(false), a);

  // A refused bank (cut short) changes no name, value or the current program.
  mHost.SetProgram(5);
  mHost.SetParameter(9, 0.3f);
  const std::vector<uint8_t> bank = mHost.GetChunk(false), program = mHost.GetChunk(true);
  EXPECT_EQ(mHost.SetChunk(false, std::vector<uint8_t>(a.begin(), a.end() - 1)), 0);
  EXPECT_EQ(mHost.GetProgram(), 5);
  EXPECT_EQ(mHost.GetChunk(true), program);
  EXPECT_EQ(mHost.GetChunk(false), bank);
  EXPECT_EQ(mHost.ProgramNameIndexed(1), "");
}
