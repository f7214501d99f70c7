// The editor as a host finds it in the built module: the editor flag, the
// editor's rectangle, and opening, idling and closing it around processing.
// (What the editor draws is tested in process, EditorLayoutTest.cpp.)

#include <gtest/gtest.h>

#include <string>

#include "framework/vst2/host/Vst2Host.h"
#include "tests/Quorvel/GateRig.h"

namespace
{

using qvhost::AudioBuffers;
using qvhost::Vst2Host;

// Loads the module into the host and runs the usual opening sequence.
void StartQuorvel(Vst2Host& host, float sampleRate, int blockSize)
{
  std::string error;
  ASSERT_TRUE(host.Load(qvtest::QuorvelPath(), &error)) << error;
  host.Start(sampleRate, blockSize);
}

// A module built with the X11 editor needs a host window to open in (these
// scenes play with one under Xvfb in tests/x11/QuorvelEditorTest.cpp); without
// one it answers effEditOpen with 0 and the rest goes on as before. The
// headless editor opens without a window.
#ifdef QV_QUORVEL_EDITOR_X11
constexpr intptr_t kOpenWithoutWindow = 0;
#else
constexpr intptr_t kOpenWithoutWindow = 1;
#endif

class ModuleEditor : public testing::Test
{
protected:
  void SetUp() override { StartQuorvel(mHost, 44100.0f, 512); }

  // One block of a playing transport at 120 BPM in 4/4 that starts at the
  // given quarter note.
  void PlayBlockAt(double quarters)
  {
    VstTimeInfo t = Vst2Host::MakeTime(120.0, 4, 4, quarters * 22050.0, quarters);
    t.flags |= kVstTransportPlaying;
    mHost.SetTime(t);
    AudioBuffers<float> in(2, 512), out(2, 512);
    mHost.ProcessReplacing(in, out);
  }

  Vst2Host mHost;
};

TEST_F(ModuleEditor, TheModuleCarriesAnEditorOfItsSize)
{
  EXPECT_EQ(mHost.Effect()->flags & effFlagsHasEditor, effFlagsHasEditor);
  ERect* rect = nullptr;
  ASSERT_EQ(mHost.Dispatch(effEditGetRect, 0, 0, &rect), 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->top, 0);
  EXPECT_EQ(rect->left, 0);
  EXPECT_EQ(rect->bottom, 472);
  EXPECT_EQ(rect->right, 664);
  EXPECT_EQ(mHost.Dispatch(effEditGetRect, 0, 0, nullptr), 0) << "no place to answer in";
}

TEST_F(ModuleEditor, OpensIdlesAndClosesAroundProcessing)
{
  ASSERT_EQ(mHost.Dispatch(effEditOpen), kOpenWithoutWindow);
  for (int step = 0; step < 16; ++step)
  {
    PlayBlockAt(0.25 * step);
    EXPECT_EQ(mHost.Dispatch(effEditIdle), 0);
  }
  EXPECT_EQ(mHost.Dispatch(effEditClose), 1);
  // Idle calls with the window closed, and a second opening.
  PlayBlockAt(0.0);
  mHost.Dispatch(effEditIdle);
  mHost.Dispatch(effIdle);
  ASSERT_EQ(mHost.Dispatch(effEditOpen), kOpenWithoutWindow);
  EXPECT_EQ(mHost.Dispatch(effEditClose), 1);
}

TEST_F(ModuleEditor, TwoInstancesShareTheModuleAndCloseInAnyOrder)
{
  Vst2Host second;
  StartQuorvel(second, 48000.0f, 256);
  if (HasFatalFailure()) return;
  ASSERT_EQ(mHost.Dispatch(effEditOpen), kOpenWithoutWindow);
  ASSERT_EQ(second.Dispatch(effEditOpen), kOpenWithoutWindow);
  PlayBlockAt(1.25);
  mHost.Dispatch(effEditIdle);
  second.Dispatch(effEditIdle);
  mHost.Close();  // with its editor open
  EXPECT_EQ(second.Dispatch(effEditClose), 1);
}

}  // namespace
