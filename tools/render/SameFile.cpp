#include "tools/render/SameFile.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>

namespace qvrender
{
namespace
{

struct Identity
{
  bool comparable = false;
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  std::string resolved;  // for names that do not exist yet
};

// The absolute form of a path that does not exist: its folder resolved (links
// and all), then its own name.
std::string ResolveMissing(const std::string& path)
{
  const size_t slash = path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  char buf[PATH_MAX];
  if (!realpath(dir.c_str(), buf)) return path;
  const std::string d = buf;
  return (d == "/" ? "" : d) + "/" + name;
}

Identity IdentityOf(const std::string& path)
{
  Identity id;
  if (path.empty() || path == "-") return id;
  struct stat st;
  if (stat(path.c_str(), &st) == 0)
  {
    if (!S_ISREG(st.st_mode)) return id;  // a device or a pipe holds nothing to lose
    id.comparable = true;
    id.exists = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    return id;
  }
  id.comparable = true;
  // A dangling symbolic link names the link itself, which is what gets written.
  id.resolved = ResolveMissing(path);
  return id;
}

bool Same(const Identity& a, const Identity& b)
{
  if (!a.comparable || !b.comparable || a.exists != b.exists) return false;
  return a.exists ? (a.dev == b.dev && a.ino == b.ino) : a.resolved == b.resolved;
}

}  // namespace

bool CheckDistinctFiles(const std::vector<NamedPath>& paths, std::string* error)
{
  std::vector<Identity> ids;
  ids.reserve(paths.size());
  for (const NamedPath& p : paths) ids.push_back(IdentityOf(p.path));
  for (size_t i = 0; i < paths.size(); ++i)
    for (size_t j = 0; j < i; ++j)
    {
      if (!paths[i].output && !paths[j].output) continue;
      if (!Same(ids[i], ids[j])) continue;
      // Name the output second: it is the one that would overwrite.
      const NamedPath& kept = paths[i].output ? paths[j] : paths[i];
      const NamedPath& writer = paths[i].output ? paths[i] : paths[j];
      *error = writer.option + " '" + writer.path + "' is the same file as " + kept.option + " '" + kept.path +
               "'; refusing to overwrite it";
      return false;
    }
  return true;
}

}  // namespace qvrender
