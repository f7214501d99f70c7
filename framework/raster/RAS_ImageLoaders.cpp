/*
 * Keeps a process-wide list of image loaders, with the PNG loader first, and loads a file by
 * trying the loaders in order. A recursive mutex guards the list, and each call takes it
 * separately.
 */
#include <strings.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "framework/raster/RAS_PNG.h"

namespace
{

RAS_IBitmap* loadPNGFile(const char* filename, int checkName, RAS_IBitmap* bmp)
{
  if (!filename) return nullptr;
  if (checkName)
  {
    const char* dot = std::strrchr(filename, '.');
    // Only the text after the last dot counts, and case is ignored. "a.tar.PNG" passes and
    // "a.png.bak" does not.
    if (!dot || strcasecmp(dot, ".png") != 0) return nullptr;
  }
  return RAS_LoadPNG(filename, bmp);
}

const RAS_ImageLoader kPNGLoader = {"PNG files (*.PNG)", loadPNGFile};

struct LoaderList
{
  std::recursive_mutex mutex;
  std::vector<const RAS_ImageLoader*> loaders{&kPNGLoader};
};

LoaderList& loaderList()
{
  static LoaderList list;
  return list;
}

}  // namespace

int RAS_GetImageLoaderCount()
{
  LoaderList& l = loaderList();
  std::lock_guard<std::recursive_mutex> lock(l.mutex);
  return (int)l.loaders.size();
}

const RAS_ImageLoader* RAS_GetImageLoader(int index)
{
  LoaderList& l = loaderList();
  std::lock_guard<std::recursive_mutex> lock(l.mutex);
  return index >= 0 && index < (int)l.loaders.size() ? l.loaders[(size_t)index] : nullptr;
}

bool RAS_RegisterImageLoader(const RAS_ImageLoader* loader)
{
  if (!loader || !loader->load) return false;
  LoaderList& l = loaderList();
  std::lock_guard<std::recursive_mutex> lock(l.mutex);
  for (const RAS_ImageLoader* p : l.loaders)
    if (p == loader) return false;
  l.loaders.push_back(loader);
  return true;
}

RAS_IBitmap* RAS_LoadImage(const char* filename, RAS_IBitmap* bmp)
{
  for (int i = 0;; ++i)
  {
    // The lock is held only for each look-up. A loader therefore runs unlocked and may register
    // further loaders, which are tried later in this walk.
    const RAS_ImageLoader* loader = RAS_GetImageLoader(i);
    if (!loader) return nullptr;
    if (RAS_IBitmap* result = loader->load(filename, 1, bmp)) return result;
  }
}
