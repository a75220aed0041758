// Runs another program for a test: feeds it `input` on its standard input,
// collects its standard output and calls `pump` while it runs (so that the
// process under test can answer it, as X clipboard owners must).
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

struct ChildResult {
  int status = -1;  // exit status, -1 when it could not run or was killed
  std::string out;
};

// Whether `name` is a program on the PATH.
inline bool program_available(const std::string& name) {
  const char* path = getenv("PATH");
  std::string p = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= p.size()) {
    size_t end = p.find(':', start);
    if (end == std::string::npos) end = p.size();
    std::string file = p.substr(start, end - start) + "/" + name;
    if (access(file.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// With `collect` false its standard output goes to /dev/null, so that a
// program that leaves a daemon behind (xclip -i) is done when it exits.
inline ChildResult run_child(const std::vector<std::string>& argv, const std::string& input = {},
                             const std::function<void()>& pump = {}, bool collect = true,
                             int timeout_ms = 20000) {
  ChildResult r;
  int in[2], out[2];
  if (pipe(in) != 0) return r;
  if (pipe(out) != 0) {
    close(in[0]);
    close(in[1]);
    return r;
  }
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    if (collect) {
      dup2(out[1], 1);
    } else {
      int null = open("/dev/null", O_WRONLY);
      if (null >= 0) dup2(null, 1);
    }
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  if (pid < 0) {
    close(in[1]);
    close(out[0]);
    return r;
  }
  signal(SIGPIPE, SIG_IGN);
  fcntl(in[1], F_SETFL, O_NONBLOCK);
  size_t written = 0;
  int in_fd = in[1];
  if (input.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  bool out_open = true;
  bool exited = false;
  int status = 0;
  int waited = 0;
  while ((collect ? out_open : !exited) && waited < timeout_ms) {
    if (!exited && waitpid(pid, &status, WNOHANG) == pid) exited = true;
    pollfd fds[2] = {{out_open ? out[0] : -1, POLLIN, 0}, {in_fd, POLLOUT, 0}};
    int n = poll(fds, 2, 10);
    waited += 10;
    if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP))) {
      char buf[65536];
      ssize_t got = read(out[0], buf, sizeof buf);
      if (got > 0) r.out.append(buf, size_t(got));
      else if (got == 0 || errno != EINTR) out_open = false;
    }
    if (in_fd >= 0 && n > 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t put = write(in_fd, input.data() + written, input.size() - written);
      if (put > 0) written += size_t(put);
      if (put < 0 && errno != EAGAIN && errno != EINTR) written = input.size();
      if (written == input.size()) {
        close(in_fd);
        in_fd = -1;
      }
    }
    if (pump) pump();
  }
  if (in_fd >= 0) close(in_fd);
  close(out[0]);
  bool timed_out = collect ? out_open : !exited;
  if (timed_out) kill(pid, SIGKILL);
  if (!exited)
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  r.status = !timed_out && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}
