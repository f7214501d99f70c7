/*
 * Finds the plug-in module for a name a user types. PluginSearchFolders builds the ordered folder
 * list from the environment and fixed places, and ListPluginFiles walks those folders for .so
 * files. ResolvePlugin tries, in turn, a path, a local file, a file-name match and finally an
 * effect-name match. The last step loads each candidate in a forked child through ProbeEffectName,
 * which sends the name back through a pipe and is killed if it stays silent too long.
 */
#include "tools/render/PluginSearch.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

#include "tools/render/PluginHost.h"

namespace qvrender
{
namespace
{

// Subfolders deeper than this below a search folder are not walked.
constexpr int kMaxDepth = 8;
// A plug-in that takes longer than this to load and name itself is skipped.
constexpr int kProbeMilliseconds = 15000;

bool EndsWithSo(const std::string& name)
{
  // Case is ignored, so "Reverb.SO" counts; a name that is only ".so" does not.
  return name.size() > 3 && strcasecmp(name.c_str() + name.size() - 3, ".so") == 0;
}

void Walk(const std::string& dir, int depth, std::set<std::pair<dev_t, ino_t>>* seen, std::vector<std::string>* out)
{
  struct stat st;
  // stat follows symbolic links, so a link to a folder is walked like the folder itself.
  if (depth > kMaxDepth || stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  // The set is shared by every root in ListPluginFiles, so folders that nest or overlap are listed
  // once, under the first root that reaches them.
  if (!seen->insert({st.st_dev, st.st_ino}).second) return;  // a folder reached twice (a link loop)
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  std::vector<std::string> names;
  while (const dirent* e = readdir(d))
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  closedir(d);
  // Sorting makes the order, and with it the first match ResolvePlugin takes, independent of the
  // order the file system lists entries in.
  std::sort(names.begin(), names.end());
  std::vector<std::string> subfolders;
  for (const std::string& n : names)
  {
    const std::string path = dir + "/" + n;
    if (stat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode))
      subfolders.push_back(path);
    else if (S_ISREG(st.st_mode) && EndsWithSo(n))
      out->push_back(path);
  }
  // Subfolders are walked only after all of this folder's files are listed.
  for (const std::string& s : subfolders) Walk(s, depth + 1, seen, out);
}

std::string NameOf(const std::string& path)
{
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsRegularFile(const std::string& path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::vector<std::string> PluginSearchFolders()
{
  std::vector<std::string> folders;
  for (const char* var : {"VST_PATH", "LXVST_PATH"})
  {
    const char* v = std::getenv(var);
    if (!v) continue;
    std::string list = v;
    size_t start = 0;
    // Splits on colons and skips empty pieces: "a::b:" gives "a" and "b". The loop ends through
    // the break once no colon remains.
    while (start <= list.size())
    {
      const size_t colon = list.find(':', start);
      const std::string f = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
      if (!f.empty()) folders.push_back(f);
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
  }
  if (const char* home = std::getenv("HOME")) folders.push_back(std::string(home) + "/.vst");
  folders.push_back("/usr/local/lib/vst");
  folders.push_back("/usr/lib/vst");
  std::vector<std::string> unique;
  for (const std::string& f : folders)
    if (std::find(unique.begin(), unique.end(), f) == unique.end()) unique.push_back(f);
  return unique;
}

std::vector<std::string> ListPluginFiles(const std::vector<std::string>& folders)
{
  std::vector<std::string> files;
  std::set<std::pair<dev_t, ino_t>> seen;
  for (const std::string& f : folders) Walk(f, 0, &seen, &files);
  return files;
}

std::string ProbeEffectName(const std::string& path)
{
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return "";
  const pid_t pid = fork();
  if (pid < 0)
  {
    close(fds[0]);
    close(fds[1]);
    return "";
  }
  if (pid == 0)
  {
    // Whatever the module prints while loading is not ours to show.
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0)
    {
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    // The child closes its read end; its write end closes when it exits, and that is what ends the
    // parent's read loop.
    close(fds[0]);
    PluginHost plugin;
    std::string error;
    if (plugin.Load(path, &error))
    {
      const std::string name = plugin.EffectName();
      if (write(fds[1], name.data(), name.size()) < 0) _exit(1);
    }
    _exit(0);  // no effClose, no unloading: the child ends here either way
  }
  // The parent drops its own write end; otherwise read would never see end of file after the child
  // exits.
  close(fds[1]);
  std::string name;
  char buf[256];
  for (;;)
  {
    pollfd p = {fds[0], POLLIN, 0};
    // The timeout applies to each wait for data, not to the probe as a whole; on a timeout or a
    // poll error the child is killed and the result is "".
    const int ready = poll(&p, 1, kProbeMilliseconds);
    if (ready <= 0)
    {
      kill(pid, SIGKILL);
      name.clear();
      break;
    }
    const ssize_t n = read(fds[0], buf, sizeof buf);
    // End of file or a read error ends the loop, keeping what has been read so far.
    if (n <= 0) break;
    name.append(buf, static_cast<size_t>(n));
    // Past 1024 bytes, reading stops and the text so far is returned.
    if (name.size() > 1024) break;
  }
  close(fds[0]);
  int status = 0;
  // Reaps the child in every case, killed or exited, so no zombie is left.
  waitpid(pid, &status, 0);
  return name;
}

bool ResolvePlugin(const std::string& nameOrPath, std::string* path, std::string* error)
{
  // Any slash makes the argument a path, taken as it is without checking that the file exists.
  if (nameOrPath.find('/') != std::string::npos)
  {
    *path = nameOrPath;
    return true;
  }
  // dlopen would search the library path for a bare name; the user means the
  // file in front of them.
  if (IsRegularFile(nameOrPath))
  {
    *path = "./" + nameOrPath;
    return true;
  }
  const std::vector<std::string> folders = PluginSearchFolders();
  const std::vector<std::string> files = ListPluginFiles(folders);
  const std::string withSo = nameOrPath + ".so";
  // Every file is tried by file name before any is probed, so a file-name match never costs a
  // module load.
  for (const std::string& f : files)
  {
    const std::string n = NameOf(f);
    if (strcasecmp(n.c_str(), nameOrPath.c_str()) == 0 || strcasecmp(n.c_str(), withSo.c_str()) == 0)
    {
      *path = f;
      return true;
    }
  }
  // Loads each module in turn in a child and stops at the first whose reported name matches;
  // modules that fail, hang or report nothing are passed over.
  for (const std::string& f : files)
  {
    const std::string effect = ProbeEffectName(f);
    if (!effect.empty() && strcasecmp(effect.c_str(), nameOrPath.c_str()) == 0)
    {
      *path = f;
      return true;
    }
  }
  std::string where;
  for (const std::string& f : folders) where += (where.empty() ? "" : ", ") + f;
  *error =
      "no plug-in named '" + nameOrPath + "' (by file or effect name) in " + where + " (set VST_PATH to add folders)";
  return false;
}

}  // namespace qvrender
