// qv_peak_memory REPORT PROGRAM [ARGS...]: runs the program as a child and,
// when it has ended, writes its peak resident memory (kilobytes) to REPORT.
//
// The tests cannot take this from their own wait4: a child forked from a big
// process is charged that process's size at the fork, and a test process is
// big. Forked from this small one, the program's own peak shows.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
  if (argc < 3)
  {
    std::fprintf(stderr, "usage: qv_peak_memory REPORT PROGRAM [ARGS...]\n");
    return 2;
  }
  const pid_t pid = fork();
  if (pid == 0)
  {
    execv(argv[2], argv + 2);
    _exit(127);
  }
  if (pid < 0) return 2;
  // Signals meant for the program reach it; this process only waits.
  signal(SIGINT, SIG_IGN);
  signal(SIGTERM, SIG_IGN);
  int status = 0;
  struct rusage usage;
  std::memset(&usage, 0, sizeof usage);
  if (wait4(pid, &status, 0, &usage) != pid) return 2;
  if (FILE* f = std::fopen(argv[1], "w"))
  {
    std::fprintf(f, "%ld\n", usage.ru_maxrss);
    std::fclose(f);
  }
  if (WIFSIGNALED(status))
  {
    signal(WTERMSIG(status), SIG_DFL);
    raise(WTERMSIG(status));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}
