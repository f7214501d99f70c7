#include "framework/raster/RAS_Resources.h"

#include <cstring>

#include "framework/raster/RAS_PNG.h"

// Defined by the source that qv_embed_resources generates for a module; a
// module without resources leaves it unresolved (null).
extern const RAS_ResourceTable* RAS_BundleResources() __attribute__((weak));

namespace
{

// Base name of path: after the last '/' and before the last '.' of that part.
void baseName(const char* path, const char** start, size_t* len)
{
  const char* b = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') b = p + 1;
  const char* dot = std::strrchr(b, '.');
  *start = b;
  *len = dot ? (size_t)(dot - b) : std::strlen(b);
}

}  // namespace

const RAS_ResourceTable* RAS_GetBundleResources()
{
  return RAS_BundleResources ? RAS_BundleResources() : nullptr;
}

const RAS_Resource* RAS_FindResource(const RAS_ResourceTable* table, const char* name)
{
  if (!table || !name || !table->entries) return nullptr;
  const char* key;
  size_t len;
  baseName(name, &key, &len);
  for (int i = 0; i < table->count; ++i)
  {
    const RAS_Resource& r = table->entries[i];
    if (r.name && std::strlen(r.name) == len && std::memcmp(r.name, key, len) == 0) return &r;
  }
  return nullptr;
}

RAS_IBitmap* RAS_LoadPNGFromNamedResource(const RAS_ResourceTable* table, const char* name, RAS_IBitmap* bmp)
{
  if (!name || std::strlen(name) > 400) return nullptr;
  const RAS_Resource* r = RAS_FindResource(table, name);
  return r ? RAS_LoadPNGFromMemory(r->data, r->size, bmp) : nullptr;
}

RAS_IBitmap* RAS_LoadPNGFromNamedResource(const char* name, RAS_IBitmap* bmp)
{
  return RAS_LoadPNGFromNamedResource(RAS_GetBundleResources(), name, bmp);
}
