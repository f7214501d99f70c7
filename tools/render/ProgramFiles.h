#pragma once
// Program (FXP) and bank (FXB) files, read and written the way a host does it:
// from and into what the plug-in exposes through the interface. A plug-in that
// declares program chunks is saved and restored through its chunks ("FPCh",
// "FBCh"); any other through its parameter values ("FxCk", "FxBk"), one
// big-endian 32-bit float per parameter, with its program names.
//
// The size field after each "CcnK" is written as readers expect from the
// plug-in framework's own files: 0 in the parameter forms, the whole file's
// length in the chunk forms. Readers never rely on it.

#include <cstdint>
#include <string>
#include <vector>

namespace qvrender
{

class PluginHost;

// The current program as last stored: its name and normalised values, read
// before unsaved edits are made to it. A bank holds each program as stored,
// the way the plug-in framework's own bank file does; edits to the current
// program that were never stored belong in a program file, not in the bank.
// Reading the other programs through the interface means selecting them, and
// selecting stores the current program's edits first, so the bank takes the
// current program from this record instead.
struct StoredProgram
{
  bool valid = false;
  std::string name;
  std::vector<float> values;
};
StoredProgram CaptureCurrentProgram(PluginHost& plugin);

bool SaveProgramFile(PluginHost& plugin, const std::string& path, std::string* error);
// Without a stored record (or for a plug-in that saves chunks) the current
// program is read as it is now.
bool SaveBankFile(PluginHost& plugin, const std::string& path, std::string* error,
                  const StoredProgram* storedCurrent = nullptr);
// Every field is checked before anything reaches the plug-in: a file for
// another plug-in, with a wrong parameter count, or cut short changes nothing.
bool LoadProgramFile(PluginHost& plugin, const std::string& path, std::string* error);
bool LoadBankFile(PluginHost& plugin, const std::string& path, std::string* error);

// The same, on bytes in memory (the file forms above wrap these).
std::vector<uint8_t> MakeProgramBytes(PluginHost& plugin);
std::vector<uint8_t> MakeBankBytes(PluginHost& plugin, const StoredProgram* storedCurrent = nullptr);
bool ApplyProgramBytes(PluginHost& plugin, const std::vector<uint8_t>& bytes, std::string* error);
bool ApplyBankBytes(PluginHost& plugin, const std::vector<uint8_t>& bytes, std::string* error);

}  // namespace qvrender
