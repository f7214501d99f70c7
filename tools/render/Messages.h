#pragma once
// What the renderer tells its user on standard error, by level: errors always
// (one line each), warnings and notes unless --quiet, and with --verbose the
// host's conversation with the plug-in as well.

#include <cstdio>
#include <string>

namespace qvrender
{

class Messages
{
public:
  enum class ELevel
  {
    kQuiet,
    kNormal,
    kVerbose
  };
  Messages(FILE* err, ELevel level) : mErr(err), mLevel(level) {}

  // Prints "quorvel-render: error: ..." and returns the exit code of a failure.
  int Error(const std::string& text) const;
  void Warning(const std::string& text) const;
  void Note(const std::string& text) const;
  void Verbose(const std::string& text) const;
  bool IsVerbose() const { return mLevel == ELevel::kVerbose; }
  bool IsQuiet() const { return mLevel == ELevel::kQuiet; }

private:
  void Line(const char* kind, const std::string& text) const;
  FILE* mErr;
  ELevel mLevel;
};

}  // namespace qvrender
