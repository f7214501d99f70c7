/*
 * Provides the shared fixture for the X11 editor tests: SetUp starts and exports a private Xvfb
 * server and opens the test's own display connection on it, skipping the test when Xvfb is absent.
 * Effects are loaded and started, and their editors are opened with effEditOpen, then polled until
 * the editor's window shows. The effect's state is read back as text answers to effGetMidiKeyName.
 * Expected control pictures are composed from PNG files and compared pixel by pixel with
 * screenshots.
 */
#include "tests/x11/X11Fixture.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "framework/raster/RAS_Blit.h"
#include "framework/raster/RAS_Draw.h"
#include "framework/raster/RAS_PNG.h"

namespace x11test
{

void X11Test::SetUp()
{
  if (!XvfbServer::Available())
    GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs it): the X11 editor cannot be tested here";
  ASSERT_TRUE(mServer.Start()) << mServer.Error();
  mServer.Export();
  ASSERT_TRUE(mDisplay.Open(mServer.Display().c_str())) << "no XTest on " << mServer.Display();
}

std::unique_ptr<qvtest::VstTestHost> X11Test::LoadEffect()
{
  auto host = std::make_unique<qvtest::VstTestHost>();
  if (!host->Load(QV_X11_TEST_EFFECT_PATH))
  {
    ADD_FAILURE() << host->LastError();
    return nullptr;
  }
  host->Start();
  return host;
}

Window X11Test::OpenEditor(qvtest::VstTestHost* pHost, Window parent)
{
  // Any answer other than 1 means the effect refused the parent, so 0 comes back without waiting.
  if (pHost->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)) != 1) return 0;
  Window editor = 0;
  const bool shown = WaitFor(
      [&]
      {
        const std::vector<Window> children = mDisplay.Children(parent);
        // With no child, more than one, or one not yet viewable, polling goes on.
        if (children.size() != 1 || !mDisplay.Viewable(children[0])) return false;
        editor = children[0];
        return Editor(pHost).mPresentations > 0;
      });
  return shown ? editor : 0;
}

std::string X11Test::Diag(qvtest::VstTestHost* pHost, int key)
{
  // k is zero-initialised, so a key the effect does not answer gives an empty string.
  MidiKeyName k{};
  k.thisKeyNumber = key;
  pHost->Dispatch(effGetMidiKeyName, 0, 0, &k);
  return k.keyName;
}

int X11Test::DiagInt(qvtest::VstTestHost* pHost, int key)
{
  // An empty or non-numeric answer gives 0.
  return std::atoi(Diag(pHost, key).c_str());
}

EditorState X11Test::Editor(qvtest::VstTestHost* pHost)
{
  EditorState s;
  int shm = 0, open = 0;
  // Fields missing from the answer keep their defaults of 0 and false.
  std::sscanf(Diag(pHost, x11effect::kDiagEditor).c_str(), "%d %d %d %d", &s.mTicks, &s.mPresentations, &shm, &open);
  s.mShm = shm != 0;
  s.mOpen = open != 0;
  return s;
}

bool X11Test::WaitTicks(qvtest::VstTestHost* pHost, int ticks)
{
  const int start = Editor(pHost).mTicks;
  // The start count is read once, so with 10 ticks so far and ticks 2 this waits for 12.
  return WaitFor([&] { return Editor(pHost).mTicks >= start + ticks; });
}

bool ComposeControl(const char* bitmapFile, int frames, int frame, int x, int y, ExpectedControl* pOut)
{
  return ComposeControl(QV_X11_TEST_DATA_DIR, "background.png", bitmapFile, frames, frame, x, y, pOut);
}

bool ComposeControl(const std::string& dir, const char* backgroundFile, const char* bitmapFile, int frames, int frame,
                    int x, int y, ExpectedControl* pOut)
{
  std::unique_ptr<RAS_IBitmap> bg(RAS_LoadPNG((dir + "/" + backgroundFile).c_str(), nullptr));
  std::unique_ptr<RAS_IBitmap> bmp(RAS_LoadPNG((dir + "/" + bitmapFile).c_str(), nullptr));
  if (!bg || !bmp || frames < 1) return false;
  // Frames are stacked vertically and numbered from 1: a 40x80 bitmap with 2 frames gives 40x40
  // frames, and frame 2 starts at row 40.
  const int w = bmp->getWidth(), h = bmp->getHeight() / frames;
  RAS_MemBitmap out(w, h);
  // As the editor draws them: the background copied, the control's frame
  // over it with its alpha.
  RAS_Blit(&out, bg.get(), 0, 0, x, y, w, h, 1.0f, RAS_BLIT_COPY);
  RAS_Blit(&out, bmp.get(), 0, 0, 0, h * (frame - 1), w, h, 1.0f, RAS_BLIT_COPY | RAS_BLIT_USE_SOURCE_ALPHA);
  pOut->mW = w;
  pOut->mH = h;
  pOut->mPixels.resize((size_t)w * (size_t)h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
    {
      const RAS_Pixel p = RAS_GetPixel(&out, i, j);
      // Alpha is dropped and the channels are packed as 0x00RRGGBB.
      pOut->mPixels[(size_t)j * w + i] =
          (uint32_t)RAS_PixelR(p) << 16 | (uint32_t)RAS_PixelG(p) << 8 | (uint32_t)RAS_PixelB(p);
    }
  return true;
}

int Mismatches(const Screenshot& shot, int x, int y, const ExpectedControl& expected)
{
  int n = 0;
  for (int j = 0; j < expected.mH; ++j)
    for (int i = 0; i < expected.mW; ++i)
    {
      const int sx = x + i, sy = y + j;
      // Pixels past the screenshot's right or bottom edge count as mismatches.
      if (sx >= shot.mW || sy >= shot.mH || shot.At(sx, sy) != expected.mPixels[(size_t)j * expected.mW + i]) ++n;
    }
  return n;
}

}  // namespace x11test
