// Programs (select, rename, names) and state chunks in both directions: exact
// layouts, byte-exact round trips, and damaged input that must change nothing.

#include <climits>
#include <cstddef>
#include <cstring>

#include "tests/vst2/Vst2Fixture.h"

namespace vst2test
{
namespace
{

const char* const kFactoryNames[] = {"Unity", "Second", "A Preset Name Longer Than Twenty-Four"};

std::string PresetName(int i)
{
  return i < 3 ? kFactoryNames[i] : "Empty";
}

std::vector<uint8_t> Doubles(const std::vector<double>& v)
{
  std::vector<uint8_t> bytes(v.size() * 8);
  if (!v.empty()) std::memcpy(bytes.data(), v.data(), bytes.size());
  return bytes;
}

TEST_F(Vst2Test, SelectingAProgramKeepsTheEditsOfTheOneLeft)
{
  host.SetProgram(1);
  EXPECT_EQ(host.GetProgram(), 1);
  EXPECT_FLOAT_EQ(host.GetParameter(1), 0.75f);
  EXPECT_EQ(host.ParamDisplay(kMute), "on");
  host.SetParameter(1, 0.5f);

  host.SetProgram(2);
  EXPECT_EQ(host.ParamDisplay(kSteps), "9");
  host.SetProgram(1);
  EXPECT_FLOAT_EQ(host.GetParameter(1), 0.5f);  // the edit was stored with program 1
}

TEST_F(Vst2Test, ProgramIndexOutsideThePresetsChangesNothing)
{
  host.SetProgram(1);
  host.SetParameter(4, 0.125f);
  const std::vector<uint8_t> bank = host.GetChunk(false);
  for (intptr_t idx : {intptr_t(-1), intptr_t(kNumPresets), intptr_t(1) << 32, (intptr_t(1) << 32) + 2})
  {
    EXPECT_EQ(host.SetProgram(idx), 0);
    EXPECT_EQ(host.GetProgram(), 1) << idx;
    EXPECT_FLOAT_EQ(host.GetParameter(4), 0.125f) << idx;
  }
  EXPECT_EQ(host.GetChunk(false), bank);
}

TEST_F(Vst2Test, ProgramNamesAreCutTo24Bytes)
{
  host.SetProgram(2);
  EXPECT_EQ(host.ProgramName(24), std::string(kFactoryNames[2]).substr(0, 23));
  EXPECT_FALSE(host.TextOverrun());
  intptr_t r = -1;
  EXPECT_EQ(host.ProgramNameIndexed(2, &r, 24), std::string(kFactoryNames[2]).substr(0, 23));
  EXPECT_EQ(r, 1);
  EXPECT_FALSE(host.TextOverrun());
  for (int i = 0; i < kNumPresets; ++i)
  {
    EXPECT_EQ(host.ProgramNameIndexed(i, &r, 24), PresetName(i).substr(0, 23)) << i;
    EXPECT_EQ(r, 1);
  }
}

TEST_F(Vst2Test, ProgramNameQueriesOutsideThePresetsAnswerTheEmptyName)
{
  for (int32_t idx : {-1, kNumPresets, 0x7FFFFFFF})
  {
    char buffer[32];
    std::memset(buffer, 'x', sizeof(buffer));
    EXPECT_EQ(host.Dispatch(effGetProgramNameIndexed, idx, 0, buffer), 0);
    EXPECT_EQ(buffer[0], '\0') << idx;
    EXPECT_EQ(buffer[1], 'x') << idx;  // nothing written beyond the terminator
  }
  EXPECT_EQ(host.Dispatch(effGetProgramNameIndexed, 0, 0, nullptr), 0);
  EXPECT_EQ(host.Dispatch(effGetProgramName, 0, 0, nullptr), 0);
}

TEST_F(Vst2Test, RenamingTheCurrentProgramStoresItsState)
{
  host.SetProgram(4);
  host.SetParameter(2, 0.875f);
  EXPECT_EQ(host.SetProgramName("My Sound"), 0);
  EXPECT_EQ(host.ProgramName(), "My Sound");
  EXPECT_EQ(host.ProgramNameIndexed(4), "My Sound");
  host.SetProgram(5);
  host.SetProgram(4);
  EXPECT_FLOAT_EQ(host.GetParameter(2), 0.875f);
  EXPECT_EQ(host.Dispatch(effSetProgramName, 0, 0, nullptr), 0);
  EXPECT_EQ(host.ProgramName(), "My Sound");
}

TEST_F(Vst2Test, ProgramChunkIsHeaderAndParameterState)
{
  const std::vector<uint8_t> chunk = host.GetChunk(true);
  ASSERT_EQ(chunk.size(), 344u);
  const uint8_t header[8] = {0x74, 0x66, 0x66, 0x70, 0x00, 0x00, 0x01, 0x00};
  EXPECT_EQ(std::memcmp(chunk.data(), header, 8), 0);
  const std::vector<double> values = StateValues();
  ASSERT_EQ(values.size(), static_cast<size_t>(kNumParams));
  EXPECT_EQ(values[0], 0.25);  // "Unity"
  EXPECT_EQ(values[kMode], 1.0);
  EXPECT_EQ(values[kSteps], 4.0);
  EXPECT_EQ(values[1], 0.0);  // not named by the preset
  void* data = nullptr;
  EXPECT_EQ(host.Dispatch(effGetChunk, 1, 0, nullptr), 0);
  EXPECT_EQ(host.Dispatch(effGetChunk, 1, 0, &data), 344);
  EXPECT_NE(data, nullptr);
}

TEST_F(Vst2Test, ProgramChunkRoundTripIsByteExactAndStoredInTheCurrentProgram)
{
  host.SetParameter(7, 0.3f);
  host.Dispatch(effString2Parameter, kGainDb, 0, const_cast<char*>("-7.5"));
  const std::vector<uint8_t> saved = host.GetChunk(true);

  host.SetParameter(7, 0.9f);
  host.SetParameter(kMode, 1.0f);
  EXPECT_EQ(host.SetChunk(true, saved), 1);
  EXPECT_EQ(host.GetChunk(true), saved);
  EXPECT_EQ(host.ParamDisplay(kGainDb), "-7.5");

  host.SetProgram(1);
  host.SetProgram(0);
  EXPECT_EQ(host.GetChunk(true), saved);
}

TEST_F(Vst2Test, BankChunkHoldsEveryPresetInOrder)
{
  const std::vector<uint8_t> bank = host.GetChunk(false);
  size_t expected = 8;
  for (int i = 0; i < kNumPresets; ++i) expected += 4 + PresetName(i).size() + 1 + kStateBytes;
  ASSERT_EQ(bank.size(), expected);
  // First entry: name length, name, initialised flag, the state.
  int32_t len;
  std::memcpy(&len, bank.data() + 8, 4);
  EXPECT_EQ(len, 5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bank.data() + 12), 5), "Unity");
  EXPECT_EQ(bank[17], 1);
  double first;
  std::memcpy(&first, bank.data() + 18, 8);
  EXPECT_EQ(first, 0.25);
}

TEST_F(Vst2Test, BankChunkRoundTripIsByteExactAcrossInstances)
{
  host.SetProgram(3);
  host.SetProgramName("Edited");
  host.SetParameter(9, 0.625f);
  const std::vector<uint8_t> saved = host.GetChunk(false);

  // Disturb everything the bank holds, then restore it.
  host.SetProgram(7);
  host.SetProgramName("Other");
  host.SetParameter(9, 0.0f);
  host.SetProgram(3);
  host.SetParameter(9, 1.0f);
  EXPECT_EQ(host.SetChunk(false, saved), 1);
  EXPECT_EQ(host.GetChunk(false), saved);
  EXPECT_EQ(host.ProgramNameIndexed(7), "Empty");

  qvtest::VstTestHost other;
  ASSERT_TRUE(other.Load(QV_TEST_EFFECT_PATH)) << other.LastError();
  EXPECT_EQ(other.SetChunk(false, saved), 1);
  EXPECT_EQ(other.ProgramNameIndexed(3), "Edited");
  EXPECT_EQ(other.GetChunk(false), saved);
}

TEST_F(Vst2Test, ChunksWithoutHeaderAreReadAsState)
{
  std::vector<double> values(kNumParams, 0.5);
  values[kSteps] = 12.0;
  values[kGainDb] = 6.0;
  // A program chunk, and a bank from a framework without the header: both state.
  for (int32_t idx : {1, 0})
  {
    values[3] = idx ? 0.125 : 0.375;
    EXPECT_EQ(host.Dispatch(effSetChunk, idx, kStateBytes, Doubles(values).data()), 1) << idx;
    EXPECT_EQ(StateValues(), values) << idx;
  }
}

// Snapshot of everything a chunk may change: the bank (which stores the current
// state into the current program first) and the current state.
struct Snapshot
{
  std::vector<uint8_t> bank, program;
  int current;
  bool operator==(const Snapshot& o) const { return bank == o.bank && program == o.program && current == o.current; }
};

Snapshot Take(qvtest::VstTestHost& host)
{
  return Snapshot{host.GetChunk(false), host.GetChunk(true), host.GetProgram()};
}

TEST_F(Vst2Test, DamagedChunksAreRefusedAndChangeNothing)
{
  host.SetProgram(2);
  host.SetParameter(6, 0.2f);
  const std::vector<uint8_t> program = host.GetChunk(true);
  const std::vector<uint8_t> bank = host.GetChunk(false);
  host.SetParameter(6, 0.7f);  // current state now differs from the stored program
  const Snapshot before = Take(host);

  // A bank in which every preset differs from ours, damaged only at its very end:
  // the presets read before the damage must not stay behind.
  qvtest::VstTestHost other;
  ASSERT_TRUE(other.Load(QV_TEST_EFFECT_PATH)) << other.LastError();
  for (int i = 0; i < kNumPresets; ++i)
  {
    other.SetProgram(i);
    other.SetParameter(5, 0.001f * static_cast<float>(i));
    other.SetProgramName(("Other " + std::to_string(i)).c_str());
  }
  const std::vector<uint8_t> otherBank = other.GetChunk(false);

  std::vector<uint8_t> badNameLength(bank);
  const int32_t hugeLength = 0x7FFFFFF0;
  std::memcpy(badNameLength.data() + 8, &hugeLength, 4);
  std::vector<uint8_t> negativeNameLength(bank);
  const int32_t negative = -4;
  std::memcpy(negativeNameLength.data() + 8, &negative, 4);

  struct Case
  {
    const char* what;
    int32_t idx;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty program", 1, {}},
      {"program cut after the header", 1, std::vector<uint8_t>(program.begin(), program.begin() + 8)},
      {"program cut at 100 bytes", 1, std::vector<uint8_t>(program.begin(), program.begin() + 100)},
      {"program cut by one byte", 1, std::vector<uint8_t>(program.begin(), program.end() - 1)},
      {"version cut off", 1, std::vector<uint8_t>(program.begin(), program.begin() + 6)},
      {"bank cut in half", 0, std::vector<uint8_t>(bank.begin(), bank.begin() + bank.size() / 2)},
      {"bank cut by one byte", 0, std::vector<uint8_t>(bank.begin(), bank.end() - 1)},
      {"another bank cut by one byte", 0, std::vector<uint8_t>(otherBank.begin(), otherBank.end() - 1)},
      {"bank with a huge name length", 0, badNameLength},
      {"bank with a negative name length", 0, negativeNameLength},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(host.SetChunk(c.idx != 0, c.bytes), 0) << c.what;
    EXPECT_TRUE(Take(host) == before) << c.what;
  }
}

// The bank with entry i's stored name bytes replaced (they may hold zero bytes).
std::vector<uint8_t> WithStoredName(const std::vector<uint8_t>& bank, int entry, const std::string& stored)
{
  size_t pos = 8;
  for (int i = 0;; ++i)
  {
    int32_t len;
    std::memcpy(&len, bank.data() + pos, 4);
    const size_t flag = pos + 4 + static_cast<size_t>(len);
    const size_t next = flag + 1 + (bank[flag] ? kStateBytes : 0);
    if (i == entry)
    {
      std::vector<uint8_t> out(bank.begin(), bank.begin() + static_cast<std::ptrdiff_t>(pos));
      const int32_t newLen = static_cast<int32_t>(stored.size());
      out.insert(out.end(), reinterpret_cast<const uint8_t*>(&newLen), reinterpret_cast<const uint8_t*>(&newLen) + 4);
      out.insert(out.end(), stored.begin(), stored.end());
      out.insert(out.end(), bank.begin() + static_cast<std::ptrdiff_t>(flag), bank.end());
      return out;
    }
    pos = next;
  }
}

TEST_F(Vst2Test, EmptyProgramNamesSurviveBankRoundTrips)
{
  // Names that read back as empty, at the first, a middle and the last entry.
  struct Case
  {
    int entry;
    std::string stored;
  };
  const Case cases[] = {{1, std::string(1, '\0')}, {0, ""}, {kNumPresets - 1, std::string("\0tail", 5)}, {2, ""}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.entry);
    qvtest::VstTestHost h;
    ASSERT_TRUE(h.Load(QV_TEST_EFFECT_PATH)) << h.LastError();
    h.SetProgram(2);
    h.SetParameter(6, 0.375f);
    ASSERT_EQ(h.SetChunk(false, WithStoredName(h.GetChunk(false), c.entry, c.stored)), 1);
    EXPECT_EQ(h.ProgramNameIndexed(c.entry), "");

    // Saved, the name is stored with length 0; loading that save and saving
    // again gives the same bytes, and every other name is left as it was.
    const std::vector<uint8_t> a = h.GetChunk(false);
    EXPECT_EQ(a, WithStoredName(a, c.entry, ""));
    ASSERT_EQ(h.SetChunk(false, a), 1);
    EXPECT_EQ(h.GetChunk(false), a);
    for (int i = 0; i < kNumPresets; ++i)
      EXPECT_EQ(h.ProgramNameIndexed(i), i == c.entry ? "" : PresetName(i).substr(0, 23)) << i;

    // The host hands the plug-in the pointer it got from it.
    void* own = nullptr;
    const intptr_t size = h.Dispatch(effGetChunk, 0, 0, &own);
    ASSERT_EQ(size, static_cast<intptr_t>(a.size()));
    EXPECT_EQ(h.Dispatch(effSetChunk, 0, size, own), 1);
    EXPECT_EQ(h.GetChunk(false), a);
    // Not beyond what it got, though.
    h.Dispatch(effGetChunk, 0, 0, &own);
    EXPECT_EQ(h.Dispatch(effSetChunk, 0, size + 1, own), 0);
    EXPECT_EQ(h.GetChunk(false), a);

    // A refused bank leaves the empty name, every other one, the values and the
    // current program as they were.
    h.SetParameter(6, 0.625f);
    const Snapshot before = Take(h);
    std::vector<uint8_t> cut(a.begin(), a.end() - 1);
    for (const std::vector<uint8_t>& bad : {cut, WithStoredName(cut, c.entry, "Refused")})
    {
      EXPECT_EQ(h.SetChunk(false, bad), 0);
      EXPECT_TRUE(Take(h) == before);
      EXPECT_EQ(h.ProgramNameIndexed(c.entry), "");
    }
  }
}

TEST_F(Vst2Test, ImpossibleChunkSizesAreRefusedBeforeReading)
{
  const Snapshot before = Take(host);
  uint8_t small[16] = {};
  for (int32_t idx : {0, 1})
  {
    // Sizes no chunk of ours can have, far beyond the host's 16 bytes: reading them
    // would run off the host's memory (the binding takes at most 64 MiB).
    for (intptr_t size : {intptr_t(-1), intptr_t(INT_MIN), intptr_t(INT_MAX), intptr_t(INT_MAX) + 1, intptr_t(1) << 40,
                          intptr_t(1) << 30, (intptr_t(64) << 20) + 1})
      EXPECT_EQ(host.Dispatch(effSetChunk, idx, size, small), 0) << idx << " " << size;
    EXPECT_EQ(host.Dispatch(effSetChunk, idx, 344, nullptr), 0);
  }
  EXPECT_TRUE(Take(host) == before);
  // And the instance still takes a good chunk.
  EXPECT_EQ(host.SetChunk(false, before.bank), 1);
  EXPECT_EQ(host.GetChunk(false), before.bank);
}

}  // namespace
}  // namespace vst2test
