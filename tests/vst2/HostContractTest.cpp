// The threading contract between host and instance, as builds with host checks
// enforce it: what a host must not do is reported (and ends the process, so the
// tests run it in a death test), and what hosts legitimately do is never flagged.
// The render loop's allocation trap belongs here too: it is the plug-in's side
// of the same contract.

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "tests/vst2/Vst2Fixture.h"

namespace vst2test
{
namespace
{

class Vst2Contract : public Vst2Test
{
protected:
  void SetUp() override
  {
#if !QV_HOST_CHECKS
    GTEST_SKIP() << "host checks are not built in (QV_HOST_CHECKS)";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Vst2Test::SetUp();
    host.Start(44100.0f, 64);
  }

  void Process()
  {
    qvtest::AudioBuffers<float> in(2, 64), out(2, 64);
    host.ProcessReplacing(in, out);
  }
};

TEST_F(Vst2Contract, AllocationInTheRenderLoopIsTrapped)
{
  Process();  // a block that allocates nothing passes
  host.SendMidi(0, 0xB0, 22, 0);
  EXPECT_DEATH(Process(), "plug-in contract broken: the render loop allocated memory");
}

TEST_F(Vst2Contract, AProcessCallInsideAProcessCallIsReported)
{
  // The host answers the render loop's time query by processing the instance again.
  host.OnHostCall(audioMasterGetTime, [this] { Process(); });
  EXPECT_DEATH(Process(), "host contract broken: a process call started while another one was running");
}

struct MainThreadRequest
{
  int32_t opcode;
  intptr_t value;
  float opt;
};

class Vst2ContractRequests : public Vst2Contract, public testing::WithParamInterface<MainThreadRequest>
{
};

TEST_P(Vst2ContractRequests, MainThreadRequestsFromInsideAProcessCallAreReported)
{
  const MainThreadRequest r = GetParam();
  host.OnHostCall(audioMasterGetTime, [this, r] { host.Dispatch(r.opcode, 0, r.value, nullptr, r.opt); });
  EXPECT_DEATH(Process(), "host contract broken: dispatcher request [0-9]+ came from inside a process call");
}

INSTANTIATE_TEST_SUITE_P(Requests, Vst2ContractRequests,
                         testing::Values(MainThreadRequest{effSetSampleRate, 0, 48000.0f},
                                         MainThreadRequest{effSetBlockSize, 128, 0.0f},
                                         MainThreadRequest{effMainsChanged, 0, 0.0f},
                                         MainThreadRequest{effOpen, 0, 0.0f}, MainThreadRequest{effEditClose, 0, 0.0f},
                                         MainThreadRequest{effClose, 0, 0.0f}));

TEST_F(Vst2Contract, CloseWhileAnotherEntryRunsIsReported)
{
  // The host answers the identification query of effOpen by closing the instance,
  // which effOpen is still inside.
  qvtest::VstTestHost fresh;
  ASSERT_TRUE(fresh.Load(QV_TEST_EFFECT_PATH)) << fresh.LastError();
  AEffect* effect = fresh.Effect();
  const AEffectDispatcherProc dispatcher = effect->dispatcher;
  fresh.OnHostCall(audioMasterGetProductString, [=] { dispatcher(effect, effClose, 0, 0, nullptr, 0.0f); });
  EXPECT_DEATH(fresh.Open(), "host contract broken: the instance was closed while another entry was running");
}

TEST_F(Vst2Contract, CallsOnAClosedInstanceAreReported)
{
  // The entries are taken from the record while it is alive: afterwards it is freed.
  AEffect* effect = host.Effect();
  const AEffectDispatcherProc dispatcher = effect->dispatcher;
  const AEffectProcessProc process = effect->processReplacing;
  const AEffectSetParameterProc setParameter = effect->setParameter;
  const AEffectGetParameterProc getParameter = effect->getParameter;
  host.Close();
  const char* kClosed = "host contract broken: a call reached an instance after the host closed it";
  EXPECT_DEATH(dispatcher(effect, effGetVstVersion, 0, 0, nullptr, 0.0f), kClosed);
  EXPECT_DEATH(dispatcher(effect, effClose, 0, 0, nullptr, 0.0f), kClosed);
  float in[4] = {}, out[4] = {};
  float* ins[2] = {in, in};
  float* outs[2] = {out, out};
  EXPECT_DEATH(process(effect, ins, outs, 4), kClosed);
  EXPECT_DEATH(setParameter(effect, 0, 0.5f), kClosed);
  EXPECT_DEATH(getParameter(effect, 0), kClosed);
}

}  // namespace

// What hosts do and may do, checked or not: nothing here is reported.
TEST_F(Vst2Test, HostThreadsMayIdleAutomateAndSendEventsWhileProcessing)
{
  host.Start(44100.0f, 64);
  // From inside the process call, on the audio thread: automation and an idle call.
  std::atomic<int> inside{0};
  host.OnHostCall(audioMasterGetTime,
                  [this, &inside]
                  {
                    host.SetParameter(inside % kNumParams, 0.25f);
                    host.Dispatch(effIdle);
                    ++inside;
                  });
  std::atomic<bool> done{false};
  std::thread audio(
      [this, &done]
      {
        qvtest::AudioBuffers<float> in(2, 64), out(2, 64);
        for (int i = 0; i < 200; ++i) host.ProcessReplacing(in, out);
        done = true;
      });
  // From the main thread at the same time: editor idle, idle, parameters, MIDI,
  // texts.
  char text[64];
  int mainIdles = 0;
  for (int i = 0; !done || i < 50; ++i, mainIdles += 2)
  {
    host.Dispatch(effEditIdle);
    host.Dispatch(effIdle);
    host.SetParameter(i % kNumParams, 0.75f);
    host.GetParameter(i % kNumParams);
    host.SendMidi(i % 64, 0x90, 60, 100);
    host.Dispatch(effGetParamDisplay, i % kNumParams, 0, text);
  }
  audio.join();
  EXPECT_GT(inside.load(), 0);
  // A host whose audio threads take turns (a worker pool) processes from a new
  // thread each block.
  for (int i = 0; i < 4; ++i)
  {
    std::thread worker(
        [this]
        {
          qvtest::AudioBuffers<double> in(2, 64), out(2, 64);
          host.ProcessDouble(in, out);
        });
    worker.join();
  }
  // Every idle call arrived, whichever thread made it.
  EXPECT_EQ(DiagInt(kDiagIdle), inside.load() + mainIdles);
}

}  // namespace vst2test
