/*
 * Holds one parameter's range, step, shape and texts, and converts between the host's normalised
 * values and real values. Each Init sets the range and the default for its kind. SetNormalized and
 * GetNormalized run the power curve in opposite directions, and GetDisplayForHost turns a value
 * into text, preferring a display text recorded for its integer part.
 */
#include "framework/IParam.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/TextCopy.h"

namespace
{

// Truncation toward zero that stays defined for values outside int (and NaN).
int TruncToInt(double v)
{
  // NaN is the only value not equal to itself; these guards keep NaN and out-of-range doubles away
  // from the int conversion.
  if (!(v == v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

}  // namespace

IParam::IParam()
{
  mName[0] = mLabel[0] = mParamGroup[0] = '\0';
}

void IParam::InitTexts(const char* name, const char* label, const char* group)
{
  CopyText(mName, name);
  CopyText(mLabel, label);
  CopyText(mParamGroup, group);
}

void IParam::InitBool(const char* name, bool defaultVal, const char* label, const char* group)
{
  // Only the first Init decides the kind; a later Init of another kind replaces the range and
  // texts but keeps the kind.
  if (mType == kTypeNone) mType = kTypeBool;
  InitTexts(name, label, group);
  mValue = defaultVal ? 1.0 : 0.0;
  mMin = 0.0;
  mMax = 1.0;
  mDefault = mValue;
  mDisplayPrecision = 0;
  mStep = 1.0;
  mShape = 1.0;
  SetDisplayText(0, "off");
  SetDisplayText(1, "on");
}

void IParam::InitEnum(const char* name, int defaultVal, int nEnums, const char* label, const char* group)
{
  if (mType == kTypeNone) mType = kTypeEnum;
  InitTexts(name, label, group);
  mValue = defaultVal;
  mMin = 0.0;
  const double lastEntry = static_cast<double>(nEnums) - 1.0;  // no int overflow for any count
  // The range is at least 0..1, so GetNormalized never divides by a zero range, even for a
  // one-entry enum.
  mMax = lastEntry > 1.0 ? lastEntry : 1.0;
  mDefault = mValue;
  mDisplayPrecision = 0;
  mStep = 1.0;
  mShape = 1.0;
}

void IParam::InitInt(const char* name, int defaultVal, int minVal, int maxVal, const char* label, const char* group)
{
  if (mType == kTypeNone) mType = kTypeInt;
  InitTexts(name, label, group);
  mValue = defaultVal;
  mMin = minVal;
  // This is computed in double so that a minVal of INT_MAX cannot overflow; for example, min 5 and
  // max 3 become 5..6.
  const double lowestMax = static_cast<double>(minVal) + 1.0;
  mMax = maxVal > lowestMax ? maxVal : lowestMax;
  mDefault = mValue;
  mDisplayPrecision = 0;
  mStep = 1.0;
  mShape = 1.0;
}

void IParam::InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                        const char* label, const char* group, double shape)
{
  if (mType == kTypeNone) mType = kTypeDouble;
  InitTexts(name, label, group);
  mValue = defaultVal;
  mMin = minVal;
  mMax = (minVal + step > maxVal) ? minVal + step : maxVal;
  mStep = step;
  mDefault = mValue;

  // Decimals shown: how many times the step must be multiplied by ten before it is
  // whole, at most six.
  if (std::floor(step) == step)
    mDisplayPrecision = 0;
  else
  {
    // For example, step 0.5 is whole after one multiplication, giving precision 1, and step 0.25
    // needs two, giving 2. A step still not whole after five multiplications keeps 6.
    mDisplayPrecision = 6;
    double p = step;
    for (int i = 1; i <= 5; ++i)
    {
      p *= 10.0;
      if (std::floor(p) == p)
      {
        mDisplayPrecision = i;
        break;
      }
    }
  }
  SetShape(shape);
}

void IParam::SetDisplayText(int value, const char* text)
{
  DisplayText dt;
  dt.mValue = value;
  CopyText(dt.mText, text);
  mDisplayTexts.push_back(dt);
}

void IParam::SetShape(double shape)
{
  // With zero, every normalised value would map to max, and GetNormalized would raise to 1 / 0.
  if (shape != 0.0) mShape = shape;
}

void IParam::Set(double value)
{
  if (!(value == value))
  {
    // A NaN from a damaged state must not reach the engine.
    mValue = mDefault;
    return;
  }
  mValue = value < mMin ? mMin : (value > mMax ? mMax : value);
}

void IParam::SetNormalized(double normalizedValue)
{
  double v = mMin + std::pow(normalizedValue, mShape) * (mMax - mMin);
  // Stepped kinds round to the nearest step: for an integer range 0..10, 0.34 gives 3.4 and then
  // 3.
  if (mType != kTypeDouble) v = std::floor(v / mStep + 0.5) * mStep;
  mValue = (v < mMax) ? v : mMax;  // a NaN fails the comparison and gives max
}

double IParam::GetNormalized() const
{
  return GetNormalized(mValue);
}

double IParam::GetNormalized(double nonNormalizedValue) const
{
  double v = nonNormalizedValue;
  if (!(v == v) || v < mMin) v = mMin;
  if (v > mMax) v = mMax;
  // This inverts the curve: with range 0..10 and shape 2, 2.5 gives sqrt(0.25) = 0.5, and
  // SetNormalized(0.5) gives back 2.5.
  return std::pow((v - mMin) / (mMax - mMin), 1.0 / mShape);
}

double IParam::GetNonNormalized(double normalizedValue) const
{
  return mMin + std::pow(normalizedValue, mShape) * (mMax - mMin);
}

double IParam::DBToAmp() const
{
  // For example, 0 dB gives 1.0 and 20 dB gives about 10.
  return std::exp(mValue * 0.1151292546497);
}

void IParam::GetBounds(double* pMin, double* pMax) const
{
  if (pMin) *pMin = mMin;
  if (pMax) *pMax = mMax;
}

const char* IParam::GetLabelForHost() const
{
  const char* displayText = GetDisplayText(TruncToInt(mValue));
  // A value with its own text, such as a bool's "on", is shown without the label.
  return displayText[0] != '\0' ? "" : mLabel;
}

void IParam::GetDisplayForHost(double value, bool normalized, char* out, bool withDisplayText, int outSize) const
{
  if (!out || outSize < 1) return;
  const size_t size = static_cast<size_t>(outSize < kMaxDisplayLen ? outSize : kMaxDisplayLen);

  if (normalized) value = GetNonNormalized(value);

  if (withDisplayText)
  {
    // This truncates toward zero, so a bool at 0.9 shows "off".
    const char* displayText = GetDisplayText(TruncToInt(value));
    if (displayText[0] != '\0')
    {
      CopyText(out, size, displayText);
      return;
    }
  }

  const double v = mNegateDisplay ? -value : value;
  // snprintf cuts the number to size - 1 characters and always terminates it.
  if (mDisplayPrecision == 0)
    std::snprintf(out, size, "%d", TruncToInt(v));
  else
    std::snprintf(out, size, "%.*f", mDisplayPrecision, v);
}

const char* IParam::GetDisplayText(int v) const
{
  // With two records for one value, only the first is ever found.
  for (const DisplayText& dt : mDisplayTexts)
    if (dt.mValue == v) return dt.mText;
  return "";
}

const char* IParam::GetDisplayTextAtIdx(int idx, int* pValue) const
{
  if (idx < 0 || idx >= GetNDisplayTexts()) return "";
  const DisplayText& dt = mDisplayTexts[static_cast<size_t>(idx)];
  if (pValue) *pValue = dt.mValue;
  return dt.mText;
}

bool IParam::MapDisplayText(const char* text, int* pValue) const
{
  if (!text) return false;
  for (const DisplayText& dt : mDisplayTexts)
  {
    if (std::strcmp(dt.mText, text) == 0)
    {
      if (pValue) *pValue = dt.mValue;
      return true;
    }
  }
  return false;
}
