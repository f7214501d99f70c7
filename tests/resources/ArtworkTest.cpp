/*
 * Checks the editor's PNG artwork two ways: each file in QV_ARTWORK_DIR must decode with a height
 * equal to its frame height times its frame count, and each compiled-in resource, looked up by the
 * full name the editor asks for, must decode to the same shape and the same pixel rows as its
 * file. kArtwork drives both checks, and BaseName turns an editor name into the name on disk. The
 * last tests pin how names match: spaces and inner dots are kept and lookup is exact.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "framework/raster/RAS_PNG.h"

// Declared only here, so their definitions must be linked in from another translation unit.
const RAS_ResourceTable* QuorvelArtworkTable();
const RAS_ResourceTable* DottedNameTable();

namespace
{

struct Artwork
{
  const char* name;  // as the editor asks for it, directory and all
  int frames;
  int frameW, frameH;
};

// The editor's eleven bitmaps with the frame sizes its control positions are
// laid out for (knobs 72 pixels apart, steps 32).
const Artwork kArtwork[] = {
    {"resources/img/QuorvelGUI10.png", 1, 664, 472},
    {"resources/img/knob_64_white1.png", 30, 64, 64},
    {"resources/img/big_button.png", 2, 64, 64},
    {"resources/img/XV VFader.png", 3, 34, 72},
    {"resources/img/S_Button-1.png", 2, 32, 20},
    {"resource/img/Prophet 5 Button mini .png", 2, 28, 30},
    {"resource/img/Green LED.png", 2, 22, 18},
    {"knob_64_white1 8 step.png", 8, 64, 64},
    {"resource/img/mixer_blue_9_steps.png", 9, 32, 42},
    {"resource/img/mixer_blue_15_steps.png", 15, 32, 42},
    {"resource/img/mixer_blue_cont_steps.png", 64, 32, 42},
};

// Keeps what follows the last slash, so "resource/img/Green LED.png" gives "Green LED.png"; a name
// with no slash comes back whole.
std::string BaseName(const char* path)
{
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// The fatal ASSERT only returns from this helper, so a null bitmap skips the size checks but the
// calling loop goes on to the next artwork.
void ExpectShape(RAS_IBitmap* bmp, const Artwork& a)
{
  ASSERT_NE(bmp, nullptr) << a.name;
  EXPECT_EQ(bmp->getWidth(), a.frameW) << a.name;
  // Frames are stacked vertically: the knob's 30 frames of 64 pixels make a 64 x 1920 bitmap.
  EXPECT_EQ(bmp->getHeight(), a.frameH * a.frames) << a.name;
  EXPECT_EQ(bmp->getHeight() % a.frames, 0) << a.name;
}

TEST(Artwork, EveryFileDecodesWithItsFramesStacked)
{
  for (const Artwork& a : kArtwork)
  {
    const std::string path = std::string(QV_ARTWORK_DIR) + "/" + BaseName(a.name);
    std::unique_ptr<RAS_IBitmap> bmp(RAS_LoadPNG(path.c_str(), nullptr));
    ExpectShape(bmp.get(), a);
  }
}

TEST(Artwork, CompiledInEachResolvesByTheNameTheEditorUses)
{
  const RAS_ResourceTable* table = QuorvelArtworkTable();
  ASSERT_NE(table, nullptr);
  EXPECT_STREQ(table->bundleId, "com.Havrik.vst.Quorvel");
  // The table must hold exactly as many entries as kArtwork, so no extra or missing resource goes
  // unnoticed.
  EXPECT_EQ(table->count, (int)(sizeof kArtwork / sizeof kArtwork[0]));
  for (const Artwork& a : kArtwork)
  {
    std::unique_ptr<RAS_IBitmap> embedded(RAS_LoadPNGFromNamedResource(table, a.name, nullptr));
    ExpectShape(embedded.get(), a);
    const std::string path = std::string(QV_ARTWORK_DIR) + "/" + BaseName(a.name);
    std::unique_ptr<RAS_IBitmap> file(RAS_LoadPNG(path.c_str(), nullptr));
    ASSERT_NE(file, nullptr);
    // Checked before the row loop so memcmp never reads past the shorter of two bitmaps.
    ASSERT_TRUE(embedded && embedded->getWidth() == file->getWidth() && embedded->getHeight() == file->getHeight());
    for (int y = 0; y < file->getHeight(); ++y)
      ASSERT_EQ(std::memcmp(RAS_RowPtr(embedded.get(), y), RAS_RowPtr(file.get(), y), file->getWidth() * 4), 0)
          << a.name << " row " << y;
  }
  // Names are taken as they stand: the space before ".png" belongs to the name.
  EXPECT_EQ(RAS_FindResource(table, "Prophet 5 Button mini.png"), nullptr);
  // A shortened name is not found even though "knob_64_white1 8 step.png" starts with it.
  EXPECT_EQ(RAS_FindResource(table, "knob_64_white1 8.png"), nullptr);
}

TEST(Artwork, BackgroundIsOpaque)
{
  // It is drawn with clobber: any transparency would show as garbage.
  std::unique_ptr<RAS_IBitmap> bg(RAS_LoadPNG((std::string(QV_ARTWORK_DIR) + "/QuorvelGUI10.png").c_str(), nullptr));
  ASSERT_NE(bg, nullptr);
  for (int y = 0; y < bg->getHeight(); ++y)
    for (int x = 0; x < bg->getWidth(); ++x) ASSERT_EQ(RAS_PixelA(RAS_RowPtr(bg.get(), y)[x]), 255) << x << "," << y;
}

TEST(Artwork, OnlyTheLastExtensionLeavesTheName)
{
  const RAS_ResourceTable* table = DottedNameTable();
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->count, 1);
  EXPECT_STREQ(table->entries[0].name, "Green LED.v2");
  // The directory and only the final ".png" are removed when matching, so the inner ".v2" stays
  // part of the name.
  std::unique_ptr<RAS_IBitmap> bmp(RAS_LoadPNGFromNamedResource(table, "resource/img/Green LED.v2.png", nullptr));
  ASSERT_NE(bmp, nullptr);
  EXPECT_EQ(bmp->getWidth(), 22);
  // Cutting at the first dot would give this name; it must not match.
  EXPECT_EQ(RAS_FindResource(table, "Green LED.png"), nullptr);
}

}  // namespace
