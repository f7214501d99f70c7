#pragma once
// Helpers of the renderer tests: a scratch folder per test, running the real
// quorvel-render program, and the paths of the plug-ins under test.

#include <string>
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

private:
  std::string mDir;
};

struct ToolResult
{
  int exitCode = -1;
  std::string out, err;
};

// Runs build/bin/quorvel-render with the arguments (no shell involved). With
// foreignLeaksOk, a sanitizer build does not count leaks at exit: third-party
// plug-ins leak on their own, and their leaks are not the renderer's.
ToolResult RunRender(const std::vector<std::string>& args, bool foreignLeaksOk = false);

std::string ProbePath(int variant = 0);
std::string QuorvelPath();  // "" while the plug-in has not been built
bool FileExists(const std::string& path);
std::vector<unsigned char> ReadBytes(const std::string& path);

// A stereo (or mono) float signal of n frames, deterministic noise in +-0.9.
qvrender::AudioData Noise(int channels, long long frames, double sampleRate = 44100.0, unsigned seed = 1);

}  // namespace qvtest
