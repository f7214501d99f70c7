// The build's Turtle generator for one LV2 module: it is linked from the same
// plug-in objects as the module, makes one instance and writes the bundle's
// manifest, the plug-in's description and its presets from it.
//
//   <generator> BUNDLE_DIR BINARY PLUGIN_TTL [--x11-ui]
//
// --x11-ui: the module carries the X11 UI (it links the X11 editor backend;
// the generator itself draws nothing and links the headless one).
//
// A file whose content is unchanged is left untouched, so hosts and the build
// see no change where there is none.

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "framework/lv2/IEffectLV2.h"
#include "framework/lv2/LV2Description.h"
#include "framework/lv2/LV2Turtle.h"

namespace
{

bool WriteIfChanged(const std::string& path, const std::string& text)
{
  {
    std::ifstream in(path, std::ios::binary);
    if (in)
    {
      std::ostringstream old;
      old << in.rdbuf();
      if (old.str() == text) return true;
    }
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv)
{
  const bool x11UI = argc == 5 && std::string(argv[4]) == "--x11-ui";
  if (argc != 4 && !x11UI)
  {
    std::fprintf(stderr, "usage: %s BUNDLE_DIR BINARY PLUGIN_TTL [--x11-ui]\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  IInstanceInfo info;
  info.mPluginURI = PluginLV2Description().mURI;
  std::unique_ptr<IEffectLV2> plug(CreatePluginInstance(info));
  if (!plug)
  {
    std::fprintf(stderr, "%s: the plug-in could not be made\n", argv[0]);
    return 1;
  }
  LV2BundleFiles files;
  files.mPluginFile = argv[3];
  files.mX11UI = x11UI;
  std::string error;
  if (!MakeLV2Bundle(plug.get(), PluginLV2Description(), argv[2], &files, &error))
  {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
    return 1;
  }
  if (!WriteIfChanged(dir + "/manifest.ttl", files.mManifest) ||
      !WriteIfChanged(dir + "/" + files.mPluginFile, files.mPlugin) ||
      !WriteIfChanged(dir + "/presets.ttl", files.mPresets))
  {
    std::fprintf(stderr, "%s: cannot write into %s\n", argv[0], dir.c_str());
    return 1;
  }
  return 0;
}
