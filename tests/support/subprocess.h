// Runs a program as a separate process, as a user would, and collects what it said.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

struct ProcessResult {
  int exitStatus = -1;     // -1 when it did not exit normally
  bool timedOut = false;   // it was still running at the deadline, and was killed
  long maxResidentKb = 0;  // the most memory it held at once
  std::string out, err;
};

// In a child process just made: sets up the environment, `out` and `err` as standard
// output and error, and runs the program; never returns.
[[noreturn]] inline void ExecInChild(const std::string& program, const std::vector<std::string>& arguments,
                                     const std::map<std::string, std::string>& set,
                                     const std::vector<std::string>& unset, int out, int err) {
  for (const std::string& name : unset) unsetenv(name.c_str());
  for (const auto& [name, value] : set) setenv(name.c_str(), value.c_str(), 1);
  dup2(out, 1);
  dup2(err, 2);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

inline const std::vector<std::string> kNoDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};

// Starts `program` with what it prints thrown away, and gives its process id.
inline pid_t StartProcess(const std::string& program, const std::vector<std::string>& arguments,
                          const std::map<std::string, std::string>& set,
                          const std::vector<std::string>& unset = kNoDisplay) {
  const pid_t child = fork();
  if (child == 0) {
    const int quiet = open("/dev/null", O_WRONLY);
    ExecInChild(program, arguments, set, unset, quiet, quiet);
  }
  return child;
}

// Runs `program` with `arguments`, in an environment of this process's variables with
// `unset` removed and `set` added. A program still running after `deadline` is killed.
inline ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                                const std::map<std::string, std::string>& set,
                                const std::vector<std::string>& unset = kNoDisplay,
                                std::chrono::milliseconds deadline = std::chrono::seconds(60)) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(out[0]), close(err[0]);
    ExecInChild(program, arguments, set, unset, out[1], err[1]);
  }
  close(out[1]), close(err[1]);
  ProcessResult result;
  const auto end = std::chrono::steady_clock::now() + deadline;
  pollfd pipes[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* texts[2] = {&result.out, &result.err};
  int open = 2;
  while (open > 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timedOut = true;
      kill(child, SIGKILL);
      break;
    }
    if (poll(pipes, 2, int(left.count())) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (pipes[i].fd < 0 || !pipes[i].revents) continue;
      char buffer[4096];
      const ssize_t n = read(pipes[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        texts[i]->append(buffer, size_t(n));
      } else {
        pipes[i].fd = -1;
        --open;
      }
    }
  }
  close(out[0]), close(err[0]);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  result.maxResidentKb = usage.ru_maxrss;
  return result;
}
