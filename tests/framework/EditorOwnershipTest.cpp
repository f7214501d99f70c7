// The base owns its editor and drives it only through the editor's virtual
// operations: a headless editor that records what reaches it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestEffect.h"
#include "framework/graphics/platform/IGraphicsHeadless.h"

namespace
{

struct Push
{
  int idx;
  double value;
  bool normalized;
  bool operator==(const Push& o) const { return idx == o.idx && value == o.value && normalized == o.normalized; }
};

// What happened to the stand-in editors, outliving them.
struct EditorLog
{
  std::vector<std::string> events;
  std::vector<Push> pushes;
};

class StandInEditor : public IGraphicsHeadless
{
public:
  StandInEditor(IEffectBase* plug, EditorLog* log, const char* name)
      : IGraphicsHeadless(plug, 664, 472), mLog(log), mName(name)
  {
  }
  ~StandInEditor() override { mLog->events.push_back(mName + " deleted"); }
  void SetParameterFromPlug(int idx, double value, bool normalized) override
  {
    mLog->pushes.push_back(Push{idx, value, normalized});
    IGraphicsHeadless::SetParameterFromPlug(idx, value, normalized);
  }
  void PrepDraw() override
  {
    mLog->events.push_back(mName + " prepared, " + std::to_string(mLog->pushes.size()));
    IGraphicsHeadless::PrepDraw();
  }

private:
  EditorLog* mLog;
  std::string mName;
};

}  // namespace

TEST(EditorOwnership, AttachingPushesEveryValueThenPreparesDrawing)
{
  EditorLog log;
  TestEffect fx(4);
  fx.DefineParams();
  auto* editor = new StandInEditor(&fx, &log, "A");
  fx.AttachGraphics(editor);
  EXPECT_EQ(fx.GetGUI(), editor);
  std::vector<Push> expected;
  for (int i = 0; i < 4; ++i) expected.push_back(Push{i, fx.GetParam(i)->GetNormalized(), true});
  EXPECT_EQ(log.pushes, expected);
  EXPECT_EQ(log.events, std::vector<std::string>{"A prepared, 4"});  // after every value

  // The real values, when the host loads a state.
  log.pushes.clear();
  fx.RedrawParamControls();
  ASSERT_EQ(log.pushes.size(), 4u);
  EXPECT_EQ(log.pushes[1], (Push{1, fx.GetParam(1)->Value(), false}));
}

TEST(EditorOwnership, AReplacedEditorAndTheLastOneAreDeleted)
{
  EditorLog log;
  {
    TestEffect fx(2);
    fx.DefineParams();
    fx.AttachGraphics(new StandInEditor(&fx, &log, "A"));
    fx.AttachGraphics(new StandInEditor(&fx, &log, "B"));
    EXPECT_EQ(log.events, (std::vector<std::string>{"A prepared, 2", "A deleted", "B prepared, 4"}));
    // Attaching the editor it already owns keeps it.
    fx.AttachGraphics(fx.GetGUI());
    EXPECT_EQ(log.events.back(), "B prepared, 6");
    fx.AttachGraphics(nullptr);
    EXPECT_NE(fx.GetGUI(), nullptr);
  }
  EXPECT_EQ(log.events.back(), "B deleted");
  EXPECT_EQ(log.events.size(), 5u);
}
