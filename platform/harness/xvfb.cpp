// Starting and stopping a private Xvfb. A display number is free when
// neither its lock file nor its socket exists; a server that still fails
// to come up there (another one got the number first) makes us try the
// next number.
#include "platform/harness/xvfb.h"
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

bool path_exists(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0;
}

std::string find_xvfb() {
  const char* path = getenv("PATH");
  std::string all = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find(':', start);
    if (end == std::string::npos) end = all.size();
    std::string dir = all.substr(start, end - start);
    if (!dir.empty()) {
      std::string candidate = dir + "/Xvfb";
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    start = end + 1;
  }
  return "";
}

// The server accepts connections once its socket takes one.
bool socket_accepts(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  bool ok = connect(fd, (sockaddr*)&addr, sizeof addr) == 0;
  close(fd);
  return ok;
}

// The server holding display n writes its process id into the lock file.
pid_t lock_owner(int n) {
  FILE* f = fopen(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), "r");
  if (!f) return -1;
  long pid = -1;
  if (fscanf(f, "%ld", &pid) != 1) pid = -1;
  fclose(f);
  return (pid_t)pid;
}

bool number_free(int n) {
  return !path_exists("/tmp/.X" + std::to_string(n) + "-lock") &&
         !path_exists("/tmp/.X11-unix/X" + std::to_string(n));
}

}  // namespace

bool XvfbServer::available() { return !find_xvfb().empty(); }

bool XvfbServer::start(int width, int height, int depth) {
  stop();
  std::string program = find_xvfb();
  if (program.empty()) {
    error_ = "Xvfb is not installed (Debian package xvfb)";
    return false;
  }
  std::string screen =
      std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
  // Spread parallel test programs over the numbers by process id.
  int first = 100 + (int)(getpid() % 400);
  for (int attempt = 0; attempt < 40; ++attempt) {
    int n = first + attempt;
    if (!number_free(n)) continue;
    std::string name = ":" + std::to_string(n);
    std::vector<std::string> args = {program, name,        "-screen", "0",
                                     screen,  "-nolisten", "tcp",     "-noreset"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      error_ = std::string("cannot start Xvfb: ") + strerror(rc);
      return false;
    }
    // The server is ready when its socket takes a connection; it died
    // when waitpid reports it.
    std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    bool up = false, died = false;
    while (std::chrono::steady_clock::now() < deadline) {
      int status;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        died = true;
        break;
      }
      // Another program's server may have taken the number just before
      // ours: only our own server's socket counts.
      if (lock_owner(n) == pid && socket_accepts(socket)) {
        up = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (up) {
      pid_ = pid;
      name_ = name;
      error_.clear();
      return true;
    }
    if (!died) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      error_ = "Xvfb did not come up on " + name;
      return false;
    }
  }
  error_ = "no free X display number for Xvfb";
  return false;
}

void XvfbServer::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status;
  for (int i = 0; i < 250; ++i) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, &status, 0);
  pid_ = -1;
}
