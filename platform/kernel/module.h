// The running program: its module name and its previous instance.
#pragma once

#include <string>
#include <vector>

#include "platform/kernel/wintypes.h"

namespace win16 {

// Called once by the program entry with argv[0].
void SetProgramPath(const char* argv0);

// The arguments the program was started with, as the shell gave them (argv[1] on), which
// the program entry keeps before it joins them into the command line; none for a program
// that a test runs inside its own process.
void SetProgramArguments(int count, const char* const* arguments);
const std::vector<std::string>& ProgramArguments();

// The program's name as started, without folder or extension ("prcmil"). It is also its
// windows' class hint (WM_CLASS), by which a menu entry's StartupWMClass finds them.
const std::string& ProgramName();

// What the program's lines on standard error begin with: the caption of its message boxes,
// as the program sets it ("Pricemill"); its name until it does.
void SetProgramCaption(const std::string& caption);
const std::string& ProgramCaption();

// The name a program file gives its program: "/home/u/prcmil/prcmil.exe" gives "prcmil".
std::string ProgramNameOf(const std::string& path);

// The running program's file as a path of this machine.
std::string ModuleHostPath();

// The running program's file, in DOS form (C:\... inside the home directory, else Z:\...),
// whole, however long.
std::string ModuleFileName();

// A lock file that one open of it alone can hold, until its descriptor is closed (it goes
// with the process, however it ends): opened without following links, a plain file of the
// user's own. Gives the descriptor that holds it, or -1 with `result` saying why not.
enum class ProcessLock { Taken, HeldElsewhere, Unusable };
int TakeProcessLock(const std::string& path, ProcessLock& result);

// A shared library of the system, loaded the first time a feature of the program needs
// it, as the display driver is, so that the program's start-up does not pay for it: a book
// of GnuCash's needs SQLite, or an XML library and zlib, and a conversion nothing of them.
// The library stays loaded for the rest of the process.
class SharedLibrary {
 public:
  // Loads the library of the file name `soname` ("libsqlite3.so.0"); false, with failure()
  // saying why, when it cannot be found or loaded.
  bool Load(const char* soname);
  // Sets `function` to the library's function `name`; false, with failure() naming it, when
  // the library has none of that name. The type is the caller's promise.
  template <class Function>
  bool Find(const char* name, Function*& function) {
    function = reinterpret_cast<Function*>(Symbol(name));
    return function != nullptr;
  }
  const std::string& failure() const { return failure_; }

 private:
  void* Symbol(const char* name);
  void* handle_ = nullptr;
  std::string soname_, failure_;
};

// Another running process of the same program file for the same user, as the previous
// instance of a Windows program is seen. The first call tries to take a lock that one
// process alone can hold, kept in $XDG_RUNTIME_DIR (else a folder of the user's own made
// 0700) and opened without following links: the process that gets it is the first
// instance, and every other one, started at the same instant or later, sees it.
bool AnotherInstanceRuns();

}  // namespace win16

// The running program's file in DOS form, cut to `size` - 1 characters and NUL-terminated;
// gives the number of characters copied.
int GetModuleFileName(HINSTANCE instance, LPSTR buffer, int size);
