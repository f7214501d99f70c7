// Developer dumps: text files holding source code that makes the stored presets
// again, to be pasted into a plug-in's constructor. Nothing in a plug-in calls them.

#include <cstdio>
#include <string>

#include "framework/Base64.h"
#include "framework/FilePtr.h"
#include "framework/IEffectBase.h"

namespace
{

FilePtr OpenForWriting(const char* path)
{
  return FilePtr(path && path[0] ? std::fopen(path, "w") : nullptr);
}

void WriteBlobCall(std::FILE* f, const char* name, const ByteChunk& chunk)
{
  // The Base64 text is as long as the chunk needs: no fixed buffer in between.
  const std::string blob = Base64Encode(chunk.GetBytesPtr(), chunk.Size());
  std::fprintf(f, "MakePresetFromBlob(\"%s\", \"", name);
  std::fprintf(f, "%s\", %i);\n", blob.c_str(), chunk.Size());
}

}  // namespace

void IEffectBase::DumpPresetSrcCode(const char* path, const char** paramEnumNames)
{
  FilePtr f = OpenForWriting(path);
  if (!f) return;
  std::fprintf(f.get(), "  MakePresetFromNamedParams(\"name\", %d", NParams());
  for (int i = 0; i < NParams(); ++i)
  {
    const IParam* param = GetParam(i);
    char valueText[32];
    switch (param->Type())
    {
      case IParam::kTypeInt:
      case IParam::kTypeEnum:
      {
        const double v = param->Value();
        std::snprintf(valueText, sizeof(valueText), "%d",
                      v >= 2147483647.0    ? 2147483647
                      : v <= -2147483648.0 ? -2147483647 - 1
                                           : static_cast<int>(v));
        break;
      }
      case IParam::kTypeBool:
        std::snprintf(valueText, sizeof(valueText), "%s", param->Value() >= 0.5 ? "true" : "false");
        break;
      default:
        std::snprintf(valueText, sizeof(valueText), "%.6f", param->Value());
        break;
    }
    // A missing name table still gives compilable text: the index stands in.
    char indexText[16];
    std::snprintf(indexText, sizeof(indexText), "%d", i);
    const char* enumName = (paramEnumNames && paramEnumNames[i]) ? paramEnumNames[i] : indexText;
    std::fprintf(f.get(), ",\n    %s, %s", enumName, valueText);
  }
  std::fprintf(f.get(), ");\n");
}

void IEffectBase::DumpPresetBlob(const char* path)
{
  // Without a current preset there is nothing to dump, and no file is made.
  const IPreset* preset = GetPreset(GetCurrentPresetIdx());
  if (!preset) return;
  FilePtr f = OpenForWriting(path);
  if (!f) return;
  WriteBlobCall(f.get(), "name", preset->mChunk);
}

void IEffectBase::DumpBankBlob(const char* path)
{
  FilePtr f = OpenForWriting(path);
  if (!f) return;
  for (const auto& preset : mBank.Presets()) WriteBlobCall(f.get(), preset->mName, preset->mChunk);
}
