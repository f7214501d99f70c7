#pragma once
// A private directory under the system's temp folder, removed with its files.

#include <string>

class TempDir
{
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string Path(const std::string& fileName) const { return mDir + "/" + fileName; }

private:
  std::string mDir;
};

// Whole-file helpers for building damaged files from good ones.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
