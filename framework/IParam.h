#pragma once
// One automatable parameter. The host and the editor speak normalised values
// (0..1), the engine reads real values; IParam owns the mapping between the two
// (real = min + n^shape * (max - min)), the rounding of stepped kinds and the text
// shown to the host for a value.

#include <vector>

constexpr int kMaxParamNameLen = 32;  // name, label, group and display-text fields

class IParam
{
public:
  enum EParamType : int
  {
    kTypeNone = 0,
    kTypeBool = 1,
    kTypeInt = 2,
    kTypeEnum = 3,
    kTypeDouble = 4
  };

  // GetDisplayForHost writes at most this many bytes, terminator included: a
  // display text is at most 31 characters, and a number is cut to 31 characters.
  static constexpr int kMaxDisplayLen = kMaxParamNameLen;

  IParam();

  // Each Init sets the kind only while it is still none, copies the texts (cut to
  // 31 characters) and never clears the display texts.
  void InitBool(const char* name, bool defaultVal, const char* label = "", const char* group = "");
  void InitEnum(const char* name, int defaultVal, int nEnums, const char* label = "", const char* group = "");
  void InitInt(const char* name, int defaultVal, int minVal, int maxVal, const char* label = "",
               const char* group = "");
  void InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                  const char* label = "", const char* group = "", double shape = 1.0);

  // Appends a text shown instead of the number for an integer value (cut to 31
  // characters).
  void SetDisplayText(int value, const char* text);
  // 0.0 is ignored.
  void SetShape(double shape);

  double Value() const { return mValue; }
  // Clamped to [min, max], no step rounding. A NaN gives the default value.
  void Set(double value);
  // min + n^shape * (max - min), rounded half-up to the step for stepped kinds,
  // capped at max (a NaN gives max); there is no cap at the low end.
  void SetNormalized(double normalizedValue);
  double GetNormalized() const;
  // The normalised form of a real value, clamped to the range first.
  double GetNormalized(double nonNormalizedValue) const;
  // The real value for a normalised one, neither rounded nor clamped.
  double GetNonNormalized(double normalizedValue) const;
  // The value read as decibels, as a linear gain.
  double DBToAmp() const;
  void GetBounds(double* pMin, double* pMax) const;
  double GetMin() const { return mMin; }
  double GetMax() const { return mMax; }
  double GetStep() const { return mStep; }
  double GetShape() const { return mShape; }
  double GetDefault() const { return mDefault; }
  int GetPrecision() const { return mDisplayPrecision; }
  EParamType Type() const { return mType; }

  const char* GetNameForHost() const { return mName; }
  // "" when the current value (truncated toward zero) has a non-empty display text.
  const char* GetLabelForHost() const;
  const char* GetParamGroupForHost() const { return mParamGroup; }

  // Writes the text for a value into out: its display text when asked for and
  // there is one, else the number ("%d" truncated toward zero when the precision
  // is 0, else "%.*f"), negated when the negate-display flag is set. Writes at most
  // min(outSize, kMaxDisplayLen) bytes including the terminator; nothing when out
  // is null or outSize < 1.
  void GetDisplayForHost(double value, bool normalized, char* out, bool withDisplayText = true,
                         int outSize = kMaxDisplayLen) const;
  void GetDisplayForHost(char* out, bool withDisplayText = true, int outSize = kMaxDisplayLen) const
  {
    GetDisplayForHost(mValue, false, out, withDisplayText, outSize);
  }

  // The first display text of value v, or "".
  const char* GetDisplayText(int v) const;
  int GetNDisplayTexts() const { return static_cast<int>(mDisplayTexts.size()); }
  // Text of record idx and, when pValue is given, its value; "" (value untouched)
  // for an index outside the records.
  const char* GetDisplayTextAtIdx(int idx, int* pValue = nullptr) const;
  // Finds the first record whose text equals text exactly (case-sensitive).
  bool MapDisplayText(const char* text, int* pValue) const;

  bool GetNegateDisplay() const { return mNegateDisplay; }
  void SetNegateDisplay(bool negate) { mNegateDisplay = negate; }

private:
  struct DisplayText
  {
    int mValue;
    char mText[kMaxParamNameLen];
  };

  void InitTexts(const char* name, const char* label, const char* group);

  EParamType mType = kTypeNone;
  double mValue = 0.0;
  double mMin = 0.0;
  double mMax = 1.0;
  double mStep = 1.0;
  double mShape = 1.0;
  double mDefault = 0.0;
  int mDisplayPrecision = 0;
  char mName[kMaxParamNameLen];
  char mLabel[kMaxParamNameLen];
  char mParamGroup[kMaxParamNameLen];
  bool mNegateDisplay = false;
  std::vector<DisplayText> mDisplayTexts;
};
