#pragma once
// The renderer's two commands, run from parsed options: render a file (or the
// built-in chord) through a plug-in, or print what a host sees of a plug-in.
// Both return the process exit code and report failures as one line on err.

#include <cstdio>
#include <string>

#include "tools/render/RenderOptions.h"

namespace qvrender
{

// Quorvel.so beside the program (its ../vst/ folder or its own), else ~/.vst; "" if none.
std::string FindDefaultPlugin();

int RunRender(const RenderOptions& options, FILE* out, FILE* err);
int RunInfo(const RenderOptions& options, FILE* out, FILE* err);

}  // namespace qvrender
