#pragma once
// A private X server for a test: Xvfb on a display number it picks itself
// (-displayfd), 24-bit colour, no TCP, killed when the object goes. The
// tests start their own so they never touch a desktop's display.

#include <sys/types.h>

#include <string>

namespace x11test
{

class XvfbServer
{
public:
  XvfbServer() = default;
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // Whether an Xvfb program can be run at all.
  static bool Available();
  // Starts the server and waits until it accepts connections; false (with
  // Error() set) when it does not come up.
  bool Start(int width = 1024, int height = 768);
  // Ends the server at once (SIGKILL), as a crashed or killed server would go.
  void Kill();
  bool Running() const { return mPid > 0; }
  // ":N".
  const std::string& Display() const { return mDisplay; }
  const std::string& Error() const { return mError; }
  // Sets $DISPLAY of this process to the server.
  void Export() const;

private:
  pid_t mPid = -1;
  std::string mDisplay;
  std::string mError;
};

}  // namespace x11test
