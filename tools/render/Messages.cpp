#include "tools/render/Messages.h"

namespace qvrender
{

void Messages::Line(const char* kind, const std::string& text) const
{
  // Texts from plug-ins and files may hold line breaks; a message stays one line.
  std::string t = text;
  for (char& c : t)
    if (c == '\n' || c == '\r') c = ' ';
  std::fprintf(mErr, "quorvel-render: %s%s\n", kind, t.c_str());
  std::fflush(mErr);
}

int Messages::Error(const std::string& text) const
{
  Line("error: ", text);
  return 1;
}

void Messages::Warning(const std::string& text) const
{
  if (mLevel != ELevel::kQuiet) Line("warning: ", text);
}

void Messages::Note(const std::string& text) const
{
  if (mLevel != ELevel::kQuiet) Line("", text);
}

void Messages::Verbose(const std::string& text) const
{
  if (mLevel == ELevel::kVerbose) Line("", text);
}

}  // namespace qvrender
