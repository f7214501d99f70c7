/*
 * Checks how the effect stores its state. Parameter values are raw little-endian doubles, with an
 * optional header of magic and framework version. Presets can be made from values, named values or
 * Base64 blobs, and the bank of all presets stores a name, flag and state per entry. The load
 * paths are fed cut and hostile data to show that they report failure as -1 and clamp values into
 * range. Fx gives 42 parameters and 30 presets, 27 of them factory presets.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "TempDir.h"
#include "TestEffect.h"
#include "framework/Base64.h"
#include "framework/Versions.h"

namespace
{

struct Fx : TestEffect
{
  Fx()
  {
    DefineParams();
    MakeFactoryPresets(27);
    EnsureDefaultPreset();
  }
};

// Reads the double at byte pos by copying 8 raw bytes, so it matches the stored layout only on a
// little-endian machine, which the first test pins.
double StoredValue(const ByteChunk& c, int pos)
{
  double v;
  std::memcpy(&v, c.GetBytesPtr() + pos, 8);
  return v;
}

// Reads a whole text file into a string, for comparing dumps.
std::string ReadText(const std::string& path)
{
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

TEST(State, ParameterStateIs336LittleEndianDoubles)
{
  Fx fx;
  ByteChunk state;
  ASSERT_TRUE(fx.SerializeState(&state));
  // 42 parameters × 8 bytes = 336, with no header.
  ASSERT_EQ(state.Size(), 336);
  for (int i = 0; i < 42; ++i) EXPECT_EQ(StoredValue(state, 8 * i), fx.GetParam(i)->Value()) << i;
  // 0.5 is 3F E0 00 .. in IEEE-754, stored low byte first.
  const unsigned char half[8] = {0, 0, 0, 0, 0, 0, 0xE0, 0x3F};
  EXPECT_EQ(0, std::memcmp(state.GetBytesPtr(), half, 8));
}

TEST(State, ProgramChunkIs344BytesWithTheHeader)
{
  Fx fx;
  ByteChunk chunk;
  fx.InitChunkWithFrameworkVer(&chunk);
  ASSERT_TRUE(fx.SerializeState(&chunk));
  ASSERT_EQ(chunk.Size(), 344);
  // An 8-byte header of magic and framework version precedes the 336 bytes, 344 in all.
  EXPECT_EQ(0, std::memcmp(chunk.GetBytesPtr(), "tffp\x00\x00\x01\x00", 8));

  int pos = 0;
  EXPECT_EQ(fx.GetFrameworkVerFromChunk(&chunk, &pos), kFrameworkVersion);
  // Reading the header moves pos past its 8 bytes.
  EXPECT_EQ(pos, 8);
  TestEffect other;
  other.DefineParams();
  // UnserializeState returns the position after the state, here the chunk's end.
  EXPECT_EQ(other.UnserializeState(&chunk, pos), 344);
  EXPECT_EQ(other.Values(), fx.Values());
}

TEST(State, FrameworkVersionHeaderIsOptionalAndChecked)
{
  Fx fx;
  ByteChunk plain;
  fx.SerializeState(&plain);
  int pos = 0;
  // Without the magic the version is 0 and pos stays where it was, so plain state is read from 0.
  EXPECT_EQ(fx.GetFrameworkVerFromChunk(&plain, &pos), 0);
  EXPECT_EQ(pos, 0);

  ByteChunk cut;
  const int32_t magic = kChunkMagic;
  cut.Put(&magic);
  cut.PutBytes("\x00\x00", 2);
  EXPECT_EQ(fx.GetFrameworkVerFromChunk(&cut, &pos), 0);
  // The magic is present but only two bytes remain for the version, so the read fails and pos
  // becomes -1.
  EXPECT_EQ(pos, -1);

  pos = -1;
  EXPECT_EQ(fx.GetFrameworkVerFromChunk(&plain, &pos), 0);
  // A failed position stays failed.
  EXPECT_EQ(pos, -1);
  pos = 334;  // fewer than four bytes left
  EXPECT_EQ(fx.GetFrameworkVerFromChunk(&plain, &pos), 0);
  // 336 − 334 = 2 bytes are too few for the magic, so there is taken to be no header.
  EXPECT_EQ(pos, 334);
}

TEST(State, ShortStateSetsTheFirstMissingParameterAndReportsFailure)
{
  Fx fx;
  // Parameter 12 (a double 0..1) gets a minimum above 0 to show the clamp.
  fx.GetParam(12)->InitDouble("Level", 0.5, 0.2, 1.0, 0.001);
  std::vector<double> before = fx.Values();
  ByteChunk state;
  for (int i = 0; i < 42; ++i)
  {
    // Each parameter's minimum, so values read from the state are easy to tell apart from the old
    // ones.
    const double v = fx.GetParam(i)->GetMin();
    state.Put(&v);
  }
  state.Resize(100);  // 12 whole values and half of the 13th
  fx.mChanges.clear();
  // 100 bytes are 12 whole doubles plus 4 bytes; the call reports failure with -1.
  EXPECT_EQ(fx.UnserializeParams(&state, 0), -1);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(fx.GetParam(i)->Value(), fx.GetParam(i)->GetMin()) << i;
  // The cut 13th value still sets parameter 12, clamped up to its minimum 0.2.
  EXPECT_EQ(fx.GetParam(12)->Value(), 0.2);
  for (int i = 13; i < 42; ++i) EXPECT_EQ(fx.GetParam(i)->Value(), before[static_cast<size_t>(i)]) << i;
  // All 42 parameters are reported as changed, though only 13 got new values.
  EXPECT_EQ(fx.mChanges.size(), 42u);

  fx.mChanges.clear();
  const std::vector<double> now = fx.Values();
  // A failed start position changes no value, but the 42 notices still go out.
  EXPECT_EQ(fx.UnserializeParams(&state, -1), -1);
  EXPECT_EQ(fx.Values(), now);
  EXPECT_EQ(fx.mChanges.size(), 42u);
}

TEST(State, HostileValuesAreClampedIntoRange)
{
  Fx fx;
  ByteChunk state;
  for (int i = 0; i < 42; ++i)
  {
    const double v = i % 3 == 0 ? 1e300 : i % 3 == 1 ? -1e300 : std::nan("");
    state.Put(&v);
  }
  // The return value is the position after 42 values; 1e300, −1e300 and NaN all end inside each
  // range.
  EXPECT_EQ(fx.UnserializeParams(&state, 0), 336);
  for (int i = 0; i < 42; ++i)
  {
    const IParam* p = fx.GetParam(i);
    EXPECT_GE(p->Value(), p->GetMin()) << i;
    EXPECT_LE(p->Value(), p->GetMax()) << i;
  }
}

TEST(State, CompareState)
{
  Fx fx;
  ByteChunk state;
  fx.SerializeState(&state);
  // A fresh state matches the current values.
  EXPECT_TRUE(fx.CompareState(state.GetBytesPtr(), 0));
  fx.GetParam(4)->Set(fx.GetParam(4)->Value() + 0.01);
  EXPECT_FALSE(fx.CompareState(state.GetBytesPtr(), 0));

  // The threshold is 1e-5 itself: a float difference of 1e-5f (just below it) is
  // still equal, the next float above is not.
  TestEffect one(1, "1-1", 0);
  one.GetParam(0)->InitDouble("x", 0.0, 0.0, 1.0, 1e-6);
  const struct
  {
    double value;
    bool equal;
  } cases[] = {
      {static_cast<double>(1e-5f), true}, {static_cast<double>(std::nextafter(1e-5f, 1.0f)), false}, {0.0, true}};
  for (const auto& c : cases)
  {
    one.GetParam(0)->Set(c.value);
    const double stored = 0.0;
    // The stored value is 0 and there is one parameter, so each case's value is the difference
    // itself.
    EXPECT_EQ(one.CompareState(reinterpret_cast<const unsigned char*>(&stored), 0), c.equal) << c.value;
  }
}

TEST(Presets, MakingPresets)
{
  TestEffect fx(4, "2-2", 5);
  fx.GetParam(0)->InitBool("b", false);
  fx.GetParam(1)->InitInt("i", 3, 0, 10);
  fx.GetParam(2)->InitEnum("e", 0, 4);
  fx.GetParam(3)->InitDouble("d", 0.5, 0.0, 1.0, 0.01);

  // One value per parameter, in parameter order.
  fx.MakePreset("All", 1, 7, 2, 0.25);
  // Two index-value pairs: parameter 1 gets 9 and parameter 3 gets 0.75, while the others keep
  // their defaults.
  fx.MakePresetFromNamedParams("Named", 2, 1, 9, 3, 0.75);
  fx.MakePresetFromNamedParams("Sentinel", 1, 3, 9.999e-8);  // the not-named mark
  // The first pair names index 7, past the 4 parameters, so the pair (1, 5) after it is never
  // applied and all defaults stay.
  fx.MakePresetFromNamedParams("BadIndex", 2, 7, 1, 1, 5);   // stops at index 7

  const struct
  {
    int preset;
    const char* name;
    double values[4];
  } expected[] = {
      {0, "All", {1, 7, 2, 0.25}},
      {1, "Named", {0, 9, 0, 0.75}},
      {2, "Sentinel", {0, 3, 0, 0.5}},
      {3, "BadIndex", {0, 3, 0, 0.5}},
  };
  for (const auto& e : expected)
  {
    const IPreset* p = fx.GetPreset(e.preset);
    EXPECT_TRUE(p->mInitialized);
    EXPECT_STREQ(p->mName, e.name);
    // 4 doubles of 8 bytes.
    ASSERT_EQ(p->mChunk.Size(), 32);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(StoredValue(p->mChunk, 8 * i), e.values[i]) << e.name << i;
  }

  // With a null name the free preset is named "Empty"; four slots were taken, so one is made.
  fx.MakeDefaultPreset(nullptr, 3);  // only one free preset left
  EXPECT_STREQ(fx.GetPresetName(4), "Empty");
  fx.MakePreset("NoRoom", 0, 0, 0, 0.0);  // nothing free: nothing happens
  EXPECT_STREQ(fx.GetPresetName(4), "Empty");
}

TEST(Presets, BlobsDecodeIntoTheGivenSize)
{
  TestEffect fx(0, "2-2", 4);
  const unsigned char ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const std::string blob = Base64Encode(ten, 10);
  EXPECT_EQ(blob, "AQIDBAUGBwgJCg==");
  // The blob decodes to 10 bytes: size 16 pads with zeros, 4 keeps the first four, and a negative
  // size makes no preset.
  fx.MakePresetFromBlob("sixteen", blob.c_str(), 16);
  fx.MakePresetFromBlob("four", blob.c_str(), 4);
  fx.MakePresetFromBlob("negative", blob.c_str(), -3);
  const unsigned char sixteen[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  ASSERT_EQ(fx.GetPreset(0)->mChunk.Size(), 16);
  EXPECT_EQ(0, std::memcmp(fx.GetPreset(0)->mChunk.GetBytesPtr(), sixteen, 16));
  ASSERT_EQ(fx.GetPreset(1)->mChunk.Size(), 4);
  EXPECT_EQ(0, std::memcmp(fx.GetPreset(1)->mChunk.GetBytesPtr(), ten, 4));
  EXPECT_FALSE(fx.GetPreset(2)->mInitialized);
}

TEST(Presets, Base64RoundTripsEveryTailLength)
{
  const struct
  {
    const char* bytes;
    const char* text;
  } cases[] = {{"", ""},
               {"f", "Zg=="},
               {"fo", "Zm8="},
               {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="},
               {"fooba", "Zm9vYmE="},
               {"foobar", "Zm9vYmFy"}};
  for (const auto& c : cases)
  {
    const int n = static_cast<int>(std::strlen(c.bytes));
    EXPECT_EQ(Base64Encode(reinterpret_cast<const unsigned char*>(c.bytes), n), c.text);
    unsigned char out[8] = {};
    EXPECT_EQ(Base64Decode(c.text, out, 8), n);
    EXPECT_EQ(0, std::memcmp(out, c.bytes, static_cast<size_t>(n)));
  }
  unsigned char out[2] = {};
  // Decoding stops once two bytes are written and returns that count; null input gives 0.
  EXPECT_EQ(Base64Decode("Zm9v!Zm9v", out, 2), 2);  // stops writing at the size
  EXPECT_EQ(Base64Decode(nullptr, out, 2), 0);
}

TEST(Presets, RestoringAndNaming)
{
  Fx fx;
  // Indices outside 0..29 are refused and the current preset stays 0.
  EXPECT_FALSE(fx.RestorePreset(-1));
  EXPECT_FALSE(fx.RestorePreset(30));
  EXPECT_EQ(fx.GetCurrentPresetIdx(), 0);

  fx.mChanges.clear();
  ASSERT_TRUE(fx.RestorePreset(5));
  EXPECT_EQ(fx.GetCurrentPresetIdx(), 5);
  // Restoring sets all 42 parameters, reports each one, and sends one presets-changed notice.
  EXPECT_EQ(fx.mChanges.size(), 42u);
  EXPECT_EQ(fx.mPresetsChanged, 1);
  for (int i = 0; i < 42; ++i) EXPECT_EQ(fx.GetParam(i)->Value(), fx.PresetValue(5, i)) << i;

  // Lookup by name is exact and case-sensitive; of the several presets named "Empty", the first,
  // slot 27, is chosen.
  EXPECT_TRUE(fx.RestorePreset("Preset 3"));
  EXPECT_EQ(fx.GetCurrentPresetIdx(), 2);
  EXPECT_FALSE(fx.RestorePreset("preset 3"));
  EXPECT_FALSE(fx.RestorePreset(""));
  EXPECT_FALSE(fx.RestorePreset(static_cast<const char*>(nullptr)));
  EXPECT_TRUE(fx.RestorePreset("Empty"));
  EXPECT_EQ(fx.GetCurrentPresetIdx(), 27);

  EXPECT_STREQ(fx.GetPresetName(29), "Empty");
  // Out-of-range indices give empty names.
  EXPECT_STREQ(fx.GetPresetName(30), "");
  EXPECT_STREQ(fx.GetPresetName(-1), "");
}

TEST(Presets, ModifyCurrentPresetStoresAndRenames)
{
  Fx fx;
  fx.RestorePreset(1);
  fx.GetParam(0)->Set(0.875);
  // Without a name the current values are stored and the name is kept; an empty name keeps it too.
  fx.ModifyCurrentPreset();
  EXPECT_STREQ(fx.GetPresetName(1), "Preset 2");
  EXPECT_EQ(StoredValue(fx.GetPreset(1)->mChunk, 0), 0.875);
  fx.ModifyCurrentPreset("");
  EXPECT_STREQ(fx.GetPresetName(1), "Preset 2");
  const std::string longName(400, 'L');
  fx.ModifyCurrentPreset(longName.c_str());
  // Names are cut to 255 characters.
  EXPECT_EQ(std::strlen(fx.GetPresetName(1)), 255u);
}

TEST(Presets, UninitialisedPresetBecomesAUserPreset)
{
  TestEffect fx(2, "2-2", 4);
  fx.GetParam(0)->InitDouble("d", 0.25, 0.0, 1.0, 0.01);
  // These fill slots 0 and 1; slots 2 and 3 stay uninitialised.
  fx.MakeDefaultPreset("user preset x", 1);
  fx.MakeDefaultPreset("my user preset", 1);
  ASSERT_TRUE(fx.RestorePreset(3));
  // Restoring an uninitialised slot turns it into a user preset holding the current values: 2
  // doubles, 16 bytes.
  EXPECT_STREQ(fx.GetPresetName(3), "user preset 3");
  EXPECT_TRUE(fx.GetPreset(3)->mInitialized);
  EXPECT_EQ(fx.GetPreset(3)->mChunk.Size(), 16);

  fx.PruneUninitializedPresets();
  // Pruning removes the uninitialised slot 2, leaving 3 presets; the current index moves down with
  // its preset.
  ASSERT_EQ(fx.NPresets(), 3);
  EXPECT_STREQ(fx.GetPresetName(2), "user preset 3");
  EXPECT_EQ(fx.GetCurrentPresetIdx(), 2);  // still the same preset

  char name[kMaxPresetNameLen];
  IEffectBase::MakeDefaultUserPresetName(nullptr, name);
  // Called with nullptr, the name is numbered 1.
  EXPECT_STREQ(name, "user preset 1");
}

TEST(Bank, EntryLayout)
{
  Fx fx;
  ByteChunk bank;
  ASSERT_TRUE(fx.SerializePresets(&bank));
  int expectedSize = 0;
  // Each entry is a 4-byte name length, the name without terminator, a 1-byte flag and 336 bytes
  // of state.
  for (int k = 0; k < 30; ++k) expectedSize += 4 + static_cast<int>(std::strlen(fx.GetPresetName(k))) + 1 + 336;
  ASSERT_EQ(bank.Size(), expectedSize);
  // The first entry: length 8, "Preset 1", 1, then 42 doubles.
  EXPECT_EQ(0, std::memcmp(bank.GetBytesPtr(), "\x08\x00\x00\x00Preset 1\x01", 13));
  // 13 bytes of entry header, then parameter 4 at 8 × 4.
  EXPECT_EQ(StoredValue(bank, 13 + 8 * 4), fx.PresetValue(0, 4));

  // An uninitialised preset is the name and a zero byte.
  TestEffect small(1, "2-2", 2);
  small.MakeDefaultPreset("a", 1);
  ByteChunk b2;
  small.SerializePresets(&b2);
  // The first entry is 4 + 1 + 1 + 8 for "a", the flag and one double; the second is 4 + 5 + 1 for
  // the name "empty" and flag 0, with no state.
  EXPECT_EQ(b2.Size(), 4 + 1 + 1 + 8 + 4 + 5 + 1);
  EXPECT_EQ(0, std::memcmp(b2.GetBytesPtr() + 14,
                           "\x05\x00\x00\x00"
                           "empty\x00",
                           10));
}

TEST(Bank, RoundTripThroughAnotherInstance)
{
  Fx fx;
  fx.RestorePreset(4);
  fx.ModifyCurrentPreset("Renamed");
  ByteChunk bank;
  fx.InitChunkWithFrameworkVer(&bank);
  fx.SerializePresets(&bank);

  TestEffect other;
  other.DefineParams();
  int pos = 0;
  ASSERT_EQ(other.GetFrameworkVerFromChunk(&bank, &pos), kFrameworkVersion);
  // Reading the bank returns the position at its end.
  EXPECT_EQ(other.UnserializePresets(&bank, pos), bank.Size());
  for (int k = 0; k < 30; ++k)
  {
    EXPECT_STREQ(other.GetPresetName(k), fx.GetPresetName(k));
    EXPECT_TRUE(other.GetPreset(k)->mChunk.IsEqual(fx.GetPreset(k)->mChunk)) << k;
  }
  // The current preset (0 in the new instance) is applied at the end.
  for (int i = 0; i < 42; ++i) EXPECT_EQ(other.GetParam(i)->Value(), fx.PresetValue(0, i));
}

TEST(Bank, EmptyStoredNameIsTheEmptyName)
{
  // Not the previous entry's name, nor the one the preset had: a bank saved
  // with an empty name must read back to itself.
  TestEffect fx(1, "2-2", 2);
  fx.GetParam(0)->InitDouble("d", 0.0, 0.0, 1.0, 0.01);
  ByteChunk bank;
  const double v = 0.5;
  bank.PutStr("First");
  bank.PutBytes("\x01", 1);
  bank.Put(&v);
  bank.PutStr("");
  bank.PutBytes("\x01", 1);
  bank.Put(&v);
  // The second entry's zero-length name is read as empty rather than kept from before.
  EXPECT_EQ(fx.UnserializePresets(&bank, 0), bank.Size());
  EXPECT_STREQ(fx.GetPresetName(0), "First");
  EXPECT_STREQ(fx.GetPresetName(1), "");
  ByteChunk saved;
  ASSERT_TRUE(fx.SerializePresets(&saved));
  // Saving again gives the same bytes, so empty names round trip.
  EXPECT_TRUE(saved.IsEqual(bank));
}

TEST(Bank, DamagedBanksFailAndLeaveConsistentPresets)
{
  Fx reference;
  ByteChunk good;
  reference.SerializePresets(&good);
  // The first entry is length 4, "Preset 1" 8, flag 1 and state 336: 349 bytes.
  const int firstEntry = 4 + 8 + 1 + 336;

  struct Case
  {
    const char* what;
    std::function<void(ByteChunk*)> damage;
  };
  const Case cases[] = {
      {"cut inside the second entry's state", [&](ByteChunk* c) { c->Resize(firstEntry + 4 + 8 + 1 + 100); }},
      {"cut inside the second name", [&](ByteChunk* c) { c->Resize(firstEntry + 6); }},
      {"cut before the flag", [&](ByteChunk* c) { c->Resize(firstEntry + 4 + 8); }},
      {"negative name length",
       [&](ByteChunk* c)
       {
         const int32_t n = -20;
         // A negative name length for the second entry.
         std::memcpy(c->GetBytesPtr() + firstEntry, &n, 4);
       }},
      {"name length past the end",
       [&](ByteChunk* c)
       {
         // A name length far beyond the bank's size.
         const int32_t n = 0x7fffff00;
         std::memcpy(c->GetBytesPtr() + firstEntry, &n, 4);
       }},
      {"empty", [&](ByteChunk* c) { c->Clear(); }},
  };
  for (const Case& k : cases)
  {
    Fx fx;
    fx.RestorePreset(0);
    ByteChunk bad;
    // Each case damages its own copy of the good bank.
    bad.PutChunk(&good);
    k.damage(&bad);
    // Every damaged bank reports -1, the empty one included.
    EXPECT_EQ(fx.UnserializePresets(&bad, 0), -1) << k.what;
    // Every preset that claims a state holds a whole one, and the parameters are
    // those of the current preset.
    for (int p = 0; p < fx.NPresets(); ++p)
    {
      if (fx.GetPreset(p)->mInitialized)
      {
        // A preset left partly read must not claim a state: any initialised one holds all 336
        // bytes.
        EXPECT_EQ(fx.GetPreset(p)->mChunk.Size(), 336) << k.what << p;
      }
    }
    // The current preset 0 is applied again even after a failed load.
    for (int i = 0; i < 42; ++i) EXPECT_EQ(fx.GetParam(i)->Value(), fx.PresetValue(0, i)) << k.what;
  }
  Fx fx;
  // A failed start position and a null bank both give -1.
  EXPECT_EQ(fx.UnserializePresets(&good, -1), -1);
  EXPECT_EQ(fx.UnserializePresets(nullptr, 0), -1);
}

TEST(Presets, DeveloperDumps)
{
  TempDir dir;
  TestEffect fx(3, "2-2", 2);
  fx.GetParam(0)->InitBool("b", true);
  fx.GetParam(1)->InitInt("i", 7, 0, 10);
  fx.GetParam(2)->InitDouble("d", 0.25, 0.0, 1.0, 0.01);
  const char* names[] = {"kB", "kI", "kD"};
  // The dump lists the parameter count and name-value pairs: bools as true or false, ints whole
  // and doubles with six decimals.
  fx.DumpPresetSrcCode(dir.Path("src.txt").c_str(), names);
  EXPECT_EQ(ReadText(dir.Path("src.txt")),
            "  MakePresetFromNamedParams(\"name\", 3,\n    kB, true,\n    kI, 7,\n    kD, 0.250000);\n");

  fx.EnsureDefaultPreset();
  fx.DumpPresetBlob(dir.Path("blob.txt").c_str());
  // Three doubles, 24 bytes.
  const std::string blob = Base64Encode(fx.GetPreset(0)->mChunk.GetBytesPtr(), 24);
  EXPECT_EQ(ReadText(dir.Path("blob.txt")), "MakePresetFromBlob(\"name\", \"" + blob + "\", 24);\n");

  fx.DumpBankBlob(dir.Path("bank.txt").c_str());
  const std::string line = "MakePresetFromBlob(\"Empty\", \"" + blob + "\", 24);\n";
  // Both presets are default "Empty" ones with the same state, so the bank dump repeats one line.
  EXPECT_EQ(ReadText(dir.Path("bank.txt")), line + line);

  // Chunks of any size: 400 parameters give a state of 3200 bytes.
  TestEffect big(400, "2-2", 1);
  big.EnsureDefaultPreset();
  big.DumpPresetBlob(dir.Path("big.txt").c_str());
  const std::string bigBlob = Base64Encode(big.GetPreset(0)->mChunk.GetBytesPtr(), 3200);
  EXPECT_EQ(ReadText(dir.Path("big.txt")), "MakePresetFromBlob(\"name\", \"" + bigBlob + "\", 3200);\n");

  fx.DumpPresetBlob(dir.Path("no/such/dir/x.txt").c_str());  // cannot be created: nothing happens
  TestEffect none(1, "2-2", 0);
  // With no parameters the file is never created.
  none.DumpPresetBlob(dir.Path("none.txt").c_str());
  EXPECT_FALSE(std::ifstream(dir.Path("none.txt")).good());
}

TEST(Bank, PresetMarkedFreeByABankIsRefilledWhole)
{
  Fx fx;
  fx.RestorePreset(1);  // the current preset is restored after a bank load
  ByteChunk bank;
  fx.SerializePresets(&bank);
  // Entry 0 says "no state": its 336 bytes are gone from the bank, the flag is 0.
  ByteChunk edited;
  // Copies the first entry's length and name, 4 + 8 bytes.
  edited.PutBytes(bank.GetBytesPtr(), 4 + 8);
  edited.PutBytes("\x00", 1);
  // Appends everything after the first entry's state.
  edited.PutBytes(bank.GetBytesPtr() + 4 + 8 + 1 + 336, bank.Size() - (4 + 8 + 1 + 336));
  // The whole edited bank is consumed and preset 0 is left uninitialised.
  EXPECT_EQ(fx.UnserializePresets(&edited, 0), edited.Size());
  EXPECT_FALSE(fx.GetPreset(0)->mInitialized);
  fx.MakeDefaultPreset("Fresh", 1);
  EXPECT_STREQ(fx.GetPresetName(0), "Fresh");
  // The refill gives the preset a whole 336-byte state.
  EXPECT_EQ(fx.GetPreset(0)->mChunk.Size(), 336);
}
