// quorvel-render: an offline VST 2 host. See RenderOptions.cpp for the command line.
#include <cstdio>
#include <cstring>
#include <string>

#ifdef QV_RENDER_EDIT
#include "tools/render/EditCommand.h"
#endif

#include "tools/render/RenderCommand.h"
#include "tools/render/RenderOptions.h"

// A first argument "edit" goes to the edit command, when that command is built in, before any
// option parsing.
int main(int argc, char** argv)
{
#ifdef QV_RENDER_EDIT
  if (argc >= 2 && std::strcmp(argv[1], "edit") == 0) return qvrender::RunEdit(argc - 2, argv + 2, stdout, stderr);
#endif
  qvrender::RenderOptions options;
  std::string error;
  if (!qvrender::ParseRenderOptions(argc, argv, &options, &error))
  {
    std::fprintf(stderr, "quorvel-render: error: %s\n", error.c_str());
    // A command line that cannot be parsed exits with status 2.
    return 2;
  }
  // Help and version print and return 0; info returns its own status. Only kRender leaves the
  // switch and goes on to render.
  switch (options.command)
  {
    case qvrender::RenderOptions::ECommand::kHelp:
      std::fputs(qvrender::RenderUsage(), stdout);
      return 0;
    case qvrender::RenderOptions::ECommand::kVersion:
      std::printf("quorvel-render %s\n", QV_RENDER_VERSION);
      return 0;
    case qvrender::RenderOptions::ECommand::kInfo:
      return qvrender::RunInfo(options, stdout, stderr);
    case qvrender::RenderOptions::ECommand::kRender:
      break;
  }
  return qvrender::RunRender(options, stdout, stderr);
}
