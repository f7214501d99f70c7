// Presets (the host's programs) and the state they store.

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "framework/Base64.h"
#include "framework/IEffectBase.h"
#include "framework/Log.h"
#include "framework/TextCopy.h"
#include "framework/Versions.h"

namespace
{

// Marks parameters that MakePresetFromNamedParams was not given.
constexpr double kUnnamedParam = 9.999e-8;

// The next variadic value, read as the parameter's kind demands.
double ReadTypedArg(const IParam* param, va_list* pArgs)
{
  // Bool, int and enum values are read as int and all others as double, so a caller must pass
  // exactly these types in parameter order; va_arg cannot check them.
  switch (param->Type())
  {
    case IParam::kTypeBool:
    case IParam::kTypeInt:
    case IParam::kTypeEnum:
      return static_cast<double>(va_arg(*pArgs, int));
    default:
      return va_arg(*pArgs, double);
  }
}

}  // namespace

IPreset* IEffectBase::GetPreset(int idx)
{
  return mBank.Get(idx);
}

void IEffectBase::MakePreset(const char* name, ...)
{
  // A full bank makes the call do nothing.
  IPreset* preset = mBank.NextFree();
  if (!preset) return;
  preset->mInitialized = true;
  CopyText(preset->mName, name);

  va_list args;
  va_start(args, name);
  // One double per parameter in index order, the layout UnserializeState reads back when the
  // preset is restored.
  for (int i = 0; i < NParams(); ++i)
  {
    const double v = ReadTypedArg(GetParam(i), &args);
    preset->mChunk.Put(&v);
  }
  va_end(args);
}

void IEffectBase::MakePresetFromNamedParams(const char* name, int nParamsNamed, ...)
{
  IPreset* preset = mBank.NextFree();
  if (!preset) return;
  preset->mInitialized = true;
  CopyText(preset->mName, name);

  // Every slot starts as the marker; e.g. with three parameters and only index 1 named as 0.5, the
  // chunk gets Value(0), 0.5, Value(2). A named value exactly equal to the marker is taken as
  // unnamed too.
  std::vector<double> values(static_cast<size_t>(NParams()), kUnnamedParam);
  va_list args;
  va_start(args, nParamsNamed);
  for (int i = 0; i < nParamsNamed; ++i)
  {
    // Each named entry is an int index followed by a value of that parameter's type.
    const int paramIdx = va_arg(args, int);
    const IParam* param = GetParam(paramIdx);
    if (!param) break;  // the value's type is unknown: nothing after it can be read
    values[static_cast<size_t>(paramIdx)] = ReadTypedArg(param, &args);
  }
  va_end(args);

  for (int i = 0; i < NParams(); ++i)
  {
    double v = values[static_cast<size_t>(i)];
    if (v == kUnnamedParam) v = GetParam(i)->Value();
    preset->mChunk.Put(&v);
  }
}

void IEffectBase::MakePresetFromChunk(const char* name, ByteChunk* pChunk)
{
  IPreset* preset = mBank.NextFree();
  if (!preset) return;
  preset->mInitialized = true;
  CopyText(preset->mName, name);
  preset->mChunk.PutChunk(pChunk);
}

void IEffectBase::MakePresetFromBlob(const char* name, const char* blob, int sizeOfChunk)
{
  // A negative size, or a chunk that cannot reach the full size, stores no preset.
  if (sizeOfChunk < 0) return;
  ByteChunk chunk;
  if (chunk.Resize(sizeOfChunk) != sizeOfChunk) return;
  Base64Decode(blob, chunk.GetBytesPtr(), sizeOfChunk);
  MakePresetFromChunk(name, &chunk);
}

void IEffectBase::MakeDefaultPreset(const char* name, int nPresets)
{
  // Each default takes the next free slot and stores the current parameter state; the loop stops
  // at the first full bank.
  for (int i = 0; i < nPresets; ++i)
  {
    IPreset* preset = mBank.NextFree();
    if (!preset) return;
    preset->mInitialized = true;
    CopyText(preset->mName, name ? name : "Empty");
    SerializeState(&preset->mChunk);
  }
}

void IEffectBase::EnsureDefaultPreset()
{
  // Asks for NPresets() defaults; NextFree ends it once no slot is left.
  MakeDefaultPreset("Empty", NPresets());
}

void IEffectBase::PruneUninitializedPresets()
{
  mBank.PruneUninitialized();
}

bool IEffectBase::RestorePreset(int idx)
{
  IPreset* preset = GetPreset(idx);
  if (!preset) return false;

  if (preset->mInitialized)
  {
    // A return of 0 or less means the chunk did not hold every parameter, and the current index is
    // left as it was.
    if (UnserializeState(&preset->mChunk, 0) <= 0) return false;
  }
  else
  {
    // An empty slot is not restored from: it gets a user preset name and stores what the
    // parameters hold now.
    preset->mInitialized = true;
    MakeDefaultUserPresetName(&mBank.Presets(), preset->mName);
    preset->mChunk.Clear();
    if (!SerializeState(&preset->mChunk)) return false;
  }

  // The index becomes current only after a successful restore; the host and editor hear of it
  // afterwards.
  mBank.SetCurrentIdx(idx);
  PresetsChangedByHost();
  RedrawParamControls();
  return true;
}

bool IEffectBase::RestorePreset(const char* name)
{
  const int idx = mBank.Find(name);
  return idx >= 0 && RestorePreset(idx);
}

const char* IEffectBase::GetPresetName(int idx) const
{
  return mBank.Name(idx);
}

void IEffectBase::ModifyCurrentPreset(const char* name)
{
  IPreset* preset = mBank.Current();
  if (!preset) return;
  // Cleared first because SerializeState appends to the chunk; a null or empty name keeps the
  // preset's old name.
  preset->mChunk.Clear();
  SerializeState(&preset->mChunk);
  if (name && name[0] != '\0') CopyText(preset->mName, name);
  Trace(__func__, __LINE__, "%d %s", mBank.CurrentIdx(), preset->mName);
}

void IEffectBase::MakeDefaultUserPresetName(const std::vector<std::unique_ptr<IPreset>>* pPresets, char* out,
                                            int outSize)
{
  IPresetBank::UserPresetName(pPresets, out, outSize);
}

// ---- State ---------------------------------------------------------------------------

bool IEffectBase::SerializeState(ByteChunk* pChunk)
{
  return SerializeParams(pChunk);
}

int IEffectBase::UnserializeState(ByteChunk* pChunk, int startPos)
{
  return UnserializeParams(pChunk, startPos);
}

bool IEffectBase::SerializeParams(ByteChunk* pChunk)
{
  if (!pChunk) return false;
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  for (int i = 0; i < NParams(); ++i)
  {
    const double v = GetParam(i)->Value();
    // A failed Put returns false with the chunk partly written.
    if (pChunk->Put(&v) <= 0) return false;
  }
  return true;
}

int IEffectBase::UnserializeParams(ByteChunk* pChunk, int startPos)
{
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  // A null chunk gives -1 and skips the loop.
  int pos = pChunk ? startPos : -1;
  for (int i = 0; i < NParams() && pos >= 0; ++i)
  {
    double v = 0.0;
    pos = pChunk->Get(&v, pos);
    // The first unreadable parameter is set to 0 and the loop ends, so later ones keep their
    // values: four parameters and a chunk of two doubles set indices 0 and 1 from it, 2 to 0,
    // leave 3, and return -1.
    if (pos < 0) v = 0.0;
    GetParam(i)->Set(v);
  }
  OnParamReset();
  return pos;
}

bool IEffectBase::CompareState(const unsigned char* data, int startPos)
{
  if (!data || startPos < 0) return false;
  for (int i = 0; i < NParams(); ++i)
  {
    double stored;
    // data must hold NParams() consecutive doubles from startPos.
    std::memcpy(&stored, data + startPos + static_cast<size_t>(i) * sizeof(double), sizeof(double));
    // Both sides as 32-bit floats (a host may have stored them that way); their
    // difference is taken exactly, in double, against the double threshold.
    const double diff =
        static_cast<double>(static_cast<float>(GetParam(i)->Value())) - static_cast<double>(static_cast<float>(stored));
    // Written as a negated less-than so that a NaN difference counts as unequal.
    if (!(std::fabs(diff) < 1e-5)) return false;
  }
  return true;
}

bool IEffectBase::SerializePresets(ByteChunk* pChunk)
{
  if (!pChunk) return false;
  for (int i = 0; i < NPresets(); ++i)
  {
    IPreset* preset = mBank.Get(i);
    if (pChunk->PutStr(preset->mName) <= 0) return false;
    Trace(__func__, __LINE__, "%d %s", i, preset->mName);
    const unsigned char initialized = preset->mInitialized ? 1 : 0;
    if (pChunk->Put(&initialized) <= 0) return false;
    if (preset->mInitialized && pChunk->PutChunk(&preset->mChunk) <= 0) return false;
  }
  return true;
}

int IEffectBase::UnserializePresets(ByteChunk* pChunk, int startPos)
{
  int pos = pChunk ? startPos : -1;
  for (int i = 0; i < NPresets() && pos >= 0; ++i)
  {
    IPreset* preset = mBank.Get(i);
    // Each entry's name is its own: a stored length of 0 is the empty name, not
    // the previous entry's, so a saved bank reads back to exactly what it held.
    std::string name;
    pos = pChunk->GetStr(&name, pos);
    if (pos < 0) break;
    // The old flag and name are kept so a damaged entry can be undone.
    const bool wasInitialized = preset->mInitialized;
    char oldName[kMaxPresetNameLen];
    CopyText(oldName, preset->mName);
    CopyText(preset->mName, name.c_str());
    Trace(__func__, __LINE__, "%d %s", i, preset->mName);

    unsigned char initialized = 0;
    pos = pChunk->Get(&initialized, pos);
    if (pos < 0) break;
    preset->mInitialized = initialized != 0;
    if (preset->mInitialized)
    {
      // The entry's values pass through the live parameters and are then stored back into the
      // preset's chunk, so the parameters end up holding the last entry read.
      pos = UnserializeState(pChunk, pos);
      if (pos > 0)
      {
        preset->mChunk.Clear();
        SerializeState(&preset->mChunk);
      }
      else
      {
        // A damaged entry must not leave a preset that claims a state it never got.
        preset->mInitialized = wasInitialized;
        CopyText(preset->mName, oldName);
      }
    }
  }
  // Puts the current preset's state back into the live parameters after the entries overwrote
  // them.
  RestorePreset(mBank.CurrentIdx());
  return pos;
}

void IEffectBase::InitChunkWithFrameworkVer(ByteChunk* pChunk)
{
  if (!pChunk) return;
  pChunk->Clear();
  // Two int32 values, magic then version, that GetFrameworkVerFromChunk reads in the same order.
  const int32_t magic = kChunkMagic, version = kFrameworkVersion;
  pChunk->Put(&magic);
  pChunk->Put(&version);
}

int IEffectBase::GetFrameworkVerFromChunk(ByteChunk* pChunk, int* pPos)
{
  if (!pChunk || !pPos || *pPos < 0) return 0;
  int32_t magic = 0;
  const int pos = pChunk->Get(&magic, *pPos);
  // Without the magic, 0 is returned and *pPos is left unchanged, so the caller reads the chunk
  // from where it started.
  if (pos < 0 || magic != kChunkMagic) return 0;
  int32_t version = 0;
  *pPos = pChunk->Get(&version, pos);
  // A short chunk leaves *pPos negative, which the loaders check.
  return *pPos < 0 ? 0 : version;
}
