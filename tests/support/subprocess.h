// Runs a program as a separate process, as a user would, and collects what it said.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

struct ProcessResult {
  int exitStatus = -1;  // -1 when it did not exit normally
  std::string out, err;
};

// Runs `program` with `arguments`, in an environment of this process's variables with
// `unset` removed and `set` added.
inline ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                                const std::map<std::string, std::string>& set,
                                const std::vector<std::string>& unset = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    for (const std::string& name : unset) unsetenv(name.c_str());
    for (const auto& [name, value] : set) setenv(name.c_str(), value.c_str(), 1);
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]), close(err[0]), close(out[1]), close(err[1]);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(out[1]), close(err[1]);
  ProcessResult result;
  // Both pipes are small here; read one after the other.
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) result.out.append(buffer, size_t(n));
  for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) result.err.append(buffer, size_t(n));
  close(out[0]), close(err[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  return result;
}
