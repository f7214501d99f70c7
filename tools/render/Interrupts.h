#pragma once
// Ctrl-C, a terminal closing or a kill while outputs are being written: the
// unfinished temporary files are removed, the files they were to replace stay
// as they were, and the program ends with one line on standard error, killed
// by the signal it received (so a shell loop around it stops too).
//
// The cleanup runs in the signal handler itself, because the program may be
// blocked in a read that the signal does not end (a slow pipe as input); it
// only unlinks the registered paths and writes, which are safe there.

#include <signal.h>

namespace qvrender
{

// Installs the handlers for SIGINT, SIGTERM and SIGHUP (and, outside
// sanitizer builds, for the crash signals: a plug-in that crashes leaves no
// unfinished files either), and ignores SIGPIPE (a closed pipe on the output
// becomes a write error, handled as one).
void InstallInterruptCleanup();

// A temporary file to remove if the program is interrupted; -1 when the table
// is full (the file is then only removed on an orderly failure).
int RegisterTemporaryFile(const char* path);
void UnregisterTemporaryFile(int slot);

// Holds the three signals back for its lifetime: the outputs are moved into
// place together, and a signal arriving meanwhile takes effect afterwards.
class InterruptsHeld
{
public:
  InterruptsHeld();
  ~InterruptsHeld();
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;

private:
  sigset_t mOld;
};

}  // namespace qvrender
