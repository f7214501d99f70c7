#pragma once
// quorvel-render edit PLUGIN.so: opens any VST 2 plug-in's editor in a
// top-level window and runs it until the window is closed, as a host does
// (effEditGetRect for the size, effEditOpen with the window's id, effEditIdle
// about 30 times a second, effEditClose when the window manager closes the
// window). A way to see and play with an editor without a host.

#include <cstdio>

namespace qvrender
{

const char* EditUsage();
// argv holds the arguments after "edit". Returns the exit status: 0 after the
// window was closed, 1 when the plug-in or its editor could not be opened, 2
// for a wrong command line.
int RunEdit(int argc, char** argv, FILE* out, FILE* err);

}  // namespace qvrender
