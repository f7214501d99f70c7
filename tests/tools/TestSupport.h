#pragma once
// Helpers of the renderer tests: a scratch folder per test, running the real
// quorvel-render program, and the paths of the plug-ins under test.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/render/AudioFile.h"

namespace qvtest
{

// A fresh folder under /tmp, removed with everything in it at destruction.
class ScratchDir
{
public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::string Path(const std::string& name) const { return mDir + "/" + name; }
  const std::string& Dir() const { return mDir; }

private:
  std::string mDir;
};

struct ToolResult
{
  int exitCode = -1;   // -1 when the program did not exit by itself
  int termSignal = 0;  // the signal that ended it, if one did
  long peakKb = 0;     // its peak resident memory, as the kernel counted it
  std::string out, err;
};

// How to run build/bin/quorvel-render (no shell involved). With
// foreignLeaksOk, a sanitizer build does not count leaks at exit: third-party
// plug-ins leak on their own, and their leaks are not the renderer's.
struct RunSpec
{
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> env;  // set (or, with an empty value, unset) in the child
  std::string cwd;                                       // "" : the test's own
  bool foreignLeaksOk = false;
  bool measureMemory = false;  // run through qv_peak_memory, which reports the program's own peak
};

ToolResult RunRender(const std::vector<std::string>& args, bool foreignLeaksOk = false);
ToolResult RunRender(const RunSpec& spec);

// The program started and left running, for tests that act while it works
// (a signal during the write). Waited for (and killed first, if need be) at
// destruction at the latest.
class RunningRender
{
public:
  explicit RunningRender(const RunSpec& spec);
  ~RunningRender();
  RunningRender(const RunningRender&) = delete;
  RunningRender& operator=(const RunningRender&) = delete;
  int Pid() const { return mPid; }
  ToolResult Wait();

private:
  int mPid = -1;
  std::string mOutName, mErrName, mPeakName;
};

// Waits until 'ready' holds, checking every few milliseconds; false after
// 'seconds' (a hung program, not a slow one: the deadline is generous).
bool WaitFor(const std::function<bool()>& ready, double seconds = 120.0);

// Names in a folder (without "." and "..").
std::vector<std::string> ListDir(const std::string& dir);

std::string ProbePath(int variant = 0);
std::string QuorvelPath();  // the module is built before the tests
bool FileExists(const std::string& path);
std::vector<unsigned char> ReadBytes(const std::string& path);

// Writes a file of the given length block by block (a long file never sits
// in memory): a quiet sine in every channel, 16-bit.
bool WriteLongSine(const std::string& path, int channels, long long frames, double sampleRate = 44100.0);

// A stereo (or mono) float signal of n frames, deterministic noise in +-0.9.
qvrender::AudioData Noise(int channels, long long frames, double sampleRate = 44100.0, unsigned seed = 1);

}  // namespace qvtest
