/*
 * Keeps one FreeType library and one private fontconfig configuration per process, shared through
 * a reference-counted singleton. Get builds it on first use. Resolve turns a family and style into
 * a font file path and face index and caches each answer it finds. OpenFace and CloseFace create
 * and release FreeType faces. One recursive mutex guards the cache and every face creation and
 * release, so a caller already holding mutex() can call these without deadlock.
 */
#include "framework/raster/RAS_FontSystem.h"

#include <fontconfig/fontconfig.h>

namespace ras_detail
{

std::shared_ptr<FontSystem> FontSystem::Get()
{
  // Built once, on the first call. When init fails, the instance stays null, and every later call
  // returns null without trying again.
  static std::shared_ptr<FontSystem> instance = []
  {
    std::shared_ptr<FontSystem> s(new FontSystem());
    if (!s->init()) s.reset();
    return s;
  }();
  return instance;
}

bool FontSystem::init()
{
  if (FT_Init_FreeType(&mLibrary) != 0)
  {
    mLibrary = nullptr;
    return false;
  }
  // A private configuration, so that nothing we do disturbs fontconfig users
  // elsewhere in the host, and everything we load goes with us.
  mConfig = FcInitLoadConfigAndFonts();
  return true;
}

FontSystem::~FontSystem()
{
  if (mConfig) FcConfigDestroy((FcConfig*)mConfig);
  if (mLibrary) FT_Done_FreeType(mLibrary);
}

bool FontSystem::Resolve(const char* family, bool bold, bool italic, FontFile* out)
{
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  // The key joins the family with the requested style. Bold alone gives "Arial|b", bold italic
  // gives "Arial|bi", and neither gives "Arial|". A null family and an empty one share a key.
  // Failed look-ups are never stored, so they are tried again each time.
  const std::string key = std::string(family ? family : "") + (bold ? "|b" : "|") + (italic ? "i" : "");
  auto it = mResolved.find(key);
  if (it != mResolved.end())
  {
    *out = it->second;
    return true;
  }
  if (!mConfig) return false;

  FcPattern* pat = FcPatternCreate();
  if (!pat) return false;
  // Mac faces the system will not have map to their kind: Monaco is the
  // classic monospace face.
  const bool mono = !family || !*family || std::string(family) == "Monaco";
  FcPatternAddString(pat, FC_FAMILY, (const FcChar8*)(mono ? "monospace" : family));
  FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  FcConfigSubstitute((FcConfig*)mConfig, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch((FcConfig*)mConfig, pat, &result);
  FcPatternDestroy(pat);
  if (!match) return false;

  FcChar8* file = nullptr;
  int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
  bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
  if (ok)
  {
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    FontFile f;
    f.path = (const char*)file;
    f.index = index;
    // Boldness or slant is synthesised only when it was asked for and the match lacks it. If
    // fontconfig reports no weight, the regular default means a bold request is emboldened.
    f.embolden = bold && weight < FC_WEIGHT_DEMIBOLD;
    f.slant = italic && slant == FC_SLANT_ROMAN;
    mResolved[key] = f;
    *out = f;
  }
  FcPatternDestroy(match);
  return ok;
}

FT_Face FontSystem::OpenFace(const FontFile& file)
{
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  FT_Face face = nullptr;
  // Returns null when there is no library or FreeType cannot open the file at that index.
  if (!mLibrary || FT_New_Face(mLibrary, file.path.c_str(), file.index, &face) != 0) return nullptr;
  return face;
}

void FontSystem::CloseFace(FT_Face face)
{
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  if (face) FT_Done_Face(face);
}

}  // namespace ras_detail
