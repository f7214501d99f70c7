/*
 * Answers the editor's path queries from the process and its environment, with no display needed.
 * The host's folder comes from /proc/self/exe, the plug-in's from dladdr, and the desktop and
 * config folders from HOME, XDG_CONFIG_HOME or the password database. Each result ends in '/', or
 * is empty when it cannot be found.
 */
#include "framework/graphics/platform/LinuxDesktopPaths.h"

#include <dlfcn.h>
#include <limits.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace
{

std::string DirectoryOf(const std::string& file)
{
  // The trailing slash is kept: "/usr/bin/host" gives "/usr/bin/", and a name with no slash gives
  // an empty string.
  const size_t slash = file.rfind('/');
  return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

std::string HomeDirectory()
{
  if (const char* home = std::getenv("HOME"))
    if (*home) return home;
  std::vector<char> buf(16384);
  passwd pw;
  passwd* result = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result && result->pw_dir)
    return result->pw_dir;
  return std::string();
}

std::string WithSlash(std::string dir)
{
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

namespace linuxdesktop
{

void HostPath(std::string* pPath)
{
  if (!pPath) return;
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  *pPath = n > 0 ? DirectoryOf(std::string(buf, (size_t)n)) : std::string();
}

void PluginPath(std::string* pPath)
{
  if (!pPath) return;
  Dl_info info;
  // This function's own address lies in the module this file is linked into, so dladdr names that
  // module and not the host. realpath resolves links; when it fails, the name as loaded is used.
  if (dladdr(reinterpret_cast<void*>(&PluginPath), &info) && info.dli_fname)
  {
    char resolved[PATH_MAX];
    *pPath = DirectoryOf(realpath(info.dli_fname, resolved) ? resolved : info.dli_fname);
  }
  else
    pPath->clear();
}

void DesktopPath(std::string* pPath)
{
  if (!pPath) return;
  const std::string home = HomeDirectory();
  *pPath = home.empty() ? std::string() : WithSlash(home) + "Desktop/";
}

void AppSupportPath(std::string* pPath)
{
  if (!pPath) return;
  // Only an absolute XDG_CONFIG_HOME is used; a relative or empty one falls back to
  // $HOME/.config/.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"))
    if (*config == '/')
    {
      *pPath = WithSlash(config);
      return;
    }
  const std::string home = HomeDirectory();
  *pPath = home.empty() ? std::string() : WithSlash(home) + ".config/";
}

}  // namespace linuxdesktop
