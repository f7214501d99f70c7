/*
 * Loads the whole file into memory and walks its section headers to the first SHT_DYNSYM table. It
 * then reads each symbol after the null entry and keeps the names of those defined in some section
 * with global, weak or unique binding. Every read goes through ReadAt, which checks bounds against
 * the loaded bytes. The linked string table is checked to lie inside the file before any name is
 * taken from it.
 */
#include "tests/host/ElfExports.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace qvtest
{

namespace
{

template <typename T>
bool ReadAt(const std::vector<char>& file, uint64_t offset, T* out)
{
  // The subtraction form keeps offset plus size from overflowing: offset 10 in a 12-byte file with
  // an 8-byte T leaves 2 bytes, fewer than 8, so the read is refused.
  if (offset > file.size() || file.size() - offset < sizeof(T)) return false;
  std::memcpy(out, file.data() + offset, sizeof(T));
  return true;
}

}  // namespace

bool DefinedDynamicSymbols(const std::string& path, std::vector<std::string>* names, std::string* error)
{
  names->clear();
  std::ifstream in(path, std::ios::binary);
  if (!in)
  {
    *error = "cannot open " + path;
    return false;
  }
  const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  Elf64_Ehdr eh;
  if (!ReadAt(file, 0, &eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64)
  {
    *error = path + " is not a 64-bit ELF object";
    return false;
  }
  if (eh.e_shentsize != sizeof(Elf64_Shdr))
  {
    *error = "unexpected section header size";
    return false;
  }
  for (unsigned i = 0; i < eh.e_shnum; ++i)
  {
    Elf64_Shdr sh;
    // A section header past the end of the file stops the scan, which then reports that there is
    // no dynamic symbol table.
    if (!ReadAt(file, eh.e_shoff + uint64_t(i) * sizeof(Elf64_Shdr), &sh)) break;
    if (sh.sh_type != SHT_DYNSYM) continue;
    Elf64_Shdr strtab;
    if (sh.sh_link >= eh.e_shnum || !ReadAt(file, eh.e_shoff + uint64_t(sh.sh_link) * sizeof(Elf64_Shdr), &strtab) ||
        strtab.sh_offset > file.size() || file.size() - strtab.sh_offset < strtab.sh_size)
    {
      *error = "damaged dynamic string table";
      return false;
    }
    const uint64_t count = sh.sh_entsize ? sh.sh_size / sh.sh_entsize : 0;
    // Entry 0 is the reserved null symbol, so the walk starts at 1.
    for (uint64_t k = 1; k < count; ++k)
    {
      Elf64_Sym sym;
      if (!ReadAt(file, sh.sh_offset + k * sh.sh_entsize, &sym)) break;
      const unsigned bind = ELF64_ST_BIND(sym.st_info);
      if (sym.st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK && bind != STB_GNU_UNIQUE)) continue;
      if (sym.st_name >= strtab.sh_size) continue;
      const char* name = file.data() + strtab.sh_offset + sym.st_name;
      // Caps the length at the end of the string table, so a name with no NUL stops there.
      const size_t maxLen = strtab.sh_size - sym.st_name;
      names->emplace_back(name, strnlen(name, maxLen));
    }
    // Only the first dynamic symbol table is read.
    return true;
  }
  *error = path + " has no dynamic symbol table";
  return false;
}

}  // namespace qvtest
