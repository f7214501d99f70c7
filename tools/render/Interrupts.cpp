#include "tools/render/Interrupts.h"

#include <unistd.h>

#include <cstring>
#include <initializer_list>

namespace qvrender
{
namespace
{

constexpr int kSlots = 8;
constexpr int kPathBytes = 4096;

// Plain data, zero-initialised before main: the handler may read it at any
// moment, so it must never need constructing. Slots are filled and emptied
// with the signals held back, so the handler never sees half a path.
struct TemporaryFiles
{
  char paths[kSlots][kPathBytes];
  volatile sig_atomic_t used[kSlots];
  volatile sig_atomic_t terminal;  // standard error is a terminal (a progress line may be open)
};

TemporaryFiles& Table()
{
  static TemporaryFiles table;
  return table;
}

void WriteAll(const char* text)
{
  size_t left = std::strlen(text);
  while (left > 0)
  {
    const ssize_t n = write(STDERR_FILENO, text, left);
    if (n <= 0) return;
    text += n;
    left -= static_cast<size_t>(n);
  }
}

const char* SignalName(int sig)
{
  switch (sig)
  {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    case SIGSEGV:
      return "SIGSEGV";
    case SIGBUS:
      return "SIGBUS";
    case SIGFPE:
      return "SIGFPE";
    case SIGILL:
      return "SIGILL";
    case SIGABRT:
      return "SIGABRT";
    default:
      return "a signal";
  }
}

bool IsCrash(int sig)
{
  return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL || sig == SIGABRT;
}

void OnInterrupt(int sig)
{
  TemporaryFiles& t = Table();
  for (int i = 0; i < kSlots; ++i)
    if (t.used[i]) unlink(t.paths[i]);
  if (t.terminal) WriteAll("\n");
  WriteAll(IsCrash(sig) ? "quorvel-render: error: crashed with " : "quorvel-render: error: interrupted by ");
  WriteAll(SignalName(sig));
  WriteAll("; unfinished outputs removed, existing files left as they were\n");
  // End by the signal itself, as a program without a handler would.
  struct sigaction dfl;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigaction(sig, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);
}

void InterruptSet(sigset_t* set)
{
  sigemptyset(set);
  sigaddset(set, SIGINT);
  sigaddset(set, SIGTERM);
  sigaddset(set, SIGHUP);
}

}  // namespace

void InstallInterruptCleanup()
{
  Table().terminal = isatty(STDERR_FILENO) ? 1 : 0;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnInterrupt;
  InterruptSet(&sa.sa_mask);  // one handler at a time
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // A plug-in that crashes takes the program down, but not the old files,
  // and leaves no unfinished ones behind. (Sanitizer builds keep their own
  // reports of crashes.)
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(sig, &sa, nullptr);
#endif
}

int RegisterTemporaryFile(const char* path)
{
  if (!path || std::strlen(path) >= static_cast<size_t>(kPathBytes)) return -1;
  InterruptsHeld held;
  TemporaryFiles& t = Table();
  for (int i = 0; i < kSlots; ++i)
  {
    if (t.used[i]) continue;
    std::memcpy(t.paths[i], path, std::strlen(path) + 1);
    t.used[i] = 1;
    return i;
  }
  return -1;
}

void UnregisterTemporaryFile(int slot)
{
  if (slot < 0 || slot >= kSlots) return;
  InterruptsHeld held;
  Table().used[slot] = 0;
}

InterruptsHeld::InterruptsHeld()
{
  sigset_t set;
  InterruptSet(&set);
  sigprocmask(SIG_BLOCK, &set, &mOld);
}

InterruptsHeld::~InterruptsHeld()
{
  sigprocmask(SIG_SETMASK, &mOld, nullptr);
}

}  // namespace qvrender
