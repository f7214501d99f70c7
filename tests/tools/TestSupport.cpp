#include "tests/tools/TestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace qvtest
{
namespace
{

std::string ReadText(const std::string& path)
{
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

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
  mDir = d ? d : "/tmp";
}

ScratchDir::~ScratchDir()
{
  if (mDir != "/tmp") RemoveTree(mDir);
}

ToolResult RunRender(const std::vector<std::string>& args, bool foreignLeaksOk)
{
  ToolResult r;
  char outName[] = "/tmp/qv_render_out_XXXXXX";
  char errName[] = "/tmp/qv_render_err_XXXXXX";
  const int outFd = mkstemp(outName);
  const int errFd = mkstemp(errName);
  if (outFd < 0 || errFd < 0) return r;
  std::vector<char*> argv;
  std::vector<std::string> all;
  all.push_back(QV_RENDER_EXE);
  all.insert(all.end(), args.begin(), args.end());
  for (auto& a : all) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0)
  {
    if (foreignLeaksOk)
    {
      const char* old = std::getenv("ASAN_OPTIONS");
      const std::string opts = std::string(old ? old : "") + (old && *old ? ":" : "") + "detect_leaks=0";
      setenv("ASAN_OPTIONS", opts.c_str(), 1);
    }
    dup2(outFd, 1);
    dup2(errFd, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  close(outFd);
  close(errFd);
  r.exitCode = (pid > 0 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
  r.out = ReadText(outName);
  r.err = ReadText(errName);
  unlink(outName);
  unlink(errName);
  return r;
}

std::string ProbePath(int variant)
{
  return std::string(QV_PROBE_DIR) + "/qv_render_probe" + std::to_string(variant) + ".so";
}

bool FileExists(const std::string& path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string QuorvelPath()
{
  return FileExists(QV_QUORVEL_SO) ? QV_QUORVEL_SO : "";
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
  unsigned s = seed * 2654435761u + 1;
  for (auto& c : a.channels)
    for (auto& v : c)
    {
      s = s * 1664525u + 1013904223u;
      v = static_cast<double>(static_cast<float>(((s >> 8) / 16777216.0 * 2.0 - 1.0) * 0.9));
    }
  return a;
}

}  // namespace qvtest
