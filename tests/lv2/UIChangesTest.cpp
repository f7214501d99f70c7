// What the binding keeps for the UI between two idle calls, on an instance of
// the module's code with the headless editor: nothing without a UI; per
// parameter a grab, the value it holds then and a release, in that order, with
// a gesture that starts again before the host heard of its end kept as one; a
// program loaded in the plug-in tells the host every port; one UI at a time.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Quorvel/QuorvelParams.h"
#include "framework/ByteChunk.h"
#include "framework/lv2/IEffectLV2.h"
#include "tests/lv2/Lv2Support.h"

namespace
{

std::unique_ptr<IEffectLV2> MakeInstance()
{
  IInstanceInfo info;
  info.mPluginURI = qvtest::kQuorvelURI;
  std::unique_ptr<IEffectLV2> plug(CreatePluginInstance(info));
  if (plug)
  {
    plug->EnsureDefaultPreset();
    plug->Open();
  }
  return plug;
}

std::vector<LV2UIChange> Take(IEffectLV2* plug)
{
  std::vector<LV2UIChange> out;
  plug->TakeUIChanges(&out);
  return out;
}

TEST(LV2UIChanges, NothingIsKeptWithoutAUI)
{
  std::unique_ptr<IEffectLV2> plug = MakeInstance();
  ASSERT_NE(plug, nullptr);
  ASSERT_NE(plug->GetGUI(), nullptr);
  plug->BeginInformHostOfParamChange(kDryWet);
  plug->SetParameterFromGUI(kDryWet, 0.5);
  plug->EndInformHostOfParamChange(kDryWet);
  EXPECT_TRUE(Take(plug.get()).empty());
  // Nor is anything from before a UI attached handed to it.
  std::shared_ptr<LV2UILink> link = plug->AttachUI();
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->mPlug, plug.get());
  EXPECT_TRUE(Take(plug.get()).empty());
  plug->DetachUI();
}

TEST(LV2UIChanges, GrabValueReleasePerParameterInOrder)
{
  std::unique_ptr<IEffectLV2> plug = MakeInstance();
  ASSERT_NE(plug, nullptr);
  ASSERT_NE(plug->AttachUI(), nullptr);

  // Two parameters at once; the host hears of each in parameter order, and of
  // the value each holds when the UI idles.
  plug->BeginInformHostOfParamChange(kDryWet);
  plug->SetParameterFromGUI(kDryWet, 0.25);
  plug->SetParameterFromGUI(kStep2, 1.0);
  plug->SetParameterFromGUI(kDryWet, 0.5);
  plug->EndInformHostOfParamChange(kDryWet);
  std::vector<LV2UIChange> changes = Take(plug.get());
  ASSERT_EQ(changes.size(), 4u);
  EXPECT_EQ(changes[0].mKind, LV2UIChange::kValue);
  EXPECT_EQ(changes[0].mPort, static_cast<uint32_t>(kStep2));
  EXPECT_EQ(changes[0].mValue, 1.0f);
  EXPECT_EQ(changes[1].mKind, LV2UIChange::kGrab);
  EXPECT_EQ(changes[2].mKind, LV2UIChange::kValue);
  EXPECT_EQ(changes[2].mValue, static_cast<float>(plug->GetParam(kDryWet)->Value()));
  EXPECT_EQ(changes[3].mKind, LV2UIChange::kRelease);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(changes[i].mPort, static_cast<uint32_t>(kDryWet));
  EXPECT_TRUE(Take(plug.get()).empty());

  // A release and a new grab between two idle calls: one gesture that goes on,
  // its release told when it really ends.
  plug->BeginInformHostOfParamChange(kFilterCutoff);
  plug->SetParameterFromGUI(kFilterCutoff, 0.3);
  plug->EndInformHostOfParamChange(kFilterCutoff);
  plug->BeginInformHostOfParamChange(kFilterCutoff);
  plug->SetParameterFromGUI(kFilterCutoff, 0.4);
  changes = Take(plug.get());
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].mKind, LV2UIChange::kGrab);
  EXPECT_EQ(changes[1].mKind, LV2UIChange::kValue);
  EXPECT_EQ(changes[1].mValue, static_cast<float>(plug->GetParam(kFilterCutoff)->Value()));
  plug->EndInformHostOfParamChange(kFilterCutoff);
  changes = Take(plug.get());
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].mKind, LV2UIChange::kRelease);

  // Indices outside the parameters (the step lights carry such) are no port.
  plug->BeginInformHostOfParamChange(kNumParams);
  plug->InformHostOfParamChange(-1, 0.5);
  EXPECT_TRUE(Take(plug.get()).empty());
  plug->DetachUI();
}

TEST(LV2UIChanges, AProgramLoadedInThePluginTellsTheHostEveryPort)
{
  std::unique_ptr<IEffectLV2> plug = MakeInstance();
  ASSERT_NE(plug, nullptr);
  // A program file of the third factory program, loaded while a UI is open.
  ASSERT_TRUE(plug->RestorePreset(2));
  ByteChunk fxp;
  plug->MakeFXP(&fxp);
  ASSERT_TRUE(plug->RestorePreset(0));
  ASSERT_NE(plug->AttachUI(), nullptr);
  ASSERT_TRUE(plug->LoadFXP(fxp));
  const std::vector<LV2UIChange> changes = Take(plug.get());
  ASSERT_EQ(changes.size(), static_cast<size_t>(plug->NParams()));
  for (int i = 0; i < plug->NParams(); ++i)
  {
    EXPECT_EQ(changes[i].mKind, LV2UIChange::kValue);
    EXPECT_EQ(changes[i].mPort, static_cast<uint32_t>(i));
    EXPECT_EQ(changes[i].mValue, static_cast<float>(plug->GetParam(i)->Value()));
  }
  plug->DetachUI();
}

TEST(LV2UIChanges, OneUIAtATime)
{
  std::unique_ptr<IEffectLV2> plug = MakeInstance();
  ASSERT_NE(plug, nullptr);
  std::shared_ptr<LV2UILink> first = plug->AttachUI();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(plug->AttachUI(), nullptr);
  plug->DetachUI();
  // The first UI keeps its link (and finds the instance) until it lets go.
  EXPECT_EQ(first->mPlug, plug.get());
  std::shared_ptr<LV2UILink> second = plug->AttachUI();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  plug->DetachUI();
}

}  // namespace
