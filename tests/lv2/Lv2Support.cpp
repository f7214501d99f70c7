/*
 * Helpers behind the LV2 tests: paths the build compiles in, a fork and exec runner, a PATH search
 * for executables, and audio file input and output. RunTool sends the child's stdout and stderr to
 * two temporary files, waits for it, reads both files back and removes them. When this process
 * carries the AddressSanitizer runtime, the child gets that runtime preloaded with leak detection
 * turned off. Audio goes through the render tool's reader and writer and comes back as per-channel
 * floats, and FirstDifference compares those floats bit for bit.
 */
#include "tests/lv2/Lv2Support.h"

#include <fcntl.h>
#include <link.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tools/render/AudioFile.h"

namespace qvtest
{

const char* const kQuorvelURI = "urn:havrik:quorvel";

std::string BundleDir()
{
  return QV_LV2_BUNDLE_DIR;
}

void UseBuildBundle()
{
  // The third argument overwrites any LV2_PATH already set; this must happen before a lilv world
  // loads its bundles.
  setenv("LV2_PATH", QV_LV2_PATH, 1);
}

namespace
{

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string Slurp(const std::string& path)
{
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Under AddressSanitizer the module under test needs the sanitizer's runtime
// first in the host program, which the Debian tools were not built with: the
// runtime this process uses is preloaded into them (and their own leaks are
// not ours to count).
std::string SanitizerRuntime()
{
  std::string found;
  // dl_iterate_phdr visits every loaded object, and returning 0 continues the walk, so the last
  // object whose path contains "libasan.so" is the one kept.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data)
      {
        const char* name = info->dlpi_name;
        if (name && std::strstr(name, "libasan.so")) *static_cast<std::string*>(data) = name;
        return 0;
      },
      &found);
  return found;
}

}  // namespace

ToolResult RunTool(const std::vector<std::string>& args)
{
  ToolResult r;
  // mkstemp replaces the XXXXXX in these arrays in place; the completed names are used later to
  // read the output back and to unlink the files.
  char outName[] = "/tmp/qv_lv2_out_XXXXXX";
  char errName[] = "/tmp/qv_lv2_err_XXXXXX";
  const int outFd = mkstemp(outName);
  const int errFd = mkstemp(errName);
  // On failure the default-constructed result is returned without running anything.
  if (outFd < 0 || errFd < 0 || args.empty()) return r;
  const std::string runtime = SanitizerRuntime();
  std::vector<std::string> all = args;
  std::vector<char*> argv;
  // execvp needs non-const char pointers, so they point into this copy, which lives until the
  // call.
  for (auto& a : all) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0)
  {
    // These environment changes happen only in the child. Existing ASAN_OPTIONS are kept:
    // "halt_on_error=1" becomes "halt_on_error=1:detect_leaks=0".
    if (!runtime.empty())
    {
      setenv("LD_PRELOAD", runtime.c_str(), 1);
      const char* old = std::getenv("ASAN_OPTIONS");
      const std::string opts = std::string(old ? old : "") + (old && *old ? ":" : "") + "detect_leaks=0";
      setenv("ASAN_OPTIONS", opts.c_str(), 1);
    }
    dup2(outFd, 1);
    dup2(errFd, 2);
    execvp(argv[0], argv.data());
    // Exits with 127 when exec fails, using _exit so the child does not run the parent's exit
    // handlers or flush its copied stdio buffers.
    _exit(127);
  }
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  close(outFd);
  close(errFd);
  // A child killed by a signal, or a failed fork, gives -1.
  r.exitCode = (pid > 0 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
  r.out = Slurp(outName);
  r.err = Slurp(errName);
  unlink(outName);
  unlink(errName);
  return r;
}

bool HaveTool(const std::string& name)
{
  const char* path = std::getenv("PATH");
  // With PATH unset only /usr/bin is searched; empty entries are skipped, and the first executable
  // match wins.
  std::stringstream dirs(path ? path : "/usr/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
  return false;
}

std::vector<std::vector<float>> ReadSamples(const std::string& path)
{
  qvrender::AudioData audio;
  std::string error;
  std::vector<std::vector<float>> out;
  if (!qvrender::ReadAudioFile(path, &audio, &error)) return out;
  for (const auto& ch : audio.channels)
  {
    out.emplace_back();
    for (double v : ch) out.back().push_back(static_cast<float>(v));
  }
  return out;
}

std::vector<std::vector<float>> WriteNoise(const std::string& path, long long frames, unsigned seed)
{
  const qvrender::AudioData noise = Noise(2, frames, 44100.0, seed);
  std::string error;
  // Written as 32-bit floats, so the samples read back equal the floats the noise becomes; an
  // empty result means the write failed.
  if (!qvrender::WriteAudioFile(path, noise, qvrender::ESampleFormat::kFloat32, &error)) return {};
  return ReadSamples(path);
}

// The offset counts channel by channel: with two channels of 100 samples, a difference at index 5
// of the second channel gives 105. Unequal channel counts give 0, a length mismatch gives the
// start of that channel, and memcmp tells 0 from -0.
long long FirstDifference(const std::vector<std::vector<float>>& a, const std::vector<std::vector<float>>& b)
{
  if (a.size() != b.size()) return 0;
  long long offset = 0;
  for (size_t c = 0; c < a.size(); ++c)
  {
    if (a[c].size() != b[c].size()) return offset;
    for (size_t i = 0; i < a[c].size(); ++i)
      if (std::memcmp(&a[c][i], &b[c][i], sizeof(float)) != 0) return offset + static_cast<long long>(i);
    offset += static_cast<long long>(a[c].size());
  }
  return -1;
}

}  // namespace qvtest
