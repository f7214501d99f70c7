/*
 * Makes a fresh, uniquely named directory in the system temp folder and deletes it with its
 * contents when the object goes away; the free functions read and write whole files in binary
 * mode.
 */
#include "TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

TempDir::TempDir()
{
  std::string tmpl = (std::filesystem::temp_directory_path() / "qv_framework_XXXXXX").string();
  // mkdtemp rewrites the XXXXXX in place; on failure mDir stays empty and the destructor removes
  // nothing.
  if (mkdtemp(tmpl.data())) mDir = tmpl;
}

TempDir::~TempDir()
{
  std::error_code ec;
  if (!mDir.empty()) std::filesystem::remove_all(mDir, ec);
}

std::string ReadFileBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
