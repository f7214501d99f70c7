/*
 * Supports the render tool tests with scratch directories that delete themselves, a way to run the
 * render executable as a child process, and generators for test audio and file checks. RunRender
 * wraps the arguments in a RunSpec and hands it to RunningRender, whose constructor forks and
 * execs the tool with stdout and stderr sent to temporary files, and whose Wait reaps the child
 * and reads those files back into a ToolResult. When memory is measured, the tool is started
 * through a peak-memory program that writes the peak in KB to a third temporary file, which Wait
 * reads and deletes.
 */
#include "tests/tools/TestSupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace qvtest
{
namespace
{

// A file that cannot be opened gives an empty string.
std::string ReadText(const std::string& path)
{
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Removes the directory with a shell rm -rf and only prints a message if that fails.
void RemoveTree(const std::string& dir)
{
  const std::string cmd = "rm -rf '" + dir + "'";
  if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", dir.c_str());
}

}  // namespace

ScratchDir::ScratchDir()
{
  char tmpl[] = "/tmp/qv_render_test_XXXXXX";
  const char* d = mkdtemp(tmpl);
  // If mkdtemp fails, the directory falls back to /tmp itself, which the destructor then leaves in
  // place.
  mDir = d ? d : "/tmp";
}

ScratchDir::~ScratchDir()
{
  if (mDir != "/tmp") RemoveTree(mDir);
}

ToolResult RunRender(const std::vector<std::string>& args, bool foreignLeaksOk)
{
  RunSpec spec;
  spec.args = args;
  spec.foreignLeaksOk = foreignLeaksOk;
  return RunRender(spec);
}

ToolResult RunRender(const RunSpec& spec)
{
  RunningRender running(spec);
  return running.Wait();
}

RunningRender::RunningRender(const RunSpec& spec)
{
  char outName[] = "/tmp/qv_render_out_XXXXXX";
  char errName[] = "/tmp/qv_render_err_XXXXXX";
  const int outFd = mkstemp(outName);
  const int errFd = mkstemp(errName);
  // If either temporary file cannot be made, no child is started and mOutName and mErrName stay
  // empty.
  if (outFd < 0 || errFd < 0) return;
  mOutName = outName;
  mErrName = errName;
  std::vector<char*> argv;
  std::vector<std::string> all;
  // The peak-memory program comes first in argv, followed by the peak file path and then the
  // render command it runs; only the path is kept, and its descriptor is closed at once.
  if (spec.measureMemory)
  {
    char peakName[] = "/tmp/qv_render_peak_XXXXXX";
    const int peakFd = mkstemp(peakName);
    if (peakFd >= 0) close(peakFd);
    mPeakName = peakName;
    all.push_back(QV_PEAK_MEMORY_EXE);
    all.push_back(mPeakName);
  }
  all.push_back(QV_RENDER_EXE);
  all.insert(all.end(), spec.args.begin(), spec.args.end());
  // argv points into the strings held by all, which must stay alive and unchanged until execv;
  // &a[0] gives the writable char* that execv expects.
  for (auto& a : all) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0)
  {
    if (spec.foreignLeaksOk)
    {
      const char* old = std::getenv("ASAN_OPTIONS");
      // Appends detect_leaks=0 to any existing ASAN_OPTIONS, adding ':' only when the old value is
      // non-empty: unset gives 'detect_leaks=0', and 'x=1' gives 'x=1:detect_leaks=0'.
      const std::string opts = std::string(old ? old : "") + (old && *old ? ":" : "") + "detect_leaks=0";
      setenv("ASAN_OPTIONS", opts.c_str(), 1);
    }
    for (const auto& e : spec.env)
    {
      // An empty value in env unsets that variable rather than setting it to an empty string.
      if (e.second.empty())
        unsetenv(e.first.c_str());
      else
        setenv(e.first.c_str(), e.second.c_str(), 1);
    }
    // Exit codes 126 (chdir failed) and 127 (execv failed) come from the child itself, so a test
    // sees them in exitCode like any exit of the tool.
    if (!spec.cwd.empty() && chdir(spec.cwd.c_str()) != 0) _exit(126);
    // A test that makes the program crash leaves no core file behind.
    const struct rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    // stdin comes from /dev/null, so a read from it gets end of file at once; stdout and stderr go
    // to the temporary files that Wait reads.
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    dup2(outFd, 1);
    dup2(errFd, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // The parent closes its copies of the descriptors; Wait later reads the files by name.
  close(outFd);
  close(errFd);
  mPid = pid;
}

RunningRender::~RunningRender()
{
  if (mPid > 0)
  {
    // A render that is still running is killed and then reaped by Wait, which also removes the
    // peak file.
    kill(mPid, SIGKILL);
    Wait();
  }
  if (!mOutName.empty()) unlink(mOutName.c_str());
  if (!mErrName.empty()) unlink(mErrName.c_str());
}

ToolResult RunningRender::Wait()
{
  ToolResult r;
  if (mPid <= 0) return r;
  int status = 0;
  const pid_t got = waitpid(mPid, &status, 0);
  // Clearing mPid makes a second Wait, and the destructor, leave the process alone.
  mPid = -1;
  if (got > 0)
  {
    // A child killed by a signal gives exitCode -1 and its signal number in termSignal; a normal
    // exit gives termSignal 0.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.termSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
  if (!mPeakName.empty())
  {
    r.peakKb = std::atol(ReadText(mPeakName).c_str());
    unlink(mPeakName.c_str());
    mPeakName.clear();
  }
  r.out = ReadText(mOutName);
  r.err = ReadText(mErrName);
  return r;
}

bool WaitFor(const std::function<bool()>& ready, double seconds)
{
  // Polls every 5 ms, testing ready before the deadline, so a condition that is already true
  // returns true even with seconds 0.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!ready())
  {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

std::vector<std::string> ListDir(const std::string& dir)
{
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str()))
  {
    while (const dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    closedir(d);
  }
  // Sorted so that tests can compare listings whatever order readdir gives; a directory that
  // cannot be opened gives an empty list.
  std::sort(names.begin(), names.end());
  return names;
}

bool WriteLongSine(const std::string& path, int channels, long long frames, double sampleRate)
{
  SF_INFO info;
  std::memset(&info, 0, sizeof info);
  info.channels = channels;
  info.samplerate = static_cast<int>(sampleRate);
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  // Writes in chunks of 65536 frames, so memory stays fixed for any length: 60 s at 44100 Hz is
  // 2646000 frames, which is 40 full chunks and a last one of 24560.
  std::vector<short> buf(static_cast<size_t>(65536 * channels));
  bool ok = true;
  for (long long start = 0; ok && start < frames; start += 65536)
  {
    const long long n = std::min<long long>(65536, frames - start);
    for (long long i = 0; i < n; ++i)
      for (int c = 0; c < channels; ++c)
        buf[static_cast<size_t>(i * channels + c)] =
            static_cast<short>(std::lround(8000.0 * std::sin((start + i) * 0.0314 * (c + 1))));
    ok = sf_writef_short(f, buf.data(), n) == n;
  }
  // sf_close runs even after a short write, and both the close and every write must succeed.
  return sf_close(f) == 0 && ok;
}

std::string ProbePath(int variant)
{
  return std::string(QV_PROBE_DIR) + "/qv_render_probe" + std::to_string(variant) + ".so";
}

bool FileExists(const std::string& path)
{
  struct stat st;
  // Only regular files count; a directory or a missing path gives false.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string QuorvelPath()
{
  return QV_QUORVEL_SO;
}

std::vector<unsigned char> ReadBytes(const std::string& path)
{
  std::ifstream f(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

qvrender::AudioData Noise(int channels, long long frames, double sampleRate, unsigned seed)
{
  qvrender::AudioData a;
  a.sampleRate = sampleRate;
  a.format = qvrender::ESampleFormat::kFloat32;
  a.channels.assign(static_cast<size_t>(channels), std::vector<double>(static_cast<size_t>(frames)));
  // The seed is mixed once, then a linear congruential step runs once per sample, through channel
  // 0 and then each later channel.
  unsigned s = seed * 2654435761u + 1;
  for (auto& c : a.channels)
    for (auto& v : c)
    {
      s = s * 1664525u + 1013904223u;
      // The top 24 bits map to [-0.9, 0.9): for example, s>>8 of 8388608 gives 0.5*2-1 = 0.
      // Rounding through float makes each value exactly representable as a float, so writing it as
      // kFloat32 loses nothing.
      v = static_cast<double>(static_cast<float>(((s >> 8) / 16777216.0 * 2.0 - 1.0) * 0.9));
    }
  return a;
}

}  // namespace qvtest
