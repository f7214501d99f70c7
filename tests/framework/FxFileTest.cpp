/*
 * Checks the program and bank files the effect writes and reads. It covers the byte layout of the
 * parameter form and the chunk form, round trips into a second instance, and the refusal of
 * damaged or foreign files without changing anything. The helpers read and write big-endian 32-bit
 * fields and single bytes at fixed offsets, so each test saves a good file, patches it and loads
 * it again. Every file goes into a TempDir. The effect has 42 parameters and 30 presets, 27 of
 * them factory presets.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "TempDir.h"
#include "TestEffect.h"

namespace
{

// Test effect with 42 parameters, 30 presets and, when asked, chunk-based state. The constructor
// defines parameters and presets so every instance starts alike.
struct Fx : TestEffect
{
  explicit Fx(bool doesChunks = false) : TestEffect(42, "1-1 2-2", 30, doesChunks)
  {
    DefineParams();
    // Only 27 are made here; EnsureDefaultPreset fills the rest, which the preset tests show end
    // up named "Empty".
    MakeFactoryPresets(27);
    EnsureDefaultPreset();
  }
};

// Reads four bytes at pos as a big-endian unsigned value, most significant byte first. Each char
// is cast to unsigned char first so bytes above 0x7F do not sign-extend into the upper bits. pos +
// 3 must lie inside the string.
uint32_t BE32(const std::string& bytes, size_t pos)
{
  return (static_cast<uint32_t>(static_cast<unsigned char>(bytes[pos])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(bytes[pos + 1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(bytes[pos + 2])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[pos + 3]));
}

// Reinterprets a big-endian 32-bit field as an IEEE float by copying its bits, the form in which
// the files store normalised parameter values.
float BEFloat(const std::string& bytes, size_t pos)
{
  const uint32_t u = BE32(bytes, pos);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

// Overwrites four bytes at pos with v in big-endian order. The string keeps its length, so pos + 4
// must not pass the end.
void SetBE32(std::string* bytes, size_t pos, uint32_t v)
{
  const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                     static_cast<char>(v)};
  bytes->replace(pos, 4, b, 4);
}

// Returns a copy with one byte changed; a position past the end leaves the copy as it was, so
// damage cases never grow a file.
std::string Poke(std::string s, size_t pos, char c)
{
  if (pos < s.size()) s[pos] = c;
  return s;
}

}  // namespace

TEST(FxpFile, ParameterFormLayout)
{
  TempDir dir;
  Fx fx;
  fx.RestorePreset(3);
  fx.GetParam(0)->Set(0.64);  // an edit not stored into the preset is in the program
  const std::string path = dir.Path("p.fxp");
  ASSERT_TRUE(fx.SaveProgramAsFXP(&path));
  const std::string f = ReadFileBytes(path);
  // 56 header bytes plus 42 values of 4 bytes each: 56 + 168 = 224.
  ASSERT_EQ(f.size(), 224u);
  EXPECT_EQ(f.substr(0, 4), "CcnK");
  // In the parameter form the byte-size field after the magic is written as zero.
  EXPECT_EQ(BE32(f, 4), 0u);
  EXPECT_EQ(f.substr(8, 4), "FxCk");
  // Format version 1 followed by the unique id and the plug-in version, the same fields the bank
  // test checks one by one.
  EXPECT_EQ(f.substr(12, 12), std::string("\x00\x00\x00\x01Rizi\x00\x00\x27\x11", 12));
  EXPECT_EQ(BE32(f, 24), 42u);
  // The name field is 28 bytes, zero-padded after the name.
  EXPECT_EQ(f.substr(28, 28), std::string("Preset 4") + std::string(20, '\0'));
  // Each value is the normalised current value, so the unsaved edit of parameter 0 is written too.
  for (int i = 0; i < 42; ++i)
    EXPECT_EQ(BEFloat(f, 56 + 4 * static_cast<size_t>(i)), static_cast<float>(fx.GetParam(i)->GetNormalized())) << i;
  EXPECT_EQ(BEFloat(f, 56), static_cast<float>(0.8));  // sqrt(0.64) with shape 2
}

TEST(FxpFile, LongProgramNameIsCutTo27Characters)
{
  TempDir dir;
  Fx fx;
  fx.ModifyCurrentPreset("A program name much longer than the field");
  const std::string path = dir.Path("long.fxp");
  ASSERT_TRUE(fx.SaveProgramAsFXP(&path));
  const std::string f = ReadFileBytes(path);
  // 27 characters are kept and the 28th byte is the terminator.
  EXPECT_EQ(f.substr(28, 28), std::string("A program name much longer ") + '\0');
}

TEST(FxpFile, RoundTripThroughAnotherInstance)
{
  TempDir dir;
  Fx fx;
  fx.RestorePreset(8);
  const std::string path = dir.Path("p.fxp");
  ASSERT_TRUE(fx.SaveProgramAsFXP(&path));

  Fx other;
  other.RestorePreset(2);
  ASSERT_TRUE(other.LoadProgramFromFXP(&path));
  // Loading a program writes into the current slot rather than switching presets, so slot 2 takes
  // the name stored in the file.
  EXPECT_EQ(other.GetCurrentPresetIdx(), 2);
  EXPECT_STREQ(other.GetPresetName(2), "Preset 9");
  // Exactly one program-change notice goes out for a successful load.
  EXPECT_EQ(other.mProgramChanges, 1);
  for (int i = 0; i < 42; ++i)
  {
    // Normalised floats: stepped kinds come back exactly, doubles to float precision.
    if (i % 4 == 0)
      EXPECT_NEAR(other.GetParam(i)->Value(), fx.GetParam(i)->Value(), 1e-6) << i;
    else
      EXPECT_EQ(other.GetParam(i)->Value(), fx.GetParam(i)->Value()) << i;
  }
}

TEST(FxpFile, EmptyNameKeepsTheCurrentName)
{
  TempDir dir;
  Fx fx;
  fx.ModifyCurrentPreset("x");
  const std::string path = dir.Path("p.fxp");
  fx.SaveProgramAsFXP(&path);
  std::string f = ReadFileBytes(path);
  // Zeroes the whole 28-byte name field, offsets 28 to 55.
  std::memset(&f[28], 0, 28);
  WriteFileBytes(path, f);
  Fx other;
  ASSERT_TRUE(other.LoadProgramFromFXP(&path));
  EXPECT_STREQ(other.GetPresetName(0), "Preset 1");
}

TEST(FxpFile, ChunkFormRoundTrip)
{
  TempDir dir;
  Fx fx(true);
  fx.RestorePreset(6);
  const std::string path = dir.Path("c.fxp");
  ASSERT_TRUE(fx.SaveProgramAsFXP(&path));
  const std::string f = ReadFileBytes(path);
  // 60 header bytes, the last 4 being the chunk size at offset 56, plus a 344-byte chunk: an
  // 8-byte chunk header and 42 doubles.
  ASSERT_EQ(f.size(), 60u + 344u);
  EXPECT_EQ(f.substr(8, 4), "FPCh");
  // Unlike the parameter form, the chunk form fills the byte-size field with the whole file size,
  // 404.
  EXPECT_EQ(BE32(f, 4), 404u);
  EXPECT_EQ(BE32(f, 56), 344u);
  EXPECT_EQ(f.substr(60, 4), "tffp");

  Fx other(true);
  ASSERT_TRUE(other.LoadProgramFromFXP(&path));
  EXPECT_EQ(other.Values(), fx.Values());
  EXPECT_STREQ(other.GetPresetName(0), "Preset 7");

  // A program file in chunk form means nothing to a plug-in without chunks.
  Fx plain;
  EXPECT_FALSE(plain.LoadProgramFromFXP(&path));

  // The chunk runs to the end of the file: a size field that says less (zero
  // here) is not believed, only one that says more than the file holds.
  std::string understated = f;
  // The size field at offset 56 becomes 0 while 344 bytes still follow.
  SetBE32(&understated, 56, 0);
  WriteFileBytes(path, understated);
  Fx third(true);
  ASSERT_TRUE(third.LoadProgramFromFXP(&path));
  EXPECT_EQ(third.Values(), fx.Values());
}

TEST(FxpFile, DamagedFilesAreRejectedAndChangeNothing)
{
  TempDir dir;
  Fx source;
  source.RestorePreset(11);
  const std::string good = dir.Path("good.fxp");
  ASSERT_TRUE(source.SaveProgramAsFXP(&good));
  // The good parameter-form file is 224 bytes; the damage functions cut or patch copies of it.
  const std::string bytes = ReadFileBytes(good);

  Fx chunkSource(true);
  const std::string goodChunk = dir.Path("goodc.fxp");
  ASSERT_TRUE(chunkSource.SaveProgramAsFXP(&goodChunk));
  const std::string chunkBytes = ReadFileBytes(goodChunk);

  // One row per damage: a label for failure messages, whether the receiving effect uses chunks,
  // and a function that turns a good file into a bad one.
  const struct
  {
    const char* what;
    bool chunks;
    std::function<std::string(std::string)> damage;
  } cases[] = {
      {"empty file", false, [](std::string) { return std::string(); }},
      {"19 bytes", false, [](std::string s) { return s.substr(0, 19); }},
      {"cut in the header", false, [](std::string s) { return s.substr(0, 40); }},
      {"cut in the values", false, [](std::string s) { return s.substr(0, 223); }},
      {"wrong magic", false, [](std::string s) { return Poke(s, 0, 'X'); }},
      {"wrong format version", false,
       [](std::string s)
       {
         // Offset 12 holds the format version, which a program file must give as 1.
         SetBE32(&s, 12, 2);
         return s;
       }},
      {"foreign unique id", false, [](std::string s) { return Poke(s, 19, 'x'); }},
      {"unknown fx magic", false, [](std::string s) { return Poke(s, 8, 'Q'); }},
      {"chunk size past the end", true,
       [](std::string s)
       {
         // The chunk size at offset 56 now claims far more than the file holds.
         SetBE32(&s, 56, 100000);
         return s;
       }},
      {"negative chunk size", true,
       [](std::string s)
       {
         // Read as a signed 32-bit size this is negative.
         SetBE32(&s, 56, 0xFFFFFFF0u);
         return s;
       }},
      {"chunk cut in the state", true,
       [](std::string s)
       {
         // 60 + 200 = 260, so the size matches the file, but only 192 of the 336 state bytes
         // remain after the chunk header.
         SetBE32(&s, 56, 200);
         return s.substr(0, 260);
       }},
      {"chunk header only", true,
       [](std::string s)
       {
         // 6 bytes after the 60-byte header: not even the 8-byte chunk header is whole.
         SetBE32(&s, 56, 6);
         return s.substr(0, 66);
       }},
  };
  for (const auto& c : cases)
  {
    // A fresh effect per case, so each check sees only the outcome of its own failed load.
    Fx fx(c.chunks);
    fx.RestorePreset(1);
    fx.GetParam(0)->Set(0.123);  // an unsaved edit survives a failed load
    fx.mChanges.clear();
    const std::vector<double> before = fx.Values();
    const std::string path = dir.Path("bad.fxp");
    // Parameter-form cases damage the 224-byte program file, chunk cases the 404-byte chunk file.
    WriteFileBytes(path, c.damage(c.chunks ? chunkBytes : bytes));
    EXPECT_FALSE(fx.LoadProgramFromFXP(&path)) << c.what;
    // A failed load must leave every value, the unsaved edit included, as it was.
    EXPECT_EQ(fx.Values(), before) << c.what;
    EXPECT_STREQ(fx.GetPresetName(1), "Preset 2") << c.what;
    // No program-change notice may go out for a rejected file.
    EXPECT_EQ(fx.mProgramChanges, 0) << c.what;
  }

  Fx fx;
  // empty is a default-constructed, zero-length path.
  const std::string missing = dir.Path("missing.fxp"), empty;
  // A missing file, an empty path, a null pointer and a directory are all refused; the directory
  // is also tried as a bank.
  EXPECT_FALSE(fx.LoadProgramFromFXP(&missing));
  EXPECT_FALSE(fx.LoadProgramFromFXP(&empty));
  EXPECT_FALSE(fx.LoadProgramFromFXP(nullptr));
  const std::string directory = dir.Path(".");
  EXPECT_FALSE(fx.LoadProgramFromFXP(&directory));
  EXPECT_FALSE(fx.LoadBankFromFXB(&directory));
}

TEST(FxbFile, ParameterFormLayout)
{
  TempDir dir;
  Fx fx;
  fx.RestorePreset(2);
  fx.GetParam(0)->Set(0.01);  // not stored into the preset: not in the bank
  const std::string path = dir.Path("b.fxb");
  ASSERT_TRUE(fx.SaveBankAsFXB(&path));
  const std::string f = ReadFileBytes(path);
  // 156 bank header bytes plus 30 program records of 224 bytes: 156 + 6720 = 6876.
  ASSERT_EQ(f.size(), 6876u);
  EXPECT_EQ(f.substr(0, 4), "CcnK");
  EXPECT_EQ(f.substr(8, 4), "FxBk");
  // Bank format version 2, unlike the records' 1.
  EXPECT_EQ(BE32(f, 12), 2u);
  EXPECT_EQ(f.substr(16, 4), "Rizi");
  EXPECT_EQ(BE32(f, 20), 10001u);
  // Offsets 24 and 28 hold the number of programs and the current program index.
  EXPECT_EQ(BE32(f, 24), 30u);
  EXPECT_EQ(BE32(f, 28), 2u);
  // The rest of the 156-byte bank header is 124 zero bytes.
  EXPECT_EQ(f.substr(32, 124), std::string(124, '\0'));
  for (int k = 0; k < 30; ++k)
  {
    // Record k starts right after the header, and each is laid out like a whole program file.
    const size_t rec = 156 + 224 * static_cast<size_t>(k);
    EXPECT_EQ(f.substr(rec, 4), "CcnK");
    EXPECT_EQ(f.substr(rec + 8, 4), "FxCk");
    EXPECT_EQ(BE32(f, rec + 12), 1u);
    EXPECT_EQ(f.substr(rec + 16, 4), "Rizi");
    EXPECT_EQ(BE32(f, rec + 24), 42u);
    // The name field is zero-padded, so the stored name reads back as a C string.
    EXPECT_STREQ(f.c_str() + rec + 28, fx.GetPresetName(k));
  }
  // Preset 2's first value as stored, not the edit.
  const double stored = fx.PresetValue(2, 0);
  // Record 2 starts at 156 + 448, and its first value sits 56 bytes in.
  EXPECT_EQ(BEFloat(f, 156 + 2 * 224 + 56), static_cast<float>(fx.GetParam(0)->GetNormalized(stored)));
}

TEST(FxbFile, ShortStoredStateNormalisesZero)
{
  TempDir dir;
  // Three parameters and one preset, so the bank holds one record of 56 + 3 × 4 bytes.
  TestEffect fx(3, "2-2", 1);
  fx.GetParam(0)->InitDouble("a", 0.0, 0.0, 1.0, 0.01);
  fx.GetParam(1)->InitInt("b", 5, 2, 10);
  fx.GetParam(2)->InitDouble("c", 0.0, -1.0, 1.0, 0.01);
  ByteChunk shortState;
  const double v = 0.5;
  shortState.Put(&v);
  // The stored state holds one double for three parameters, so the other two are read as zero.
  fx.MakePresetFromChunk("short", &shortState);
  const std::string path = dir.Path("s.fxb");
  ASSERT_TRUE(fx.SaveBankAsFXB(&path));
  const std::string f = ReadFileBytes(path);
  ASSERT_EQ(f.size(), 156u + 56u + 12u);
  // 0.5 in 0..1 normalises to 0.5.
  EXPECT_EQ(BEFloat(f, 156 + 56), 0.5f);
  EXPECT_EQ(BEFloat(f, 156 + 60), 0.0f);  // 0.0 clamped to 2: normalised 0
  EXPECT_EQ(BEFloat(f, 156 + 64), 0.5f);  // 0.0 in -1..1
}

TEST(FxbFile, RoundTripThroughAnotherInstance)
{
  TempDir dir;
  Fx fx;
  fx.RestorePreset(9);
  fx.ModifyCurrentPreset("Nine");
  const std::string path = dir.Path("b.fxb");
  ASSERT_TRUE(fx.SaveBankAsFXB(&path));

  // A default TestEffect with the same parameters but no factory presets, so every name and value
  // must come from the bank.
  TestEffect other;
  other.DefineParams();
  ASSERT_TRUE(other.LoadBankFromFXB(&path));
  // The bank's current-program field selects preset 9 after loading.
  EXPECT_EQ(other.GetCurrentPresetIdx(), 9);
  EXPECT_EQ(other.mProgramChanges, 1);
  for (int k = 0; k < 30; ++k) EXPECT_STREQ(other.GetPresetName(k), fx.GetPresetName(k)) << k;
  // Parameters 1, 5, 9 and so on are stepped kinds and come back exactly through the float values.
  for (int i = 1; i < 42; i += 4) EXPECT_EQ(other.GetParam(i)->Value(), fx.GetParam(i)->Value()) << i;
}

TEST(FxbFile, ChunkFormRoundTrip)
{
  TempDir dir;
  Fx fx(true);
  fx.RestorePreset(4);
  const std::string path = dir.Path("c.fxb");
  ASSERT_TRUE(fx.SaveBankAsFXB(&path));
  const std::string f = ReadFileBytes(path);
  EXPECT_EQ(f.substr(8, 4), "FBCh");
  // In the chunk form the size field at offset 4 equals the file size.
  EXPECT_EQ(BE32(f, 4), f.size());
  // Offset 156 holds the bank chunk size and the chunk starts at 160, so size + 160 gives the file
  // size.
  EXPECT_EQ(BE32(f, 156) + 160, f.size());
  EXPECT_EQ(f.substr(160, 4), "tffp");

  Fx other(true);
  // The chunks are cleared first, so the equality below proves each came from the file.
  for (int k = 0; k < 30; ++k) other.GetPreset(k)->mChunk.Clear();
  ASSERT_TRUE(other.LoadBankFromFXB(&path));
  for (int k = 0; k < 30; ++k) EXPECT_TRUE(other.GetPreset(k)->mChunk.IsEqual(fx.GetPreset(k)->mChunk)) << k;

  // As for programs, a size field that says less than the bank holds is not believed.
  std::string understated = f;
  // A size of 8, far less than the bank chunk holds.
  SetBE32(&understated, 156, 8);
  WriteFileBytes(path, understated);
  Fx third(true);
  for (int k = 0; k < 30; ++k) third.GetPreset(k)->mChunk.Clear();
  ASSERT_TRUE(third.LoadBankFromFXB(&path));
  for (int k = 0; k < 30; ++k) EXPECT_TRUE(third.GetPreset(k)->mChunk.IsEqual(fx.GetPreset(k)->mChunk)) << k;
}

TEST(FxbFile, NoProgramsSelectsTheCurrentOne)
{
  TempDir dir;
  Fx fx;
  const std::string path = dir.Path("b.fxb");
  fx.SaveBankAsFXB(&path);
  std::string f = ReadFileBytes(path);
  // Zero programs and current index 7; the file is then cut to its 156-byte header.
  SetBE32(&f, 24, 0);
  SetBE32(&f, 28, 7);
  WriteFileBytes(path, f.substr(0, 156));
  Fx other;
  ASSERT_TRUE(other.LoadBankFromFXB(&path));
  // With no records, the current index comes from the header alone.
  EXPECT_EQ(other.GetCurrentPresetIdx(), 7);
}

TEST(FxbFile, BadRecordStopsTheLoadAfterTheGoodOnes)
{
  TempDir dir;
  Fx fx;
  // Presets 0 to 2 are renamed, so the names in the loading instance show how far a load got.
  for (int k = 0; k < 3; ++k)
  {
    fx.RestorePreset(k);
    fx.ModifyCurrentPreset(("Loaded " + std::to_string(k)).c_str());
  }
  const std::string path = dir.Path("b.fxb");
  fx.SaveBankAsFXB(&path);
  const std::string good = ReadFileBytes(path);

  const struct
  {
    const char* what;
    std::function<std::string(std::string)> damage;
  } cases[] = {
      {"third record with 41 parameters",
       [](std::string s)
       {
         // Parameter-count field of the third record, at 156 + 448 + 24; 41 does not match the
         // effect's 42.
         SetBE32(&s, 156 + 2 * 224 + 24, 41);
         return s;
       }},
      {"third record with a wrong magic", [](std::string s) { return Poke(s, 156 + 2 * 224 + 8, 'x'); }},
      {"third record's format version",
       [](std::string s)
       {
         // The third record's format version, which must be 1.
         SetBE32(&s, 156 + 2 * 224 + 12, 7);
         return s;
       }},
      {"cut inside the third record", [](std::string s) { return s.substr(0, 156 + 2 * 224 + 100); }},
      {"claims 2^31-1 programs",
       [](std::string s)
       {
         // The file holds two whole records, so the loader reads those, then fails on the third
         // instead of trusting the count.
         SetBE32(&s, 24, 0x7FFFFFFF);
         return s.substr(0, 156 + 2 * 224);
       }},
  };
  for (const auto& c : cases)
  {
    // Each case starts from factory names "Preset 1" onwards; the first two records overwrite
    // slots 0 and 1 before the third fails.
    TestEffect other;
    other.DefineParams();
    other.MakeFactoryPresets(30);
    WriteFileBytes(path, c.damage(good));
    EXPECT_FALSE(other.LoadBankFromFXB(&path)) << c.what;
    EXPECT_STREQ(other.GetPresetName(0), "Loaded 0") << c.what;
    EXPECT_STREQ(other.GetPresetName(1), "Loaded 1") << c.what;
    // The slot of the bad record keeps its factory name.
    EXPECT_STREQ(other.GetPresetName(2), "Preset 3") << c.what;
    // A load that stops part way sends no program-change notice, even though earlier records were
    // applied.
    EXPECT_EQ(other.mProgramChanges, 0) << c.what;
  }
}

TEST(FxbFile, DamagedHeadersAreRejected)
{
  TempDir dir;
  Fx fx;
  const std::string path = dir.Path("b.fxb");
  fx.SaveBankAsFXB(&path);
  const std::string good = ReadFileBytes(path);
  Fx chunky(true);
  // The chunk bank is saved to the same path; good already holds the parameter form.
  chunky.SaveBankAsFXB(&path);
  const std::string goodChunk = ReadFileBytes(path);

  const struct
  {
    const char* what;
    bool chunks;
    std::function<std::string(std::string)> damage;
  } cases[] = {
      {"19 bytes", false, [](std::string s) { return s.substr(0, 19); }},
      {"no program count", false, [](std::string s) { return s.substr(0, 26); }},
      {"wrong magic", false, [](std::string s) { return Poke(s, 1, 'x'); }},
      {"foreign unique id", false, [](std::string s) { return Poke(s, 16, 'r'); }},
      {"unknown fx magic", false, [](std::string s) { return Poke(s, 10, '?'); }},
      {"chunk form without chunks", false, [&](std::string) { return goodChunk; }},
      {"chunk size past the end", true,
       [](std::string s)
       {
         // 0x40000000 bytes of chunk claimed at offset 156.
         SetBE32(&s, 156, 0x40000000);
         return s;
       }},
      {"chunk cut", true, [](std::string s) { return s.substr(0, 158); }},
      {"bank chunk cut in an entry", true,
       [](std::string s)
       {
         // 160 + 400 = 560, so the size fits the file, but the bank chunk ends inside a preset
         // entry.
         SetBE32(&s, 156, 400);
         return s.substr(0, 560);
       }},
  };
  for (const auto& c : cases)
  {
    Fx other(c.chunks);
    // The "chunk form without chunks" case ignores its input and hands the chunk bank to a plug-in
    // without chunks.
    WriteFileBytes(path, c.damage(c.chunks ? goodChunk : good));
    EXPECT_FALSE(other.LoadBankFromFXB(&path)) << c.what;
    // As for programs, rejected banks send no program-change notice.
    EXPECT_EQ(other.mProgramChanges, 0) << c.what;
  }
}

TEST(FxFiles, SavingNeedsAPathThatCanBeCreated)
{
  TempDir dir;
  Fx fx;
  // noDir names a file inside directories that do not exist, so it cannot be opened for writing.
  const std::string empty, noDir = dir.Path("no/such/dir/x.fxp");
  EXPECT_FALSE(fx.SaveProgramAsFXP(&empty));
  EXPECT_FALSE(fx.SaveBankAsFXB(&empty));
  EXPECT_FALSE(fx.SaveProgramAsFXP(&noDir));
  // A null path is refused like an empty one.
  EXPECT_FALSE(fx.SaveBankAsFXB(nullptr));
}

TEST(FxpFile, ValuesOutsideZeroToOneAreClamped)
{
  TempDir dir;
  Fx fx;
  const std::string path = dir.Path("p.fxp");
  fx.SaveProgramAsFXP(&path);
  std::string f = ReadFileBytes(path);
  // Both are written as raw float bits into the value slots of parameters 1 and 4.
  const float huge = -2.0e14f, above = 5.0f;
  uint32_t u;
  std::memcpy(&u, &huge, 4);
  SetBE32(&f, 56 + 4 * 1, u);  // int 2..16
  std::memcpy(&u, &above, 4);
  SetBE32(&f, 56 + 4 * 4, u);  // double 0..1
  WriteFileBytes(path, f);
  Fx other;
  ASSERT_TRUE(other.LoadProgramFromFXP(&path));
  // The huge negative value clamps to normalised 0, which is the int range's minimum of 2.
  EXPECT_EQ(other.GetParam(1)->Value(), 2.0);
  // 5.0 clamps to normalised 1, the maximum.
  EXPECT_EQ(other.GetParam(4)->Value(), 1.0);
}
