// One installation attempt of the real installer on the real distribution folder, in this
// process on the display it is given (Xvfb in bench/install.sh): the time from Enter in the
// destination dialog to the completion message on the screen, the time of a message box
// alone (shown and answered the same way), and the gauge's redraws and their time.
//   install_bench DIST_FOLDER SCRATCH_HOME
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "installer/gauge.h"
#include "installer/program.h"
#include "installer/resources.h"
#include "installer/testing.h"
#include "platform/kernel/module.h"
#include "platform/kernel/testing.h"
#include "platform/testing/testing.h"
#include "platform/user/resource_table.h"

namespace t = win16::testing;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: install_bench DIST_FOLDER SCRATCH_HOME\n");
    return 2;
  }
  setenv("HOME", argv[2], 1);
  setenv("WIN16_WINDOWS_DIR", (std::string(argv[2]) + "/windows").c_str(), 1);
  win16::OverrideModuleFileName(std::string(argv[1]) + "/install");
  Clock::time_point enter, shown;
  std::vector<t::Step> steps{
      t::WaitFor([] { return t::ActiveTitle() == "Welcome!"; }, [] { t::PressKey(VK_RETURN); }),
      t::WaitFor([] { return t::ActiveTitle() == "Installation Directory"; },
                 [&] {
                   SetDlgItemText(GetActiveWindow(), kDirectoryField, "c:\\bench");
                   enter = Clock::now();
                   t::PressKey(VK_RETURN);
                 }),
      t::WaitFor([] { return t::OpenMessageBox() != nullptr; },
                 [&] {
                   shown = Clock::now();
                   t::PressKey(VK_RETURN);
                 }),
  };
  if (t::RunProgram(WinMain, ProgramResources, "", std::move(steps)) != 0) return 1;
  const double attempt = std::chrono::duration<double, std::milli>(shown - enter).count();

  // A message box alone, over a window of the same kind, timed the same way.
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.hbrBackground = CreateSolidBrush(RGB(0, 0, 0));
  wc.lpszClassName = "BenchBackdrop";
  RegisterClass(&wc);
  const HWND backdrop = CreateWindow("BenchBackdrop", "backdrop", WS_CAPTION | WS_SYSMENU, 0, 0, 800, 600,
                                     nullptr, nullptr, nullptr, nullptr);
  ShowWindow(backdrop, SW_SHOWMAXIMIZED);
  Clock::time_point asked, boxShown;
  t::RunSteps({[&] {
                 asked = Clock::now();
                 MessageBox(backdrop, "Installation completed successfully!", "Installation complete", MB_OK);
               },
               t::WaitFor([] { return t::OpenMessageBox() != nullptr; },
                          [&] {
                            boxShown = Clock::now();
                            t::PressKey(VK_RETURN);
                          })});
  const double box = std::chrono::duration<double, std::milli>(boxShown - asked).count();
  const GaugeStatistics& gauge = GaugeTimes();
  std::printf("attempt_ms %.2f box_ms %.2f redraws %d redraw_ms %.3f\n", attempt, box, gauge.redraws,
              gauge.redraws ? gauge.seconds * 1000 / gauge.redraws : 0.0);
  return 0;
}
