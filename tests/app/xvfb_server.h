#pragma once
// A private X server for GUI tests that run without a display (CI and the test command have none).
#include <sys/types.h>

#include <string>

class XvfbServer {
 public:
  XvfbServer() = default;
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  // Stops the server if this object started it.
  ~XvfbServer();

  // Starts Xvfb on a free display number of its own choosing and points DISPLAY at it.
  // Returns false, with the reason in `error`, when the server cannot be started.
  bool Start(std::string* error);
  // Starts one only when DISPLAY is unset or empty; otherwise uses that display.
  bool StartIfNoDisplay(std::string* error);
  // Terminates the server and waits for it; does nothing when none was started.
  void Stop();

 private:
  pid_t pid_ = -1;
};
