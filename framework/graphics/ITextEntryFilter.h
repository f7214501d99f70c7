#pragma once
// What a typed-value field accepts: for a parameter, only the characters its
// kind can use ("0123456789-+" for bool, int and enum, "0123456789.-+" for
// double, none for a parameter of no kind) up to the control's maximum length.
// Every backend's field checks each new content with it and refuses a
// keystroke that fails.

#include <string>

class IParam;

class ITextEntryFilter
{
public:
  // No filter: every content is accepted.
  ITextEntryFilter() = default;
  // The filter of a field for this parameter (null: no filter).
  ITextEntryFilter(const IParam* pParam, int maxLength);

  bool Accepts(const char* contents) const;
  bool IsActive() const { return mActive; }
  const std::string& AcceptedChars() const { return mAccepted; }
  int MaxLength() const { return mMaxLength; }

private:
  bool mActive = false;
  std::string mAccepted;
  int mMaxLength = 0;
};
