/*
 * Reads and writes plug-in program and bank files in the layout of FxFileLayout.h.
 * MakeProgramBytes and MakeBankBytes take the plug-in's state as a chunk when it flags chunks and
 * returns one, and otherwise as one float per parameter. ApplyProgramBytes and ApplyBankBytes
 * check magic, kind, size, owner and record counts before they change the plug-in. The Save and
 * Load functions add only the file reading and writing, and Load prefixes errors with the path.
 */
#include "tools/render/ProgramFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "framework/FxFileLayout.h"
#include "tools/render/PluginHost.h"

namespace qvrender
{
namespace
{

// Files over 1 GiB are refused rather than read into memory.
constexpr size_t kMaxFileBytes = size_t(1) << 30;

// Returns whatever GetFxBE32 leaves in v, starting at 0, and ignores its success flag; callers
// read only where the size has already been checked.
uint32_t FieldAt(const std::vector<uint8_t>& b, size_t at)
{
  uint32_t v = 0;
  GetFxBE32(b.data(), b.size(), at, &v);
  return v;
}

// Unlike FieldAt, a failed read counts as no match, so it can be used on files too short for the
// offset.
bool CodeAt(const std::vector<uint8_t>& b, size_t at, uint32_t code)
{
  uint32_t v = 0;
  return GetFxBE32(b.data(), b.size(), at, &v) && v == code;
}

float FloatAt(const std::vector<uint8_t>& b, size_t at)
{
  float f = 0.0f;
  GetFxFloat(b.data(), b.size(), at, &f);
  return f;
}

// The program header of a file or a bank record, as the plug-in reports itself.
void PutProgramHeader(std::vector<uint8_t>* out, PluginHost& plugin, uint32_t kind, const std::string& name)
{
  FxProgramHeader header;
  header.kind = kind;
  header.uniqueID = plugin.UniqueID();
  header.plugVersion = plugin.Version();
  // count is the number of parameters in both forms, even when the record holds a chunk.
  header.count = plugin.NumParams();
  PutFxProgramHeader(out, header, name.c_str());
}

void PutParameterRecord(std::vector<uint8_t>* out, PluginHost& plugin)
{
  PutProgramHeader(out, plugin, kFxProgramValues, plugin.CurrentProgramName());
  // One float per parameter, in index order, right after the header: the layout
  // ApplyParameterRecord reads back.
  for (int i = 0; i < plugin.NumParams(); ++i) PutFxFloat(out, plugin.GetParameter(i));
}

void PutStoredRecord(std::vector<uint8_t>* out, PluginHost& plugin, const StoredProgram& stored)
{
  PutProgramHeader(out, plugin, kFxProgramValues, stored.name);
  for (float v : stored.values) PutFxFloat(out, v);
}

// A chunk form's chunk after its size field, and the file's size field set.
void PutChunkForm(std::vector<uint8_t>* out, const std::vector<uint8_t>& chunk)
{
  PutFxBE32(out, static_cast<uint32_t>(chunk.size()));
  out->insert(out->end(), chunk.begin(), chunk.end());
  // The size field is set last, once the whole chunk is in place.
  SetFxByteSizeToLength(out);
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
    // Reading stops once the limit is passed, and the oversize is then reported as a read failure.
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
  // fclose is checked too, since buffered bytes are written out there and a full disk may only
  // show at that point.
  if (std::fclose(f) != 0 || !ok)
  {
    *error = "cannot write '" + path + "'";
    return false;
  }
  return true;
}

bool CheckOwner(PluginHost& plugin, const std::vector<uint8_t>& b, std::string* error)
{
  const int32_t id = static_cast<int32_t>(FieldAt(b, kFxUniqueIDOffset));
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
  FxProgramHeader header;
  if (!GetFxProgramHeader(b.data(), b.size(), at, &header))
  {
    *error = what + " is cut short";
    return false;
  }
  if (header.magic != kFxMagic || header.kind != kFxProgramValues)
  {
    *error = what + " is not a parameter program record";
    return false;
  }
  const uint32_t n = static_cast<uint32_t>(header.count);
  // The record must hold exactly one value per parameter: a record of 10 values is refused by a
  // plug-in with 12 parameters.
  if (n != static_cast<uint32_t>(plugin.NumParams()))
  {
    *error =
        what + " holds " + std::to_string(n) + " parameters; the plug-in has " + std::to_string(plugin.NumParams());
    return false;
  }
  // Enough bytes must follow the header for n floats: with 3 parameters, 12 bytes.
  if ((b.size() - at - kFxProgramHeaderSize) / 4 < n)
  {
    *error = what + " is cut short";
    return false;
  }
  return true;
}

// Assumes CheckParameterRecord passed for the same offset; values are set in index order.
void ApplyParameterRecord(PluginHost& plugin, const std::vector<uint8_t>& b, size_t at)
{
  FxProgramHeader header;
  GetFxProgramHeader(b.data(), b.size(), at, &header);
  for (int i = 0; i < plugin.NumParams(); ++i)
    plugin.SetParameter(i, FloatAt(b, at + kFxProgramHeaderSize + 4 * static_cast<size_t>(i)));
  // An empty name leaves the plug-in's program name as it was.
  if (header.name[0] != '\0') plugin.SetProgramName(header.name);
}

// The chunk form of a program (or bank) file: the chunk after the header and its
// size field, which must match the file, handed to a plug-in that takes chunks.
bool ApplyChunkForm(PluginHost& plugin, const std::vector<uint8_t>& b, bool program, std::string* error)
{
  const std::string what = program ? "program" : "bank";
  const size_t sizeField = program ? kFxProgramHeaderSize : kFxBankHeaderSize;
  if (!plugin.HasFlag(effFlagsProgramChunks))
  {
    *error = "the file holds a " + what + " chunk, but the plug-in does not take chunks";
    return false;
  }
  if (b.size() < sizeField + 4)
  {
    *error = what + " file is cut short";
    return false;
  }
  // The chunk must be nonzero and fit in the rest of the file, and bytes after it are ignored:
  // with 100 bytes after the size field, a size of 100 or 50 is taken and 101 is refused.
  const uint32_t size = FieldAt(b, sizeField);
  if (size == 0 || size > b.size() - sizeField - 4)
  {
    *error = what + " chunk size " + std::to_string(size) + " does not match the file";
    return false;
  }
  const auto start = b.begin() + static_cast<std::ptrdiff_t>(sizeField + 4);
  const std::vector<uint8_t> chunk(start, start + size);
  if (!plugin.SetChunk(program, chunk))
  {
    *error = "the plug-in rejected the " + what + " chunk";
    return false;
  }
  return true;
}

}  // namespace

std::vector<uint8_t> MakeProgramBytes(PluginHost& plugin)
{
  std::vector<uint8_t> out;
  std::vector<uint8_t> chunk;
  // The chunk form is used only when the plug-in flags chunks and actually returns one; otherwise
  // its parameters are written.
  if (plugin.HasFlag(effFlagsProgramChunks) && plugin.GetChunk(true, &chunk))
  {
    PutProgramHeader(&out, plugin, kFxProgramChunk, plugin.CurrentProgramName());
    PutChunkForm(&out, chunk);
    return out;
  }
  PutParameterRecord(&out, plugin);
  return out;
}

StoredProgram CaptureCurrentProgram(PluginHost& plugin)
{
  StoredProgram p;
  // valid tells MakeBankBytes whether the captured values came from a loaded plug-in.
  p.valid = plugin.IsLoaded();
  p.name = plugin.CurrentProgramName();
  for (int i = 0; i < plugin.NumParams(); ++i) p.values.push_back(plugin.GetParameter(i));
  return p;
}

std::vector<uint8_t> MakeBankBytes(PluginHost& plugin, const StoredProgram* storedCurrent)
{
  std::vector<uint8_t> out;
  std::vector<uint8_t> chunk;
  // The bank kind follows the same rule as a single program: a chunk when flagged and returned,
  // parameter records otherwise.
  const bool chunks = plugin.HasFlag(effFlagsProgramChunks) && plugin.GetChunk(false, &chunk);
  const int current = plugin.CurrentProgram();
  const int count = plugin.NumPrograms();
  FxBankHeader header;
  header.kind = chunks ? kFxBankChunk : kFxBankPrograms;
  header.uniqueID = plugin.UniqueID();
  header.plugVersion = plugin.Version();
  header.count = count;
  header.currentProgram = current;
  PutFxBankHeader(&out, header);
  if (chunks)
  {
    PutChunkForm(&out, chunk);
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
  // With no programs, nothing is selected at all.
  if (count > 0) plugin.SetProgram(current);
  return out;
}

bool ApplyProgramBytes(PluginHost& plugin, const std::vector<uint8_t>& b, std::string* error)
{
  if (!CodeAt(b, 0, kFxMagic))
  {
    *error = "not a program file (no CcnK header)";
    return false;
  }
  // A bank kind is told apart from an unknown kind, so the error can point to the right option.
  if (!CodeAt(b, kFxKindOffset, kFxProgramValues) && !CodeAt(b, kFxKindOffset, kFxProgramChunk))
  {
    *error = CodeAt(b, kFxKindOffset, kFxBankPrograms) || CodeAt(b, kFxKindOffset, kFxBankChunk)
                 ? "this is a bank file; load it with --fxb"
                 : "not a program file (unknown kind)";
    return false;
  }
  if (b.size() < kFxProgramHeaderSize)
  {
    *error = "program file is cut short";
    return false;
  }
  // Only format versions 1 and 2 are accepted.
  const uint32_t version = FieldAt(b, kFxFormatVersionOffset);
  if (version < 1 || version > 2)
  {
    *error = "program file format version " + std::to_string(version) + " is not supported";
    return false;
  }
  if (!CheckOwner(plugin, b, error)) return false;
  // The chunk form skips CheckParameterRecord, since its body holds no parameter values.
  if (CodeAt(b, kFxKindOffset, kFxProgramChunk)) return ApplyChunkForm(plugin, b, true, error);
  if (!CheckParameterRecord(plugin, b, 0, "program file", error)) return false;
  ApplyParameterRecord(plugin, b, 0);
  return true;
}

bool ApplyBankBytes(PluginHost& plugin, const std::vector<uint8_t>& b, std::string* error)
{
  if (!CodeAt(b, 0, kFxMagic))
  {
    *error = "not a bank file (no CcnK header)";
    return false;
  }
  if (!CodeAt(b, kFxKindOffset, kFxBankPrograms) && !CodeAt(b, kFxKindOffset, kFxBankChunk))
  {
    *error = CodeAt(b, kFxKindOffset, kFxProgramValues) || CodeAt(b, kFxKindOffset, kFxProgramChunk)
                 ? "this is a program file; load it with --fxp"
                 : "not a bank file (unknown kind)";
    return false;
  }
  FxBankHeader header;
  if (b.size() < kFxBankHeaderSize || !GetFxBankHeader(b.data(), b.size(), &header))
  {
    *error = "bank file is cut short";
    return false;
  }
  if (!CheckOwner(plugin, b, error)) return false;
  const uint32_t count = static_cast<uint32_t>(header.count);
  const int32_t current = header.currentProgram;
  // The owner is checked before either form, so a chunk from another plug-in's bank is never
  // handed over.
  if (header.kind == kFxBankChunk) return ApplyChunkForm(plugin, b, false, error);
  // Each record is the program header plus one float per parameter: 4 parameters give the header
  // plus 16 bytes.
  const size_t recordSize = kFxProgramHeaderSize + 4 * static_cast<size_t>(plugin.NumParams());
  // The count is capped and must fit the bytes after the bank header: with room for 5 records, a
  // count of 6 is refused.
  if (count > static_cast<uint32_t>(kMaxPluginPrograms) || (b.size() - kFxBankHeaderSize) / recordSize < count)
  {
    *error = "bank file claims " + std::to_string(count) + " programs but holds fewer";
    return false;
  }
  // Every record is checked before any is applied, so a damaged record leaves the plug-in
  // untouched.
  for (uint32_t i = 0; i < count; ++i)
    if (!CheckParameterRecord(plugin, b, kFxBankHeaderSize + i * recordSize,
                              "program " + std::to_string(i) + " of the bank", error))
      return false;
  // Programs beyond the plug-in's own count have nowhere to go.
  const int usable = std::min<int>(static_cast<int>(count), plugin.NumPrograms());
  for (int i = 0; i < usable; ++i)
  {
    // Each program is selected before its values are applied, so each record lands in its own
    // program.
    plugin.SetProgram(i);
    ApplyParameterRecord(plugin, b, kFxBankHeaderSize + static_cast<size_t>(i) * recordSize);
  }
  // A current index outside the plug-in's programs falls back to program 0.
  if (plugin.NumPrograms() > 0) plugin.SetProgram(current >= 0 && current < plugin.NumPrograms() ? current : 0);
  return true;
}

bool SaveProgramFile(PluginHost& plugin, const std::string& path, std::string* error)
{
  return WriteWholeFile(path, MakeProgramBytes(plugin), error);
}

bool SaveBankFile(PluginHost& plugin, const std::string& path, std::string* error, const StoredProgram* storedCurrent)
{
  // storedCurrent may be null and is passed on to MakeBankBytes unchanged.
  return WriteWholeFile(path, MakeBankBytes(plugin, storedCurrent), error);
}

bool LoadProgramFile(PluginHost& plugin, const std::string& path, std::string* error)
{
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, &bytes, error)) return false;
  std::string why;
  // Errors from the bytes are prefixed with the path here; errors from reading the file already
  // name it.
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
