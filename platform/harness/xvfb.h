// A private X server for tests and benchmarks: starts Xvfb on a display
// number that is free on this machine and stops it again.
#pragma once
#include <string>
#include <sys/types.h>

class XvfbServer {
 public:
  XvfbServer() = default;
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  ~XvfbServer() { stop(); }

  // Whether an Xvfb program is on the PATH.
  static bool available();
  // Starts `Xvfb :N -screen 0 WxHxDEPTH -nolisten tcp -noreset` (no reset when
  // the last client goes, so clients can come and go) on the first free N
  // and waits until it accepts connections. False with a reason when it
  // cannot start.
  bool start(int width = 1280, int height = 1024, int depth = 24);
  // Stops the server (and waits for it); nothing when it is not running.
  void stop();
  bool running() const { return pid_ > 0; }
  // ":N" of the running server.
  const std::string& display_name() const { return name_; }
  const std::string& error() const { return error_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
  std::string error_;
};
