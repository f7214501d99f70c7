#pragma once
// Internal: the process-wide FreeType library and the fontconfig look-ups,
// shared by every font. A font holds a reference, so the library outlives
// every font even when caches elsewhere are torn down after ours.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace ras_detail
{

struct FontFile
{
  std::string path;
  int index = 0;
  bool embolden = false;  // the system has no bold (italic) cut: synthesise it
  bool slant = false;
};

class FontSystem
{
public:
  static std::shared_ptr<FontSystem> Get();
  ~FontSystem();

  // The file for (family, bold, italic); false when fontconfig finds nothing.
  bool Resolve(const char* family, bool bold, bool italic, FontFile* out);
  // FT_New_Face and FT_Done_Face must not run concurrently on one library.
  FT_Face OpenFace(const FontFile& file);
  void CloseFace(FT_Face face);

  std::recursive_mutex& mutex() { return mMutex; }

private:
  FontSystem() = default;
  bool init();

  std::recursive_mutex mMutex;
  FT_Library mLibrary = nullptr;
  void* mConfig = nullptr;  // FcConfig
  std::map<std::string, FontFile> mResolved;
};

}  // namespace ras_detail
