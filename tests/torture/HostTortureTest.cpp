// A host that does everything hosts are allowed to do, and much they are not,
// in random but reproducible order: dispatcher requests in any order (processing
// before resume, sample-rate changes while resumed), rates from 8 kHz to 384 kHz
// and absurd ones, blocks of 0 to 8192 frames (more than announced, negative
// counts), in-place and separate buffers, NaN, infinite, subnormal and huge
// input, program changes in and out of range, chunks set and read back, time
// info no musician would send, MIDI bursts, parameter values of any kind.
//
// After every sequence: output finite for finite input, never subnormal, every
// text within its bound, every parameter in 0..1 and the state's round trip
// exact. A failure names the seed and the sequence, and lists its operations.
//
// QV_TORTURE_SEQUENCES sets the number of sequences (default 300; thousands for a
// long run), QV_TORTURE_SEED the first seed (default 1). Under valgrind, which
// does not emulate the processor's flush-to-zero mode, QV_TORTURE_SUBNORMALS=1
// lets subnormal output pass (everything else is checked as ever).

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "framework/vst2/VSTEvents.h"
#include "tests/host/PluginInvariants.h"
#include "tests/host/VstTestHost.h"

using namespace qvtest;

namespace
{

constexpr int kMidiModeParam = 36;
constexpr int kMaxFrames = 8192;

const char* QuorvelPath()
{
  return QV_QUORVEL_PATH;
}

int EnvInt(const char* name, int fallback)
{
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  return std::atoi(v);
}

bool SubnormalsAllowed()
{
  static const bool allowed = EnvInt("QV_TORTURE_SUBNORMALS", 0) != 0;
  return allowed;
}

// The random choices of one sequence. The engine is fixed (mt19937_64) and no
// standard distribution is used, so a seed means the same sequence everywhere.
class Dice
{
public:
  explicit Dice(uint64_t seed) : mRng(seed) {}
  uint64_t Bits() { return mRng(); }
  int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Bits() % static_cast<uint64_t>(n)); }
  int Range(int lo, int hi) { return lo + Below(hi - lo + 1); }
  bool Chance(int percent) { return Below(100) < percent; }
  double Unit() { return static_cast<double>(Bits() >> 11) * (1.0 / 9007199254740992.0); }
  template <typename T, size_t N>
  T Pick(const T (&values)[N])
  {
    return values[Below(static_cast<int>(N))];
  }

  float WildFloat()
  {
    const float inf = std::numeric_limits<float>::infinity();
    const float table[] = {std::numeric_limits<float>::quiet_NaN(),
                           inf,
                           -inf,
                           1e-42f,
                           -0.0f,
                           3.4e38f,
                           -3.4e38f,
                           1e-8f,
                           2.0f,
                           -1.0f,
                           0.5f,
                           1.0f,
                           0.0f};
    if (Chance(50)) return Pick(table);
    if (Chance(50)) return static_cast<float>(Unit());
    uint32_t bits = static_cast<uint32_t>(Bits());
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
  }

private:
  std::mt19937_64 mRng;
};

enum class Input
{
  kMusic,
  kSilence,
  kSubnormal,
  kHuge,
  kNaN,
  kInfinite
};

bool IsFinite(Input k)
{
  return k != Input::kNaN && k != Input::kInfinite;
}

template <typename T>
void FillInput(AudioBuffers<T>& in, Input kind, int frames, Dice& dice)
{
  for (int c = 0; c < in.Channels(); ++c)
    for (int i = 0; i < frames; ++i)
    {
      T v = 0;
      switch (kind)
      {
        case Input::kMusic:
          v = static_cast<T>(0.7 * std::sin(0.031 * i + c) + 0.2 * (dice.Unit() - 0.5));
          break;
        case Input::kSilence:
          break;
        case Input::kSubnormal:
          v = static_cast<T>(i % 2 ? std::numeric_limits<T>::denorm_min() * 3 : -std::numeric_limits<T>::min() / 4);
          break;
        case Input::kHuge:
          v = static_cast<T>(i % 2 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max() / 3);
          break;
        case Input::kNaN:
          v = i % 5 ? static_cast<T>(0.3) : std::numeric_limits<T>::quiet_NaN();
          break;
        case Input::kInfinite:
          v = i % 7 ? static_cast<T>(-0.3) : std::numeric_limits<T>::infinity() * (i % 2 ? 1 : -1);
          break;
      }
      in[c][i] = v;
    }
}

// One host and its instance, driven by one sequence.
class Torture
{
public:
  explicit Torture(uint64_t seed) : mDice(seed) {}

  bool Load()
  {
    if (!mHost.Load(QuorvelPath())) return false;
    mHost.SetRecording(false);
    mHost.ReserveEvents(600);
    return true;
  }
  VstTestHost& Host() { return mHost; }
  const std::string& Log() const { return mLog; }
  const std::string& Error() const { return mError; }

  // One random operation; false once a check failed.
  bool Step()
  {
    switch (mDice.Below(21))
    {
      case 20:
        return DamagedChunk();
      case 0:
        return Note("open", mHost.Open());
      case 1:
        return SampleRate();
      case 2:
        return BlockSize();
      case 3:
        return Note(mDice.Chance(70) ? "resume" : "suspend", mDice.Chance(70) ? mHost.Resume() : mHost.Suspend());
      case 4:
      case 5:
      case 6:
      case 7:
        return Process();
      case 8:
        return Program();
      case 9:
      case 10:
        return Parameter();
      case 11:
        return ChunkRoundTrip();
      case 12:
        return HostileTime();
      case 13:
        return MidiBurst();
      case 14:
        return Text();
      case 15:
        return Note("idle", mHost.Dispatch(mDice.Chance(50) ? effIdle : effEditIdle));
      case 16:
        return Editor();
      case 17:
        return Check(CheckTexts(mHost), "texts");
      case 18:
        return Speakers();
      default:
        return StringToParameter();
    }
  }

  // What must hold at the end of every sequence.
  bool Final()
  {
    if (!Check(CheckParameters(mHost), "final parameters")) return false;
    if (!Check(CheckTexts(mHost), "final texts")) return false;
    if (!Check(CheckStateRoundTrip(mHost), "final state round trip")) return false;
    // A block of ordinary music through every entry must come out finite.
    for (int entry = 0; entry < 3; ++entry)
      if (!RunBlock(entry, 512, Input::kMusic, false)) return false;
    return true;
  }

private:
  bool Note(const char* what, intptr_t result = 0)
  {
    mLog += what;
    mLog += "(" + std::to_string(static_cast<long long>(result)) + ") ";
    return true;
  }
  bool Check(const std::string& error, const char* when)
  {
    if (error.empty()) return true;
    mError = std::string(when) + ": " + error;
    return false;
  }

  bool SampleRate()
  {
    const float usual[] = {8000,  11025, 16000,  22050,  32000,  44100, 48000,
                           88200, 96000, 176400, 192000, 352800, 384000};
    const float absurd[] = {0.0f,
                            -44100.0f,
                            std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            1e-3f,
                            1.0f,
                            7.0f,
                            1e9f,
                            3.4e38f,
                            1e-42f};
    const float rate = mDice.Chance(75) ? mDice.Pick(usual) : mDice.Pick(absurd);
    mLog += "rate " + std::to_string(rate) + " ";
    mHost.SetSampleRate(rate);
    return true;
  }

  bool BlockSize()
  {
    int32_t size = mDice.Chance(80) ? mDice.Range(0, kMaxFrames)
                                    : mDice.Pick({-1, -4096, 1 << 20, (1 << 20) + 1, INT32_MAX, INT32_MIN});
    mLog += "block " + std::to_string(size) + " ";
    mHost.SetBlockSize(size);
    return true;
  }

  bool Process()
  {
    const int entry = mDice.Below(3);
    // Mostly host-sized blocks, some up to the largest, some without frames.
    int frames = mDice.Chance(70)   ? mDice.Range(0, 1024)
                 : mDice.Chance(60) ? mDice.Range(1025, kMaxFrames)
                                    : mDice.Pick({-1, -512, INT32_MIN, 1, 2, 3});
    const Input kind =
        mDice.Chance(60)
            ? Input::kMusic
            : mDice.Pick({Input::kSilence, Input::kSubnormal, Input::kHuge, Input::kNaN, Input::kInfinite});
    return RunBlock(entry, frames, kind, mDice.Chance(30));
  }

  template <typename T>
  bool RunTyped(int entry, int frames, Input kind, bool inPlace)
  {
    const int capacity = frames > 0 ? frames : 1;
    const int channels = 2;
    AudioBuffers<T> in(channels, capacity), out(channels, capacity);
    FillInput(in, kind, frames > 0 ? frames : 0, mDice);
    out.Fill(static_cast<T>(0.125));
    // Now and then a host hands over a missing channel, or no array at all.
    std::vector<T*> inPtrs(in.Pointers(), in.Pointers() + channels);
    std::vector<T*> outPtrs(inPlace ? inPtrs : std::vector<T*>(out.Pointers(), out.Pointers() + channels));
    if (mDice.Chance(5)) inPtrs[static_cast<size_t>(mDice.Below(channels))] = nullptr;
    if (mDice.Chance(5)) outPtrs[static_cast<size_t>(mDice.Below(channels))] = nullptr;
    T** ip = mDice.Chance(2) ? nullptr : inPtrs.data();
    T** op = mDice.Chance(2) ? nullptr : outPtrs.data();
    mLog += (ip && op && inPtrs[0] && inPtrs[1] && outPtrs[0] && outPtrs[1]) ? "" : "(holes) ";
    if constexpr (std::is_same<T, double>::value)
      mHost.ProcessDouble(ip, op, frames);
    else if (entry == 1)
      mHost.ProcessAccumulating(ip, op, frames);
    else
      mHost.ProcessReplacing(ip, op, frames);
    if (frames <= 0)
    {
      // Nothing may be written for a block without frames.
      if (!inPlace && out[0][0] != static_cast<T>(0.125)) return Check("written", "empty block");
      return true;
    }
    if (!op) return true;
    // Finite input: finite output, as long as nothing non-finite went in before
    // (the plug-in may take a block to recover from that).
    // Accumulating onto the largest floats may overflow in the host's own sum.
    const bool expectFinite = IsFinite(kind) && !mPoisoned && !(entry == 1 && kind == Input::kHuge);
    // Outputs the host disconnected (by speaker arrangement) are not written.
    std::string error = CheckOutput(op, mConnectedOutputs, frames, expectFinite);
    if (SubnormalsAllowed() && error.find("subnormal") != std::string::npos) error.clear();
    if (!Check(error, "process")) return false;
    return true;
  }

  bool RunBlock(int entry, int frames, Input kind, bool inPlace)
  {
    static const char* names[] = {"replacing", "accumulating", "double"};
    mLog += std::string(names[entry]) + " " + std::to_string(frames) + (inPlace ? " in place" : "") + " kind " +
            std::to_string(static_cast<int>(kind)) + " ";
    const bool ok =
        entry == 2 ? RunTyped<double>(entry, frames, kind, inPlace) : RunTyped<float>(entry, frames, kind, inPlace);
    mPoisoned = frames > 0 && !IsFinite(kind);
    return ok;
  }

  bool Program()
  {
    const intptr_t index = mDice.Chance(80) ? mDice.Range(0, 29) : mDice.Pick({-1, 30, 31, 1000, -1000});
    mLog += "program " + std::to_string(static_cast<long long>(index)) + " ";
    mHost.SetProgram(index);
    return Check(CheckParameters(mHost), "after a program change");
  }

  bool Parameter()
  {
    const int32_t index = mDice.Chance(90) ? mDice.Below(mHost.NumParams()) : mDice.Pick({-1, 42, 1000, INT32_MIN});
    const float value = mDice.WildFloat();
    mLog += "param " + std::to_string(index) + "=" + std::to_string(value) + " ";
    mHost.SetParameter(index, value);
    const float back = mHost.GetParameter(index);
    if (index >= 0 && index < mHost.NumParams() && !(back >= 0.0f && back <= 1.0f))
      return Check("reads back " + std::to_string(back), "parameter");
    return true;
  }

  bool ChunkRoundTrip()
  {
    mLog += "chunk round trip ";
    return Check(CheckStateRoundTrip(mHost), "chunk round trip");
  }

  // The instance's own chunk, damaged: cut, bytes changed, or grown. Taken or
  // refused, the parameters stay in range; refused, they stay as they were.
  bool DamagedChunk()
  {
    const bool program = mDice.Chance(50);
    std::vector<uint8_t> chunk = mHost.GetChunk(program);
    if (chunk.empty()) return true;
    switch (mDice.Below(3))
    {
      case 0:
        chunk.resize(static_cast<size_t>(mDice.Below(static_cast<int>(chunk.size()))));
        break;
      case 1:
        for (int k = mDice.Range(1, 8); k > 0; --k)
          chunk[static_cast<size_t>(mDice.Below(static_cast<int>(chunk.size())))] = static_cast<uint8_t>(mDice.Bits());
        break;
      default:
        chunk.insert(chunk.end(), static_cast<size_t>(mDice.Range(1, 64)), 0xFF);
        break;
    }
    const std::vector<float> before = ReadParameters(mHost);
    const intptr_t taken = mHost.SetChunk(program, chunk);
    mLog += std::string("damaged ") + (program ? "program" : "bank") + " chunk(" + std::to_string(taken) + ") ";
    if (taken != 1 && ReadParameters(mHost) != before) return Check("parameters changed", "refused chunk");
    return Check(CheckParameters(mHost), "damaged chunk");
  }

  bool HostileTime()
  {
    if (mDice.Chance(10))
    {
      mLog += "no time ";
      mHost.SetNoTime();
      return true;
    }
    const double inf = std::numeric_limits<double>::infinity();
    const double tempos[] = {120.0, 60.0, 999.0, 1.0, 0.0, -120.0, std::nan(""), inf, 1e-300, 1e300, 20.0};
    const double positions[] = {0.0, 3.75, -8.0, 1e15, -1e300, std::nan(""), inf, 123456.789};
    const int sigs[] = {4, 3, 7, 1, 0, -4, 64, INT32_MAX, INT32_MIN};
    VstTimeInfo t = VstTestHost::MakeTime(mDice.Pick(tempos), mDice.Pick(sigs), mDice.Pick(sigs), mDice.Pick(positions),
                                          mDice.Pick(positions));
    t.flags = mDice.Chance(50) ? static_cast<int32_t>(mDice.Bits()) : (t.flags | kVstTransportPlaying);
    t.barStartPos = mDice.Pick(positions);
    t.cycleStartPos = mDice.Pick(positions);
    t.cycleEndPos = mDice.Pick(positions);
    t.sampleRate = mDice.Pick(tempos) * 400;
    mLog += "time ";
    mHost.SetTime(t);
    return true;
  }

  bool MidiBurst()
  {
    const int count = mDice.Chance(20) ? mDice.Range(100, 500) : mDice.Range(0, 20);
    std::vector<VstMidiEvent> midi(static_cast<size_t>(count));
    std::vector<VstMidiSysexEvent> sysex(static_cast<size_t>(count));
    std::vector<uint8_t> dump(64, 0xF0);
    std::vector<VstEvent*> list;
    for (int i = 0; i < count; ++i)
    {
      const int32_t offset = mDice.Chance(90) ? mDice.Range(0, 2000) : mDice.Pick({-1, -1000, INT32_MAX, INT32_MIN});
      if (mDice.Chance(10))
      {
        sysex[i] = MakeVstSysExEvent(offset, dump.data(), mDice.Range(0, 64));
        list.push_back(reinterpret_cast<VstEvent*>(&sysex[i]));
      }
      else
      {
        const uint8_t status =
            static_cast<uint8_t>(mDice.Pick({0x90, 0x80, 0xB0, 0xE0, 0xF8, 0x00, 0xFF}) | mDice.Below(16));
        midi[i] = MakeVstMidiEvent(offset, status, static_cast<uint8_t>(mDice.Below(256)),
                                   static_cast<uint8_t>(mDice.Below(256)));
        list.push_back(reinterpret_cast<VstEvent*>(&midi[i]));
      }
    }
    if (mDice.Chance(10)) mHost.SetParameter(kMidiModeParam, mDice.Chance(50) ? 1.0f : 0.0f);
    mLog += "midi " + std::to_string(count) + " ";
    mHost.SendEvents(list);
    return true;
  }

  bool Text()
  {
    const int idx = mDice.Range(-2, mHost.NumParams() + 2);
    mLog += "texts " + std::to_string(idx) + " ";
    const int sizes[] = {256, 64, 33};
    const int size = mDice.Pick(sizes);
    mHost.ParamName(idx, size);
    if (mHost.TextOverrun()) return Check("overran", "parameter name");
    mHost.ParamDisplay(idx, size);
    if (mHost.TextOverrun()) return Check("overran", "parameter display");
    mHost.ProgramNameIndexed(idx, nullptr, size);
    if (mHost.TextOverrun()) return Check("overran", "program name");
    if (mDice.Chance(20))
    {
      std::string name(static_cast<size_t>(mDice.Range(0, 300)), 'n');
      mHost.SetProgramName(name.c_str());
    }
    return true;
  }

  bool Editor()
  {
    // Without an editor of its own these answer 0; with one they open and close
    // it while other calls (and, in the threaded test, processing) go on.
    ERect* rect = nullptr;
    mHost.Dispatch(effEditGetRect, 0, 0, &rect);
    const bool open = mDice.Chance(50);
    mLog += open ? "editor open " : "editor close ";
    mHost.Dispatch(open ? effEditOpen : effEditClose);
    return true;
  }

  bool Speakers()
  {
    VstSpeakerArrangement in{}, out{};
    in.type = out.type = kSpeakerArrStereo;
    in.numChannels = mDice.Range(-1, 3);
    out.numChannels = mDice.Range(-1, 3);
    mLog += "speakers " + std::to_string(in.numChannels) + "/" + std::to_string(out.numChannels) + " ";
    if (mHost.Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&in), &out) == 1)
      mConnectedOutputs = out.numChannels;
    return true;
  }

  bool StringToParameter()
  {
    const char* texts[] = {"0.5", "-1e300", "nan", "inf", "", "on", "Off", "1/16", "12abc", "  3", "1e-320"};
    const int32_t idx = mDice.Range(-1, mHost.NumParams());
    const char* text = mDice.Pick(texts);
    mLog += std::string("string2param ") + std::to_string(idx) + "=" + text + " ";
    std::vector<char> exact(text, text + std::strlen(text) + 1);
    mHost.Dispatch(effString2Parameter, idx, 0, exact.data());
    return Check(CheckParameters(mHost), "after a typed value");
  }

  Dice mDice;
  VstTestHost mHost;
  std::string mLog;
  std::string mError;
  bool mPoisoned = false;
  int mConnectedOutputs = 2;
};

}  // namespace

TEST(HostTorture, RandomSequencesKeepEveryPromise)
{
  const int sequences = EnvInt("QV_TORTURE_SEQUENCES", 300);
  const int firstSeed = EnvInt("QV_TORTURE_SEED", 1);
  int failures = 0;
  for (int s = 0; s < sequences && failures < 3; ++s)
  {
    const uint64_t seed = static_cast<uint64_t>(firstSeed) + static_cast<uint64_t>(s);
    Torture t(seed);
    ASSERT_TRUE(t.Load()) << t.Host().LastError();
    // Half the sequences begin as hosts usually do; the rest from nothing.
    Dice opening(seed ^ 0x5eed);
    if (opening.Chance(50)) t.Host().Start(44100.0f, 512);
    const int ops = 20 + opening.Below(60);
    bool ok = true;
    for (int i = 0; i < ops && ok; ++i) ok = t.Step();
    if (ok) ok = t.Final();
    if (!ok)
    {
      ++failures;
      ADD_FAILURE() << "QV_TORTURE_SEED=" << seed << " QV_TORTURE_SEQUENCES=1: " << t.Error()
                    << "\n  after: " << t.Log();
    }
  }
  RecordProperty("sequences", sequences);
}

// Automation from a second thread, texts, programs and state from a third, and
// editor requests from the main thread, while a first processes audio.
TEST(HostTortureThread, AutomationAndRequestsWhileProcessing)
{
  const int rounds = EnvInt("QV_TORTURE_THREAD_ROUNDS", 3);
  for (int round = 0; round < rounds; ++round)
  {
    VstTestHost host;
    ASSERT_TRUE(host.Load(QuorvelPath())) << host.LastError();
    host.SetRecording(false);
    host.Start(48000.0f, 256);
    VstTimeInfo t = VstTestHost::MakeTime(140.0, 4, 4, 0.0, 0.0, 48000.0);
    t.flags |= kVstTransportPlaying;
    host.SetTime(t);

    std::atomic<bool> stop{false};
    std::atomic<int> badOutput{0};
    std::thread audio(
        [&]
        {
          AudioBuffers<float> in(2, 1024), out(2, 1024);
          Dice dice(100 + round);
          for (int b = 0; b < 400; ++b)
          {
            const int frames = dice.Range(0, 1024);
            FillInput(in, Input::kMusic, frames, dice);
            host.ProcessReplacing(in, out, frames);
            if (!CheckOutput(out.Pointers(), 2, frames, true).empty()) badOutput.fetch_add(1);
          }
          stop = true;
        });
    std::thread automation(
        [&]
        {
          Dice dice(200 + round);
          while (!stop)
          {
            const int idx = dice.Below(host.NumParams());
            host.SetParameter(idx, dice.Chance(90) ? static_cast<float>(dice.Unit()) : dice.WildFloat());
            host.GetParameter(idx);
            if (dice.Chance(5)) host.SendMidi(dice.Below(256), 0x90, 60, 100);
          }
        });
    std::thread requests(
        [&]
        {
          Dice dice(300 + round);
          while (!stop)
          {
            switch (dice.Below(5))
            {
              case 0:
                host.SetProgram(dice.Below(30));
                break;
              case 1:
                host.ParamDisplay(dice.Below(host.NumParams()));
                break;
              case 2:
              {
                std::vector<uint8_t> chunk = host.GetChunk(true);
                if (!chunk.empty()) host.SetChunk(true, chunk);
                break;
              }
              case 3:
                host.Dispatch(effEditIdle);
                break;
              default:
                host.ProgramName();
                break;
            }
          }
        });
    // The main thread: editor open and close, idle, sample-rate changes.
    Dice dice(400 + round);
    while (!stop)
    {
      host.Dispatch(dice.Chance(50) ? effEditOpen : effEditClose);
      host.Dispatch(effEditIdle);
      if (dice.Chance(10)) host.SetSampleRate(dice.Chance(50) ? 44100.0f : 96000.0f);
      std::this_thread::yield();
    }
    audio.join();
    automation.join();
    requests.join();
    host.Dispatch(effEditClose);
    EXPECT_EQ(badOutput.load(), 0);
    EXPECT_EQ(CheckParameters(host), "");
    EXPECT_EQ(CheckStateRoundTrip(host), "");
  }
}

// 64 instances created at once from eight threads, each processed, automated
// and closed while the others live.
TEST(HostTortureThread, SixtyFourInstancesAtOnce)
{
  constexpr int kThreads = 8, kPerThread = 8;
  std::vector<std::unique_ptr<VstTestHost>> hosts(kThreads * kPerThread);
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back(
        [&, t]
        {
          Dice dice(500 + t);
          for (int k = 0; k < kPerThread; ++k)
          {
            auto host = std::make_unique<VstTestHost>();
            if (!host->Load(QuorvelPath()))
            {
              failures.fetch_add(1);
              continue;
            }
            host->SetRecording(false);
            host->Start(dice.Chance(50) ? 44100.0f : 192000.0f, 128);
            host->SetProgram(dice.Below(30));
            hosts[static_cast<size_t>(t * kPerThread + k)] = std::move(host);
          }
          AudioBuffers<double> in(2, 128), out(2, 128);
          for (int b = 0; b < 20; ++b)
            for (int k = 0; k < kPerThread; ++k)
            {
              VstTestHost* h = hosts[static_cast<size_t>(t * kPerThread + k)].get();
              if (!h) continue;
              FillInput(in, Input::kMusic, 128, dice);
              h->SetParameter(dice.Below(h->NumParams()), static_cast<float>(dice.Unit()));
              h->ProcessDouble(in, out, 128);
              if (!CheckOutput(out.Pointers(), 2, 128, true).empty()) failures.fetch_add(1);
            }
        });
  for (auto& th : threads) th.join();
  for (auto& h : hosts)
  {
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(CheckParameters(*h), "");
  }
  // Closed in an order other than that of creation, from the main thread.
  for (size_t i = 0; i < hosts.size(); i += 2) hosts[i].reset();
  for (size_t i = 1; i < hosts.size(); i += 2) hosts[i].reset();
  EXPECT_EQ(failures.load(), 0);
}
