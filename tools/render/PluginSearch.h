#pragma once
// Finding the plug-in a user names, as Linux VST hosts look for them: a path
// (anything with a slash) is taken as it is, and so is the name of a file in
// the current folder; any other name is looked for in the folders of
// $VST_PATH and $LXVST_PATH, then ~/.vst, /usr/local/lib/vst and /usr/lib/vst,
// each with its subfolders: first as a file name (with or without ".so"),
// then as the effect name the plug-in reports. Names match without regard to
// case.

#include <string>
#include <vector>

namespace qvrender
{

// The folders searched, in order, without duplicates.
std::vector<std::string> PluginSearchFolders();

// Every *.so under the folders, folder by folder, files before subfolders,
// each folder's entries in name order.
std::vector<std::string> ListPluginFiles(const std::vector<std::string>& folders);

// false, with a one-line reason, when nothing of that name is found.
bool ResolvePlugin(const std::string& nameOrPath, std::string* path, std::string* error);

// The effect name a plug-in reports, read in a child process so that a module
// that crashes or hangs while loading cannot take the search down with it.
// "" when it cannot be read.
std::string ProbeEffectName(const std::string& path);

}  // namespace qvrender
