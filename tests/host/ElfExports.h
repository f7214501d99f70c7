#pragma once
// Reads the dynamic symbol table of a shared object on disk and lists what it
// defines for others to bind to: the same set `nm -D --defined-only` shows.
// Used to check that a plug-in module exports its entry points and nothing
// else, so two plug-ins in one host never bind to each other's code.

#include <string>
#include <vector>

namespace qvtest
{

// False, with *error set, if the file is not a readable 64-bit ELF object.
bool DefinedDynamicSymbols(const std::string& path, std::vector<std::string>* names, std::string* error);

}  // namespace qvtest
