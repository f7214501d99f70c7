/*
 * Builds and applies a typed-field filter: the characters the parameter's type allows, plus a
 * maximum length.
 */
#include "framework/graphics/ITextEntryFilter.h"

#include <cstring>

#include "framework/IParam.h"

ITextEntryFilter::ITextEntryFilter(const IParam* pParam, int maxLength)
{
  if (!pParam) return;
  mActive = true;
  mMaxLength = maxLength;
  switch (pParam->Type())
  {
    case IParam::kTypeBool:
    case IParam::kTypeInt:
    case IParam::kTypeEnum:
      mAccepted = "0123456789-+";
      break;
    case IParam::kTypeDouble:
      mAccepted = "0123456789.-+";
      break;
    // Other types leave the accepted set empty, so only empty content passes.
    default:
      break;
  }
}

bool ITextEntryFilter::Accepts(const char* contents) const
{
  if (!mActive) return true;
  if (!contents) return false;
  const size_t len = std::strlen(contents);
  // A negative maximum rejects every content, even empty.
  if ((long long)len > (long long)mMaxLength) return false;
  for (size_t i = 0; i < len; ++i)
    if (mAccepted.find(contents[i]) == std::string::npos) return false;
  return true;
}
