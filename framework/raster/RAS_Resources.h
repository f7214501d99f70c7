#pragma once
// Files compiled into a module, found by base name.
//
// The CMake helper qv_embed_resources(target DIR dir [FUNCTION name]) turns
// every *.png of dir into a table compiled into target. By default the table
// becomes the module's own bundle (RAS_BundleResources, used by
// RAS_LoadPNGFromNamedResource(name, bmp)); with FUNCTION it is returned by a
// function of that name instead, declared as
//   const RAS_ResourceTable* name();

#include <cstddef>

struct RAS_Resource
{
  const char* name;  // base file name: no directory, no extension
  const unsigned char* data;
  size_t size;
};

struct RAS_ResourceTable
{
  const char* bundleId;
  const RAS_Resource* entries;  // sorted by name
  int count;
};

// The entry for name, which may carry a directory and an extension: both are
// ignored, as the editor's bundle look-up ignores them.
// Null when there is none.
const RAS_Resource* RAS_FindResource(const RAS_ResourceTable* table, const char* name);

// The table compiled into this module by qv_embed_resources, or null.
const RAS_ResourceTable* RAS_GetBundleResources();
