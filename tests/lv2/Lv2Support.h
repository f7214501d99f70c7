#pragma once
// Helpers of the LV2 tests: the build's bundle as the only one hosts see, the
// Debian LV2 tools run as programs, and audio files read back as floats.

#include <string>
#include <vector>

#include "tests/tools/TestSupport.h"

namespace qvtest
{

// The plug-in's URI and the bundle the build wrote.
extern const char* const kQuorvelURI;
std::string BundleDir();

// Points LV2_PATH at the build's bundles only, so neither lilv in this process
// nor the tools it runs see any other LV2 plug-in installed on the machine.
void UseBuildBundle();

// Runs a program found on PATH with the arguments (no shell); exitCode 127 when
// it cannot be started.
ToolResult RunTool(const std::vector<std::string>& argv);
bool HaveTool(const std::string& name);

// The samples of an audio file, per channel, as 32-bit floats (exact for float
// files); empty on failure.
std::vector<std::vector<float>> ReadSamples(const std::string& path);
// A stereo float WAV of deterministic noise; returns its samples.
std::vector<std::vector<float>> WriteNoise(const std::string& path, long long frames, unsigned seed = 1);

// Index of the first sample that differs (channel-major), or -1 when both
// signals are bit-identical (same sizes, same bits).
long long FirstDifference(const std::vector<std::vector<float>>& a, const std::vector<std::vector<float>>& b);

}  // namespace qvtest
