// The installer as a process of its own, with a user who answers it: Enter on the welcome,
// DESTINATION typed in the destination dialog, Enter on the message that follows. Tests
// kill it wherever they like.
//   install_runner DIST_FOLDER DESTINATION
#include <cstdio>
#include <string>
#include <vector>

#include "installer/program.h"
#include "installer/resources.h"
#include "platform/kernel/module.h"
#include "platform/kernel/testing.h"
#include "platform/testing/testing.h"
#include "platform/user/resource_table.h"

namespace t = win16::testing;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: install_runner DIST_FOLDER DESTINATION\n");
    return 2;
  }
  win16::OverrideModuleFileName(std::string(argv[1]) + "/install");
  const std::string destination = argv[2];
  std::vector<t::Step> steps{
      t::WaitFor([] { return t::ActiveTitle() == "Welcome!"; }, [] { t::PressKey(VK_RETURN); }),
      t::WaitFor([] { return t::ActiveTitle() == "Installation Directory"; },
                 [&] {
                   SetDlgItemText(GetActiveWindow(), kDirectoryField, destination.c_str());
                   t::PressKey(VK_RETURN);
                 }),
      t::WaitFor([] { return t::OpenMessageBox() != nullptr; },
                 [] {
                   std::puts(t::OpenMessageBox()->caption.c_str());
                   t::PressKey(VK_RETURN);
                 }),
  };
  return t::RunProgram(WinMain, ProgramResources, "", std::move(steps));
}
