/*
 * Tests the PNG loader and encoder and the resource and image-loader lookups around them. Every
 * fixture listed in FixturePattern.h is decoded from its checked-in file, from memory and from the
 * bundle resource table, and each pixel is compared with fixtures::expected(). Other tests cover
 * targets the caller passes in, malformed input made by cutting or patching a good file, encoding
 * round trips, resource name matching and the extension check of the registered loader. Input
 * comes from QV_RASTER_DATA_DIR and written files go to QV_RASTER_OUT_DIR.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/raster/RAS_PNG.h"
#include "tests/raster/FixturePattern.h"
#include "tests/raster/RasterTestUtil.h"

using namespace rastertest;

// Declared here without a definition; it returns the fixture table that NamedTableIsItsOwn
// compares with the bundle.
const RAS_ResourceTable* RasterFixtureTable();

namespace
{

std::string dataPath(const std::string& name)
{
  return std::string(QV_RASTER_DATA_DIR) + "/" + name;
}
std::string outPath(const std::string& name)
{
  return std::string(QV_RASTER_OUT_DIR) + "/" + name;
}

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector.
std::vector<unsigned char> readFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
  std::ofstream out(path, std::ios::binary);
  out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
}

// Its ASSERTs return only from this helper, so the first mismatch stops the pixel loop and reports
// the fixture name and position.
void expectFixture(RAS_IBitmap* bmp, const fixtures::Fixture& f)
{
  ASSERT_NE(bmp, nullptr) << f.name;
  ASSERT_EQ(bmp->getWidth(), fixtures::kWidth);
  ASSERT_EQ(bmp->getHeight(), fixtures::kHeight);
  for (int y = 0; y < fixtures::kHeight; ++y)
    for (int x = 0; x < fixtures::kWidth; ++x)
      ASSERT_EQ(at(*bmp, x, y), fixtures::expected(f, x, y)) << f.name << " at " << x << "," << y;
}

class PNGFixture : public ::testing::TestWithParam<fixtures::Fixture>
{
};

TEST_P(PNGFixture, FileDecodesToTheExpectedPixels)
{
  const fixtures::Fixture f = GetParam();
  std::unique_ptr<RAS_IBitmap> bmp(RAS_LoadPNG(dataPath(std::string(f.name) + ".png").c_str(), nullptr));
  expectFixture(bmp.get(), f);
  // A new bitmap is a memory bitmap with line alignment 4.
  EXPECT_EQ(bmp->getRowSpan(), 8);
  EXPECT_EQ(bmp->getDC(), nullptr);
}

TEST_P(PNGFixture, MemoryDecodesLikeTheFile)
{
  const fixtures::Fixture f = GetParam();
  const std::vector<unsigned char> bytes = readFile(dataPath(std::string(f.name) + ".png"));
  std::unique_ptr<RAS_IBitmap> bmp(RAS_LoadPNGFromMemory(bytes.data(), bytes.size(), nullptr));
  expectFixture(bmp.get(), f);
}

TEST_P(PNGFixture, BundleResourceIsFoundByBaseName)
{
  const fixtures::Fixture f = GetParam();
  // The directory and the extension, in any letter case, must be ignored, so this name finds the
  // resource named after the fixture alone.
  const std::string name = std::string("some/dir/") + f.name + ".PNG";
  std::unique_ptr<RAS_IBitmap> bmp(RAS_LoadPNGFromNamedResource(name.c_str(), nullptr));
  expectFixture(bmp.get(), f);
}

// Each test runs once per fixture and is named after it, so a failure names the file.
INSTANTIATE_TEST_SUITE_P(AllKinds, PNGFixture, ::testing::ValuesIn(fixtures::all()),
                         [](const ::testing::TestParamInfo<fixtures::Fixture>& i)
                         { return std::string(i.param.name); });

TEST(PNG, Grey1BitIsOpaqueBlackAndWhite)
{
  std::unique_ptr<RAS_IBitmap> bmp(RAS_LoadPNG(dataPath("grey1.png").c_str(), nullptr));
  ASSERT_NE(bmp, nullptr);
  int black = 0, white = 0;
  for (int y = 0; y < bmp->getHeight(); ++y)
    for (int x = 0; x < bmp->getWidth(); ++x)
    {
      const RAS_Pixel p = at(*bmp, x, y);
      black += p == argb(255, 0, 0, 0);
      white += p == argb(255, 255, 255, 255);
    }
  EXPECT_GT(black, 0);
  EXPECT_GT(white, 0);
  // Depth 1 expands to 0 or 1 * 255 / 1 = 255 only, so every one of the 7 * 5 = 35 pixels must be
  // black or white.
  EXPECT_EQ(black + white, fixtures::kWidth * fixtures::kHeight);
}

TEST(PNG, PaletteTransparencyGivesTheEntriesAlpha)
{
  std::unique_ptr<RAS_IBitmap> bmp(RAS_LoadPNG(dataPath("pal8_trns.png").c_str(), nullptr));
  ASSERT_NE(bmp, nullptr);
  // Pixel (x, 0) uses palette entry x; entries 0-9 carry alpha x * 28, the rest are opaque.
  EXPECT_EQ(RAS_PixelA(at(*bmp, 0, 0)), 0);
  // Entry 3 has alpha 3 * 28 = 84; (2, 1) uses entry 2 + 7 = 9 with 9 * 28 = 252; (3, 1) uses
  // entry 10, past the ten entries with alpha.
  EXPECT_EQ(RAS_PixelA(at(*bmp, 3, 0)), 84);
  EXPECT_EQ(RAS_PixelA(at(*bmp, 2, 1)), 252);  // entry 9
  EXPECT_EQ(RAS_PixelA(at(*bmp, 3, 1)), 255);  // entry 10
}

TEST(PNG, DecodesIntoTheBitmapGiven)
{
  RAS_SysBitmap sys(2, 2);
  RAS_IBitmap* got = RAS_LoadPNG(dataPath("rgba8.png").c_str(), &sys);
  // The 2 by 2 target is filled with the 7 by 5 picture and returned itself.
  EXPECT_EQ(got, &sys);
  expectFixture(&sys, fixtures::byName("rgba8"));
  // A bitmap that already holds a bigger picture keeps its memory.
  RAS_MemBitmap mem(64, 64, 4);
  RAS_Pixel* bits = mem.getBits();
  EXPECT_EQ(RAS_LoadPNG(dataPath("rgba8.png").c_str(), &mem), &mem);
  EXPECT_EQ(mem.getBits(), bits);
  EXPECT_EQ(mem.getWidth(), fixtures::kWidth);
}

TEST(PNG, InterlacedMatchesPlain)
{
  std::unique_ptr<RAS_IBitmap> a(RAS_LoadPNG(dataPath("rgba8.png").c_str(), nullptr));
  std::unique_ptr<RAS_IBitmap> b(RAS_LoadPNG(dataPath("rgba8_interlaced.png").c_str(), nullptr));
  ASSERT_TRUE(a && b);
  for (int y = 0; y < fixtures::kHeight; ++y)
    for (int x = 0; x < fixtures::kWidth; ++x) EXPECT_EQ(at(*a, x, y), at(*b, x, y));
}

// A PNG header with the given size and a valid checksum, nothing after it.
std::vector<unsigned char> headerOnly(unsigned w, unsigned h)
{
  // Signature, then the IHDR length 13 and type; bytes 16 to 23 hold width and height big-endian,
  // 24 to 28 depth, colour type and three zero fields, 29 to 32 the CRC.
  unsigned char png[33] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (int i = 0; i < 4; ++i)
  {
    png[16 + i] = (unsigned char)(w >> (24 - 8 * i));
    png[20 + i] = (unsigned char)(h >> (24 - 8 * i));
  }
  png[24] = 8;  // depth
  png[25] = 6;  // RGBA
  // The CRC covers the chunk type and data, 4 + 13 = 17 bytes from offset 12.
  const uLong crc = crc32(0, png + 12, 17);
  for (int i = 0; i < 4; ++i) png[29 + i] = (unsigned char)(crc >> (24 - 8 * i));
  return std::vector<unsigned char>(png, png + 33);
}

TEST(PNG, BadInputGivesNull)
{
  const std::vector<unsigned char> good = readFile(dataPath("rgba8.png"));
  ASSERT_GT(good.size(), 60u);
  std::vector<std::vector<unsigned char>> bad;
  bad.push_back({});
  bad.push_back({'h', 'e', 'l', 'l', 'o'});
  bad.push_back(std::vector<unsigned char>(good.begin(), good.begin() + 8));   // signature only
  bad.push_back(std::vector<unsigned char>(good.begin(), good.begin() + 40));  // inside the header chunks
  bad.push_back(std::vector<unsigned char>(good.begin(), good.end() - 30));    // inside the image data
  std::vector<unsigned char> crc = good;
  // Byte 20 is the top byte of IHDR's height; changing it leaves the CRC stored at 29 to 32 stale.
  crc[20] ^= 0x40;  // header checksum no longer matches
  bad.push_back(crc);
  bad.push_back(headerOnly(100000, 100000));  // beyond the dimension limit
  // 8000 by 8000 is 64 million pixels: each side within the limit, the total not.
  bad.push_back(headerOnly(8000, 8000));      // within it, but too many pixels
  bad.push_back(headerOnly(0, 5));
  bad.push_back(headerOnly(7, 5));  // plausible size, no image data

  // Each bad input is tried three ways: from memory without a target, from memory with one, and
  // from a file written to the output folder.
  for (size_t i = 0; i < bad.size(); ++i)
  {
    const std::vector<unsigned char>& b = bad[i];
    EXPECT_EQ(RAS_LoadPNGFromMemory(b.data(), b.size(), nullptr), nullptr) << "case " << i;
    RAS_MemBitmap target(3, 3);
    EXPECT_EQ(RAS_LoadPNGFromMemory(b.data(), b.size(), &target), nullptr) << "case " << i;
    const std::string path = outPath("bad_input.png");
    writeFile(path, b);
    EXPECT_EQ(RAS_LoadPNG(path.c_str(), nullptr), nullptr) << "case " << i;
  }
  EXPECT_EQ(RAS_LoadPNG(dataPath("no_such_file.png").c_str(), nullptr), nullptr);
  EXPECT_EQ(RAS_LoadPNG(nullptr, nullptr), nullptr);
  EXPECT_EQ(RAS_LoadPNGFromMemory(nullptr, 10, nullptr), nullptr);
  EXPECT_EQ(RAS_LoadPNG(QV_RASTER_DATA_DIR, nullptr), nullptr);  // a directory
}

TEST(PNG, EncodedBitmapsDecodeToTheSamePixels)
{
  RAS_MemBitmap src(13, 6, 1);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 13; ++x) at(src, x, y) = argb(x * 19, y * 40, x * y, 255 - x);
  std::vector<unsigned char> bytes;
  ASSERT_TRUE(RAS_EncodePNG(&src, &bytes));
  std::unique_ptr<RAS_IBitmap> back(RAS_LoadPNGFromMemory(bytes.data(), bytes.size(), nullptr));
  ASSERT_NE(back, nullptr);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 13; ++x) EXPECT_EQ(at(*back, x, y), at(src, x, y));

  // Without alpha every pixel comes back opaque, colours unchanged.
  const std::string path = outPath("encoded_rgb.png");
  ASSERT_TRUE(RAS_SavePNG(path.c_str(), &src, false));
  std::unique_ptr<RAS_IBitmap> rgb(RAS_LoadPNG(path.c_str(), nullptr));
  ASSERT_NE(rgb, nullptr);
  // Saved without alpha, the low byte comes back 255 and the colour bytes unchanged: mask alpha
  // off, then set it to 0xFF.
  EXPECT_EQ(at(*rgb, 4, 3), (at(src, 4, 3) & 0xFFFFFF00u) | 0xFF);
}

TEST(PNG, EncoderRefusesWhatItCannotWrite)
{
  RAS_MemBitmap empty;
  std::vector<unsigned char> bytes;
  // A default-constructed bitmap and a null bitmap both make encoding fail.
  EXPECT_FALSE(RAS_EncodePNG(&empty, &bytes));
  EXPECT_FALSE(RAS_EncodePNG(nullptr, &bytes));
  RAS_MemBitmap one(1, 1);
  EXPECT_FALSE(RAS_SavePNG("/nonexistent-dir/x.png", &one));
  const std::string path = outPath("empty_not_written.png");
  EXPECT_FALSE(RAS_SavePNG(path.c_str(), &empty));
  // A failed save of the empty bitmap must leave no file at the path.
  EXPECT_EQ(std::fopen(path.c_str(), "rb"), nullptr);  // the partial file is gone
}

TEST(Resources, TableLookUpIgnoresDirectoryAndExtension)
{
  static const unsigned char data[] = {1, 2, 3};
  const RAS_Resource entries[] = {{"knob", data, 3}, {"bg", data, 1}};
  const RAS_ResourceTable table = {"com.Havrik.vst.Quorvel", entries, 2};
  // Names match whole base names: "img/bg.png" finds "bg", while the prefix "kno" and the longer
  // "knobs" find nothing.
  EXPECT_EQ(RAS_FindResource(&table, "knob"), &entries[0]);
  EXPECT_EQ(RAS_FindResource(&table, "img/bg.png"), &entries[1]);
  EXPECT_EQ(RAS_FindResource(&table, "kno"), nullptr);
  EXPECT_EQ(RAS_FindResource(&table, "knobs"), nullptr);
  EXPECT_EQ(RAS_FindResource(nullptr, "knob"), nullptr);
  // Found, but not a PNG.
  EXPECT_EQ(RAS_LoadPNGFromNamedResource(&table, "knob", nullptr), nullptr);
}

TEST(Resources, BundleHoldsTheEmbeddedFiles)
{
  const RAS_ResourceTable* bundle = RAS_GetBundleResources();
  ASSERT_NE(bundle, nullptr);
  EXPECT_STREQ(bundle->bundleId, "com.Havrik.test.raster");
  // The bundle holds exactly one entry per fixture, and rgba8's bytes equal the file in the data
  // folder.
  EXPECT_EQ(bundle->count, (int)fixtures::all().size());
  const RAS_Resource* r = RAS_FindResource(bundle, "rgba8");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(std::vector<unsigned char>(r->data, r->data + r->size), readFile(dataPath("rgba8.png")));
  EXPECT_EQ(RAS_LoadPNGFromNamedResource("missing", nullptr), nullptr);
  const std::string longName(401, 'a');
  // A name of 401 characters and a null name must both be refused.
  EXPECT_EQ(RAS_LoadPNGFromNamedResource(longName.c_str(), nullptr), nullptr);
  EXPECT_EQ(RAS_LoadPNGFromNamedResource(nullptr, nullptr), nullptr);
}

TEST(Resources, NamedTableIsItsOwn)
{
  const RAS_ResourceTable* table = RasterFixtureTable();
  ASSERT_NE(table, nullptr);
  EXPECT_NE(table, RAS_GetBundleResources());
  EXPECT_STREQ(table->bundleId, "");
  ASSERT_EQ(table->count, (int)fixtures::all().size());
  // Entry names must rise strictly, so the table has no duplicates.
  for (int i = 1; i < table->count; ++i) EXPECT_LT(std::string(table->entries[i - 1].name), table->entries[i].name);
  std::unique_ptr<RAS_IBitmap> bmp(RAS_LoadPNGFromNamedResource(table, "pal2_trns", nullptr));
  expectFixture(bmp.get(), fixtures::byName("pal2_trns"));
}

TEST(ImageLoaders, PNGLoaderIsListedAndChecksTheExtension)
{
  ASSERT_GE(RAS_GetImageLoaderCount(), 1);
  const RAS_ImageLoader* png = RAS_GetImageLoader(0);
  ASSERT_NE(png, nullptr);
  EXPECT_STREQ(png->typeText, "PNG files (*.PNG)");
  // Index 0 is the PNG loader; indices outside 0 to count - 1 give null.
  EXPECT_EQ(RAS_GetImageLoader(-1), nullptr);
  EXPECT_EQ(RAS_GetImageLoader(RAS_GetImageLoaderCount()), nullptr);

  // The same PNG under other names: only ".png" in any case passes the check.
  const std::vector<unsigned char> bytes = readFile(dataPath("rgb8.png"));
  const char* names[] = {"copy.PNG", "copy.Png", "copy.png.txt", "copy"};
  const bool accepted[] = {true, true, false, false};
  for (int i = 0; i < 4; ++i)
  {
    const std::string path = outPath(names[i]);
    writeFile(path, bytes);
    // The second argument 1 asks for the extension check and 0 skips it: unchecked, every name
    // loads; checked, and through RAS_LoadImage, only names ending in ".png" in any letter case
    // do.
    std::unique_ptr<RAS_IBitmap> checked(png->load(path.c_str(), 1, nullptr));
    EXPECT_EQ(checked != nullptr, accepted[i]) << names[i];
    std::unique_ptr<RAS_IBitmap> unchecked(png->load(path.c_str(), 0, nullptr));
    EXPECT_NE(unchecked, nullptr) << names[i];
    std::unique_ptr<RAS_IBitmap> any(RAS_LoadImage(path.c_str(), nullptr));
    EXPECT_EQ(any != nullptr, accepted[i]) << names[i];
  }
  // Registering a loader already listed, or null, returns false.
  EXPECT_FALSE(RAS_RegisterImageLoader(png));  // already listed
  EXPECT_FALSE(RAS_RegisterImageLoader(nullptr));
}

}  // namespace
