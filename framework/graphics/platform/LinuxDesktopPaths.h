#pragma once
// The editor's path queries on Linux, shared by the backends: they need no
// display. Directories end with '/'; an unknown one is "".

#include <string>

namespace linuxdesktop
{

// The directory of the running program (the host).
void HostPath(std::string* pPath);
// The directory of the module this code is linked into (the plug-in's .so).
void PluginPath(std::string* pPath);
// $HOME/Desktop/.
void DesktopPath(std::string* pPath);
// $XDG_CONFIG_HOME/, else $HOME/.config/.
void AppSupportPath(std::string* pPath);

}  // namespace linuxdesktop
