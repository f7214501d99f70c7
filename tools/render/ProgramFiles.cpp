#include "tools/render/ProgramFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/render/PluginHost.h"

namespace qvrender
{
namespace
{

constexpr size_t kProgramHeader = 56;  // up to and including the name field
constexpr size_t kBankHeader = 156;    // up to the first record or the chunk size
constexpr size_t kNameField = 28;
constexpr size_t kMaxFileBytes = size_t(1) << 30;

void PutU32(std::vector<uint8_t>* out, uint32_t v)
{
  out->push_back(static_cast<uint8_t>(v >> 24));
  out->push_back(static_cast<uint8_t>(v >> 16));
  out->push_back(static_cast<uint8_t>(v >> 8));
  out->push_back(static_cast<uint8_t>(v));
}
void PutMagic(std::vector<uint8_t>* out, const char* m)
{
  out->insert(out->end(), m, m + 4);
}
void PutFloat(std::vector<uint8_t>* out, float f)
{
  uint32_t u;
  std::memcpy(&u, &f, 4);
  PutU32(out, u);
}
void PutName(std::vector<uint8_t>* out, const std::string& name)
{
  // At most 27 characters and the terminator, NUL-padded.
  uint8_t field[kNameField] = {0};
  std::memcpy(field, name.data(), std::min(name.size(), kNameField - 1));
  out->insert(out->end(), field, field + kNameField);
}
void SetU32At(std::vector<uint8_t>* out, size_t at, uint32_t v)
{
  (*out)[at] = static_cast<uint8_t>(v >> 24);
  (*out)[at + 1] = static_cast<uint8_t>(v >> 16);
  (*out)[at + 2] = static_cast<uint8_t>(v >> 8);
  (*out)[at + 3] = static_cast<uint8_t>(v);
}

uint32_t GetU32(const uint8_t* p)
{
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
float GetFloat(const uint8_t* p)
{
  const uint32_t u = GetU32(p);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}
bool MagicAt(const std::vector<uint8_t>& b, size_t at, const char* m)
{
  return at + 4 <= b.size() && std::memcmp(b.data() + at, m, 4) == 0;
}
std::string NameAt(const uint8_t* p)
{
  return std::string(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), kNameField));
}

// Program header common to a file and a bank record (offsets 0..55).
void PutProgramHeader(std::vector<uint8_t>* out, PluginHost& plugin, const char* fxMagic, uint32_t size,
                      const std::string& name)
{
  PutMagic(out, "CcnK");
  PutU32(out, size);
  PutMagic(out, fxMagic);
  PutU32(out, 1);
  PutU32(out, static_cast<uint32_t>(plugin.UniqueID()));
  PutU32(out, static_cast<uint32_t>(plugin.Version()));
  PutU32(out, static_cast<uint32_t>(plugin.NumParams()));
  PutName(out, name);
}

void PutParameterRecord(std::vector<uint8_t>* out, PluginHost& plugin)
{
  PutProgramHeader(out, plugin, "FxCk", 0, plugin.CurrentProgramName());
  for (int i = 0; i < plugin.NumParams(); ++i) PutFloat(out, plugin.GetParameter(i));
}

void PutStoredRecord(std::vector<uint8_t>* out, PluginHost& plugin, const StoredProgram& stored)
{
  PutProgramHeader(out, plugin, "FxCk", 0, stored.name);
  for (float v : stored.values) PutFloat(out, v);
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error)
{
  errno = 0;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f)
  {
    *error = "cannot open '" + path + "': " + std::strerror(errno ? errno : ENOENT);
    return false;
  }
  bytes->clear();
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
  {
    bytes->insert(bytes->end(), buf, buf + n);
    if (bytes->size() > kMaxFileBytes) break;
  }
  const bool bad = std::ferror(f) != 0 || bytes->size() > kMaxFileBytes;
  std::fclose(f);
  if (bad)
  {
    *error = "cannot read '" + path + "'";
    return false;
  }
  return true;
}

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error)
{
  errno = 0;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f)
  {
    *error = "cannot create '" + path + "': " + std::strerror(errno ? errno : EACCES);
    return false;
  }
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (std::fclose(f) != 0 || !ok)
  {
    *error = "cannot write '" + path + "'";
    return false;
  }
  return true;
}

bool CheckOwner(PluginHost& plugin, const std::vector<uint8_t>& b, std::string* error)
{
  const int32_t id = static_cast<int32_t>(GetU32(b.data() + 16));
  if (id != plugin.UniqueID())
  {
    *error = "the file belongs to plug-in '" + FourCharCode(id) + "', not to '" + FourCharCode(plugin.UniqueID()) + "'";
    return false;
  }
  return true;
}

// A parameter record at 'at': checks it and returns where its values start.
bool CheckParameterRecord(PluginHost& plugin, const std::vector<uint8_t>& b, size_t at, const std::string& what,
                          std::string* error)
{
  if (b.size() < at || b.size() - at < kProgramHeader)
  {
    *error = what + " is cut short";
    return false;
  }
  if (!MagicAt(b, at, "CcnK") || !MagicAt(b, at + 8, "FxCk"))
  {
    *error = what + " is not a parameter program record";
    return false;
  }
  const uint32_t n = GetU32(b.data() + at + 24);
  if (n != static_cast<uint32_t>(plugin.NumParams()))
  {
    *error =
        what + " holds " + std::to_string(n) + " parameters; the plug-in has " + std::to_string(plugin.NumParams());
    return false;
  }
  if ((b.size() - at - kProgramHeader) / 4 < n)
  {
    *error = what + " is cut short";
    return false;
  }
  return true;
}

void ApplyParameterRecord(PluginHost& plugin, const std::vector<uint8_t>& b, size_t at)
{
  for (int i = 0; i < plugin.NumParams(); ++i)
    plugin.SetParameter(i, GetFloat(b.data() + at + kProgramHeader + 4 * static_cast<size_t>(i)));
  const std::string name = NameAt(b.data() + at + 28);
  if (!name.empty()) plugin.SetProgramName(name);
}

}  // namespace

std::vector<uint8_t> MakeProgramBytes(PluginHost& plugin)
{
  std::vector<uint8_t> out;
  std::vector<uint8_t> chunk;
  if (plugin.HasFlag(effFlagsProgramChunks) && plugin.GetChunk(true, &chunk))
  {
    PutProgramHeader(&out, plugin, "FPCh", 0, plugin.CurrentProgramName());
    PutU32(&out, static_cast<uint32_t>(chunk.size()));
    out.insert(out.end(), chunk.begin(), chunk.end());
    SetU32At(&out, 4, static_cast<uint32_t>(out.size()));
    return out;
  }
  PutParameterRecord(&out, plugin);
  return out;
}

StoredProgram CaptureCurrentProgram(PluginHost& plugin)
{
  StoredProgram p;
  p.valid = plugin.IsLoaded();
  p.name = plugin.CurrentProgramName();
  for (int i = 0; i < plugin.NumParams(); ++i) p.values.push_back(plugin.GetParameter(i));
  return p;
}

std::vector<uint8_t> MakeBankBytes(PluginHost& plugin, const StoredProgram* storedCurrent)
{
  std::vector<uint8_t> out;
  std::vector<uint8_t> chunk;
  const bool chunks = plugin.HasFlag(effFlagsProgramChunks) && plugin.GetChunk(false, &chunk);
  const int current = plugin.CurrentProgram();
  const int count = plugin.NumPrograms();
  PutMagic(&out, "CcnK");
  PutU32(&out, 0);
  PutMagic(&out, chunks ? "FBCh" : "FxBk");
  PutU32(&out, 2);
  PutU32(&out, static_cast<uint32_t>(plugin.UniqueID()));
  PutU32(&out, static_cast<uint32_t>(plugin.Version()));
  PutU32(&out, static_cast<uint32_t>(count));
  PutU32(&out, static_cast<uint32_t>(current));
  out.resize(kBankHeader, 0);
  if (chunks)
  {
    PutU32(&out, static_cast<uint32_t>(chunk.size()));
    out.insert(out.end(), chunk.begin(), chunk.end());
    SetU32At(&out, 4, static_cast<uint32_t>(out.size()));
    return out;
  }
  // A host reads each program by selecting it; the current one is selected
  // again at the end, so the plug-in is left as it was found.
  const bool useStored =
      storedCurrent && storedCurrent->valid && storedCurrent->values.size() == static_cast<size_t>(plugin.NumParams());
  for (int i = 0; i < count; ++i)
  {
    if (useStored && i == current)
    {
      PutStoredRecord(&out, plugin, *storedCurrent);
      continue;
    }
    plugin.SetProgram(i);
    PutParameterRecord(&out, plugin);
  }
  if (count > 0) plugin.SetProgram(current);
  return out;
}

bool ApplyProgramBytes(PluginHost& plugin, const std::vector<uint8_t>& b, std::string* error)
{
  if (!MagicAt(b, 0, "CcnK"))
  {
    *error = "not a program file (no CcnK header)";
    return false;
  }
  if (!MagicAt(b, 8, "FxCk") && !MagicAt(b, 8, "FPCh"))
  {
    *error = MagicAt(b, 8, "FxBk") || MagicAt(b, 8, "FBCh") ? "this is a bank file; load it with --fxb"
                                                            : "not a program file (unknown kind)";
    return false;
  }
  if (b.size() < kProgramHeader)
  {
    *error = "program file is cut short";
    return false;
  }
  const uint32_t version = GetU32(b.data() + 12);
  if (version < 1 || version > 2)
  {
    *error = "program file format version " + std::to_string(version) + " is not supported";
    return false;
  }
  if (!CheckOwner(plugin, b, error)) return false;
  if (MagicAt(b, 8, "FPCh"))
  {
    if (!plugin.HasFlag(effFlagsProgramChunks))
    {
      *error = "the file holds a program chunk, but the plug-in does not take chunks";
      return false;
    }
    if (b.size() < kProgramHeader + 4)
    {
      *error = "program file is cut short";
      return false;
    }
    const uint32_t size = GetU32(b.data() + kProgramHeader);
    if (size == 0 || size > b.size() - kProgramHeader - 4)
    {
      *error = "program chunk size " + std::to_string(size) + " does not match the file";
      return false;
    }
    const std::vector<uint8_t> chunk(b.begin() + kProgramHeader + 4, b.begin() + kProgramHeader + 4 + size);
    if (!plugin.SetChunk(true, chunk))
    {
      *error = "the plug-in rejected the program chunk";
      return false;
    }
    return true;
  }
  if (!CheckParameterRecord(plugin, b, 0, "program file", error)) return false;
  ApplyParameterRecord(plugin, b, 0);
  return true;
}

bool ApplyBankBytes(PluginHost& plugin, const std::vector<uint8_t>& b, std::string* error)
{
  if (!MagicAt(b, 0, "CcnK"))
  {
    *error = "not a bank file (no CcnK header)";
    return false;
  }
  if (!MagicAt(b, 8, "FxBk") && !MagicAt(b, 8, "FBCh"))
  {
    *error = MagicAt(b, 8, "FxCk") || MagicAt(b, 8, "FPCh") ? "this is a program file; load it with --fxp"
                                                            : "not a bank file (unknown kind)";
    return false;
  }
  if (b.size() < kBankHeader)
  {
    *error = "bank file is cut short";
    return false;
  }
  if (!CheckOwner(plugin, b, error)) return false;
  const uint32_t count = GetU32(b.data() + 24);
  const int32_t current = static_cast<int32_t>(GetU32(b.data() + 28));
  if (MagicAt(b, 8, "FBCh"))
  {
    if (!plugin.HasFlag(effFlagsProgramChunks))
    {
      *error = "the file holds a bank chunk, but the plug-in does not take chunks";
      return false;
    }
    if (b.size() < kBankHeader + 4)
    {
      *error = "bank file is cut short";
      return false;
    }
    const uint32_t size = GetU32(b.data() + kBankHeader);
    if (size == 0 || size > b.size() - kBankHeader - 4)
    {
      *error = "bank chunk size " + std::to_string(size) + " does not match the file";
      return false;
    }
    const std::vector<uint8_t> chunk(b.begin() + kBankHeader + 4, b.begin() + kBankHeader + 4 + size);
    if (!plugin.SetChunk(false, chunk))
    {
      *error = "the plug-in rejected the bank chunk";
      return false;
    }
    return true;
  }
  const size_t recordSize = kProgramHeader + 4 * static_cast<size_t>(plugin.NumParams());
  if (count > static_cast<uint32_t>(kMaxPluginPrograms) || (b.size() - kBankHeader) / recordSize < count)
  {
    *error = "bank file claims " + std::to_string(count) + " programs but holds fewer";
    return false;
  }
  for (uint32_t i = 0; i < count; ++i)
    if (!CheckParameterRecord(plugin, b, kBankHeader + i * recordSize, "program " + std::to_string(i) + " of the bank",
                              error))
      return false;
  // Programs beyond the plug-in's own count have nowhere to go.
  const int usable = std::min<int>(static_cast<int>(count), plugin.NumPrograms());
  for (int i = 0; i < usable; ++i)
  {
    plugin.SetProgram(i);
    ApplyParameterRecord(plugin, b, kBankHeader + static_cast<size_t>(i) * recordSize);
  }
  if (plugin.NumPrograms() > 0) plugin.SetProgram(current >= 0 && current < plugin.NumPrograms() ? current : 0);
  return true;
}

bool SaveProgramFile(PluginHost& plugin, const std::string& path, std::string* error)
{
  return WriteWholeFile(path, MakeProgramBytes(plugin), error);
}

bool SaveBankFile(PluginHost& plugin, const std::string& path, std::string* error, const StoredProgram* storedCurrent)
{
  return WriteWholeFile(path, MakeBankBytes(plugin, storedCurrent), error);
}

bool LoadProgramFile(PluginHost& plugin, const std::string& path, std::string* error)
{
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, &bytes, error)) return false;
  std::string why;
  if (!ApplyProgramBytes(plugin, bytes, &why))
  {
    *error = "'" + path + "': " + why;
    return false;
  }
  return true;
}

bool LoadBankFile(PluginHost& plugin, const std::string& path, std::string* error)
{
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, &bytes, error)) return false;
  std::string why;
  if (!ApplyBankBytes(plugin, bytes, &why))
  {
    *error = "'" + path + "': " + why;
    return false;
  }
  return true;
}

}  // namespace qvrender
