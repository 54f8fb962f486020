// A program that asks once, as a program does at its start, whether another instance of it
// runs: prints "first" or "later", then stays until its standard input closes.
#include <unistd.h>

#include <cstdio>

#include "platform/kernel/module.h"

int main(int, char** argv) {
  win16::SetProgramPath(argv[0]);
  std::puts(win16::AnotherInstanceRuns() ? "later" : "first");
  std::fflush(stdout);
  char c;
  while (read(0, &c, 1) > 0) {
  }
  return 0;
}
