#pragma once
// Two names for one file: an output that is also the input (or another
// output, or the plug-in) would be overwritten by the render. Names are
// compared as files, not as texts: by device and inode where the file exists
// (so symbolic and hard links are seen through), by the resolved path where
// it does not yet.

#include <string>
#include <vector>

namespace qvrender
{

struct NamedPath
{
  std::string option;  // "--input", "--plot", ...
  std::string path;
  bool output = false;
};

// false, with a one-line reason, when an output names the same file as any
// other path in the list. Inputs may share a file; devices (/dev/null) and
// standard output ("-") are never the same file as anything.
bool CheckDistinctFiles(const std::vector<NamedPath>& paths, std::string* error);

}  // namespace qvrender
