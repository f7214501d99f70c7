/*
 * Runs Xvfb as a child process and learns its display number through a pipe. Start forks, and the
 * child execs the server with the pipe's write end as its -displayfd. The parent reads characters
 * until a newline, end of file or a 20-second silence. The child's pid is the object's state: Kill
 * sends SIGKILL and reaps it, and Start and the destructor both call Kill first, so each object
 * runs at most one server.
 */
#include "tests/x11/XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace x11test
{

namespace
{
constexpr const char* kXvfb = "/usr/bin/Xvfb";
constexpr int kStartTimeoutMs = 20000;
}  // namespace

XvfbServer::~XvfbServer()
{
  Kill();
}

bool XvfbServer::Available()
{
  return access(kXvfb, X_OK) == 0;
}

bool XvfbServer::Start(int width, int height)
{
  Kill();
  int fds[2];
  if (pipe(fds) != 0)
  {
    mError = "pipe failed";
    return false;
  }
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // The pipe has no close-on-exec flag, so this descriptor survives execl and its number reaches
  // the server as text.
  const std::string displayFd = std::to_string(fds[1]);
  const pid_t pid = fork();
  if (pid < 0)
  {
    close(fds[0]);
    close(fds[1]);
    mError = "fork failed";
    return false;
  }
  if (pid == 0)
  {
    close(fds[0]);
    // Quiet: the server's log is no part of a test's output.
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0)
    {
      dup2(null, 1);
      dup2(null, 2);
    }
    execl(kXvfb, "Xvfb", "-displayfd", displayFd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
          "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent drops its write end so that a server dying before it writes makes read return 0,
  // instead of leaving only the timeout to end the wait.
  close(fds[1]);
  mPid = pid;
  // The server writes its display number once it accepts connections.
  std::string number;
  for (;;)
  {
    pollfd p = {fds[0], POLLIN, 0};
    // The timeout applies to each character, and a timeout or poll error leaves number as it
    // stands.
    if (poll(&p, 1, kStartTimeoutMs) <= 0) break;
    char c;
    const ssize_t n = read(fds[0], &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || c == '\n') break;
    number.push_back(c);
  }
  close(fds[0]);
  if (number.empty())
  {
    mError = "Xvfb did not start";
    Kill();
    return false;
  }
  mDisplay = ":" + number;
  return true;
}

void XvfbServer::Kill()
{
  if (mPid <= 0) return;
  kill(mPid, SIGKILL);
  int status;
  // Reaps the killed child so no zombie stays behind, retrying only when a signal interrupts the
  // wait.
  while (waitpid(mPid, &status, 0) < 0 && errno == EINTR)
  {
  }
  mPid = -1;
}

void XvfbServer::Export() const
{
  setenv("DISPLAY", mDisplay.c_str(), 1);
}

}  // namespace x11test
