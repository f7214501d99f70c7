/*
 * Builds the pictures the editor tests compare against. Artwork PNGs are loaded by resource id
 * from the artwork directory, and ComposeExpected stacks them in control-list order: background,
 * step lights, then parameter controls, each at the frame its current value selects.
 * DifferingPixels counts colour mismatches, Presented fetches what the headless editor last
 * showed, and CompareWithGolden checks a picture against a golden file or rewrites that file.
 */
#include "tests/Quorvel/EditorImages.h"

#include <cstdio>
#include <cstdlib>

#include "framework/graphics/IControl.h"
#include "framework/graphics/platform/IGraphicsHeadless.h"
#include "framework/raster/RAS_Blit.h"
#include "framework/raster/RAS_Draw.h"
#include "framework/raster/RAS_PNG.h"
#include "tests/Quorvel/EditorExpectations.h"

namespace qvtest
{
namespace
{

std::unique_ptr<RAS_IBitmap> LoadArtwork(int id)
{
  const ExpectedBitmap* b = BitmapById(id);
  // An unknown id yields null, so Place draws nothing for it.
  if (!b) return nullptr;
  const std::string path = std::string(QV_ARTWORK_DIR) + "/" + b->file;
  return std::unique_ptr<RAS_IBitmap>(RAS_LoadPNG(path.c_str(), nullptr));
}

// The frame shown for a value, counted from 0.
int FrameOf(double value, int frames)
{
  // Single-frame strips always show frame 0. Otherwise the value is rounded to the nearest frame
  // and clamped: for 3 frames, 0.5 gives (2 * 0.5 + 0.5) = 1.5, which truncates to frame 1.
  if (frames < 2) return 0;
  int f = static_cast<int>((frames - 1) * value + 0.5);
  return f < 0 ? 0 : (f > frames - 1 ? frames - 1 : f);
}

void Place(RAS_IBitmap* pDest, int id, int x, int y, double value)
{
  // The strip is read from disk again for each control placed.
  std::unique_ptr<RAS_IBitmap> strip = LoadArtwork(id);
  if (!strip) return;
  const int frames = BitmapById(id)->frames;
  // Frames are stacked vertically, so one frame's height is the strip height divided by the frame
  // count.
  const int h = strip->getHeight() / frames;
  RAS_Blit(pDest, strip.get(), x, y, 0, FrameOf(value, frames) * h, strip->getWidth(), h, 1.0f,
           RAS_BLIT_COPY | RAS_BLIT_USE_SOURCE_ALPHA);
}

}  // namespace

std::unique_ptr<RAS_MemBitmap> ComposeExpected(IGraphicsHeadless* pEditor)
{
  auto out = std::make_unique<RAS_MemBitmap>(kEditorW, kEditorH);
  std::unique_ptr<RAS_IBitmap> background = LoadArtwork(kBackgroundId);
  // A missing background or a control count other than expected returns a blank bitmap, which then
  // fails to match the shown picture.
  if (!background || pEditor->NControls() != kControls) return out;
  RAS_Blit(out.get(), background.get(), 0, 0, nullptr, 1.0f, RAS_BLIT_COPY);
  for (int i = 0; i < kLights; ++i)
    Place(out.get(), kLightId, LightX(i), kLightY, pEditor->GetControl(kFirstLight + i)->GetValue());
  for (int p = 0; p < kParams; ++p)
  {
    const ExpectedControl& c = kExpectedControls[p];
    Place(out.get(), c.bitmapId, c.x, c.y, pEditor->GetControl(kFirstParamControl + p)->GetValue());
  }
  return out;
}

int DifferingPixels(RAS_IBitmap* a, RAS_IBitmap* b)
{
  if (a->getWidth() != b->getWidth() || a->getHeight() != b->getHeight())
    return a->getWidth() * a->getHeight() + b->getWidth() * b->getHeight();
  int differing = 0;
  for (int y = 0; y < a->getHeight(); ++y)
    for (int x = 0; x < a->getWidth(); ++x)
      if ((RAS_GetPixel(a, x, y) | 0xFF) != (RAS_GetPixel(b, x, y) | 0xFF)) ++differing;
  return differing;
}

std::unique_ptr<RAS_MemBitmap> Presented(IGraphicsHeadless* pEditor)
{
  auto out = std::make_unique<RAS_MemBitmap>();
  if (!pEditor || !pEditor->CopyPresented(out.get())) return nullptr;
  return out;
}

std::string CompareWithGolden(RAS_IBitmap* pPicture, const std::string& name, bool rewrite)
{
  if (!pPicture) return "no picture";
  const std::string golden = std::string(QV_QUORVEL_GOLDEN_DIR) + "/" + name;
  const char* regen = std::getenv("QV_REGENERATE_GOLDEN");
  // Rewriting needs rewrite to be true and the variable to be set, non-empty and not "0".
  if (rewrite && regen && *regen && std::string(regen) != "0")
  {
    if (!RAS_SavePNG(golden.c_str(), pPicture, false)) return "cannot write " + golden;
    std::printf("regenerated %s\n", golden.c_str());
    return "";
  }
  std::unique_ptr<RAS_IBitmap> expected(RAS_LoadPNG(golden.c_str(), nullptr));
  if (!expected) return "no golden image " + golden + " (QV_REGENERATE_GOLDEN=1 writes it)";
  const int differing = DifferingPixels(pPicture, expected.get());
  if (differing == 0) return "";
  const std::string actual = std::string(QV_QUORVEL_TEST_OUT_DIR) + "/actual_" + name;
  // The drawn picture is saved for inspection; a failure to save it is not reported.
  RAS_SavePNG(actual.c_str(), pPicture, false);
  return std::to_string(differing) + " pixels differ from " + golden + "; the picture drawn is " + actual;
}

}  // namespace qvtest
