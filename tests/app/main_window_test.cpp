// The converter's main window, run in-process through the real layer on Qt's offscreen
// platform, with the test driver playing the user.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "converter/app/program.h"
#include "converter/app/resources.h"
#include "platform/help/help.h"
#include "platform/help/testing.h"
#include "platform/kernel/testing.h"
#include "platform/testing/testing.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scratch_user.h"

namespace t = win16::testing;
namespace fs = std::filesystem;

namespace {

// Runs the program's WinMain inside the test process and plays its user through a list of steps,
// then compares the exit code and what is left behind. A test first puts files and settings into
// the scratch folder, which the program sees as drive c:, and then starts the run. Steps share
// what they learn through locals captured by reference, and what one step opens is examined in the
// step after it. A run that reaches the main window needs a closing step, F3 or the close box, to
// end its message loop.
class MainWindowTest : public ::testing::Test {
 protected:
  // The scratch folder is a member, so it exists before this body runs; the user's surroundings
  // and the Qt setting are then in place before a test can start the program.
  MainWindowTest() {
    ScratchUser::AtHome(home.path()).Enter();
    // Scaling would multiply window sizes and positions, and the tests compare exact pixels.
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
  }
  // Returns WinMain's own exit code. A test may call it more than once, and each call is a
  // complete start and end of the program.
  int Run(const std::string& commandLine, std::vector<t::Step> steps) {
    return t::RunProgram(WinMain, ProgramResources, commandLine, std::move(steps));
  }
  // Looks the window up afresh at each call, because a handle kept from one run means nothing in
  // the next. Both class and title must match, and a window that is still hidden is found too.
  HWND Main() { return FindWindow("Pricemill", "Pricemill 1.6"); }

  ScratchDir home;
};

TEST_F(MainWindowTest, OpensTitledBlueAndPlacedInDialogUnitsThenF3Ends) {
  const int result =
      Run("", {[&] {
            const HWND main = Main();
            // A failed ASSERT leaves just this lambda, not the test, so the F3 at the end of the
            // step would be skipped with the rest.
            ASSERT_TRUE(main);
            EXPECT_EQ(main, MainWindow);
            EXPECT_TRUE(IsWindowVisible(main));
            RECT r;
            GetWindowRect(main, &r);
            // 82, 89 and 220 by 137 dialog units of the 8 by 16 system font.
            EXPECT_EQ(r.left, 164);
            // A vertical dialog unit is an eighth of the character height, a horizontal one a
            // quarter of its width: 89 * 16 / 8 = 178 here, and 82 * 8 / 4 = 164 for the left
            // edge.
            EXPECT_EQ(r.top, 178);
            EXPECT_EQ(r.right - r.left, 440);
            EXPECT_EQ(r.bottom - r.top, 274);
            RECT client;
            GetClientRect(main, &client);
            EXPECT_EQ(t::ClientPixel(main, client.right / 2, client.bottom / 2), RGB(0, 0, 255));
            // A pixel next to the corner as well as the centre, so that a background painted over
            // part of the client area does not pass.
            EXPECT_EQ(t::ClientPixel(main, 1, 1), RGB(0, 0, 255));
            t::PressKey(VK_F3);
          }});
  EXPECT_EQ(result, 0);
  WNDCLASS wc;
  // The run shares this process, so a class left registered would still be found here and would
  // make the next start fail.
  EXPECT_FALSE(GetClassInfo(nullptr, "Pricemill", &wc)) << "the class is cleaned up";
  EXPECT_TRUE(t::MessageBoxes().empty());
}

TEST_F(MainWindowTest, AboutIsCentredOverTheClientAreaAndEndsThreeWays) {
  const auto openAbout = [&] { t::ChooseMenuCommand(Main(), kCommandAbout); };
  // Used after each of the three openings, so a dialog opened again must be as complete and as
  // well placed as the first.
  const auto checkAbout = [&] {
    const HWND about = GetActiveWindow();
    ASSERT_NE(about, Main());
    EXPECT_EQ(t::TextOf(about), "About Pricemill");
    EXPECT_EQ(t::TextOf(GetDlgItem(about, kAboutTitle)), "Pricemill 1.6 by Quillfeather Utilities");
    // Control 1 is IDOK, the button that Enter presses in the step that follows.
    EXPECT_EQ(GetFocus(), GetDlgItem(about, 1));
    RECT dialog, client;
    GetWindowRect(about, &dialog);
    GetClientRect(Main(), &client);
    POINT centre{client.right / 2, client.bottom / 2};
    // GetWindowRect answers in screen coordinates and GetClientRect in the window's own, so the
    // centre is converted before the two are compared.
    ClientToScreen(Main(), &centre);
    // The halves are rounded separately, which matters for odd sizes: a client 400 wide and a
    // dialog 201 wide give 200 - 100 = 100, while (400 - 201) / 2 would give 99.
    EXPECT_EQ(dialog.left, centre.x - (dialog.right - dialog.left) / 2);
    EXPECT_EQ(dialog.top, centre.y - (dialog.bottom - dialog.top) / 2);
    EXPECT_FALSE(IsWindowEnabled(Main())) << "the owner takes no input meanwhile";
  };
  // Declared outside the steps because a dialog's handle is noted in one step and tested in the
  // next, when the dialog is gone.
  std::vector<HWND> seen;
  const int result = Run("", {
                                 openAbout,
                                 checkAbout,
                                 [&] {
                                   // Noted before the key is pressed: once the dialog has closed,
                                   // the active window is another one.
                                   seen.push_back(GetActiveWindow());
                                   t::PressKey(VK_RETURN);
                                 },
                                 [&] {
                                   EXPECT_FALSE(IsWindow(seen.back()));
                                   EXPECT_TRUE(IsWindowEnabled(Main()));
                                   openAbout();
                                 },
                                 checkAbout,
                                 [&] {
                                   seen.push_back(GetActiveWindow());
                                   t::PressKey(VK_ESCAPE);
                                 },
                                 [&] {
                                   EXPECT_FALSE(IsWindow(seen.back()));
                                   openAbout();
                                 },
                                 checkAbout,
                                 [&] {
                                   seen.push_back(GetActiveWindow());
                                   t::CloseBox(GetActiveWindow());
                                 },
                                 [&] {
                                   EXPECT_FALSE(IsWindow(seen.back()));
                                   EXPECT_EQ(GetActiveWindow(), Main());
                                   t::PressKey(VK_F3);
                                 },
                             });
  EXPECT_EQ(result, 0);
}

TEST_F(MainWindowTest, AcceleratorsActOnlyInTheMainLoop) {
  // Kept across steps, so that the later check asks about this very dialog and not about whichever
  // window is active then.
  HWND about = nullptr;
  const int result = Run("", {
                                 [&] { t::ChooseMenuCommand(Main(), kCommandAbout); },
                                 [&] {
                                   about = GetActiveWindow();
                                   // Had F3 been translated here, it would have ended the program,
                                   // and had F5 been, it would have changed the conversion type.
                                   // The next step looks for both effects.
                                   t::PressKey(VK_F3);
                                   t::PressKey(VK_F5);
                                 },
                                 [&] {
                                   EXPECT_TRUE(IsWindow(about)) << "F3 does nothing while a dialog is open";
                                   // Zero is no conversion type; the three real ones are 1 to 3.
                                   // This has to be checked before F6 below sets the first of
                                   // them.
                                   EXPECT_EQ(CurrentConversionType, 0) << "nor does F5";
                                   t::PressKey(VK_ESCAPE);
                                 },
                                 [&] { t::PressKey(VK_F6); },
                                 [&] {
                                   EXPECT_EQ(CurrentConversionType, 2);
                                   EXPECT_EQ(t::TextOf(GetActiveWindow()), "CompuServe to CSV");
                                   t::PressKey(VK_ESCAPE);
                                 },
                                 [&] { t::PressKey(VK_F7); },
                                 [&] {
                                   EXPECT_EQ(CurrentConversionType, 3);
                                   EXPECT_EQ(t::TextOf(GetActiveWindow()), "Dow Jones to CSV");
                                   t::PressKey(VK_ESCAPE);
                                 },
                                 [&] { t::PressKey(VK_F5); },
                                 [&] {
                                   // F6, F7 and F5 give 2, 3 and 1 in turn, so the value left by
                                   // the key before cannot satisfy the check.
                                   EXPECT_EQ(CurrentConversionType, 1);
                                   EXPECT_EQ(t::TextOf(GetActiveWindow()), "America Online to CSV");
                                   t::PressKey(VK_ESCAPE);
                                 },
                                 [&] {
                                   EXPECT_EQ(GetActiveWindow(), Main());
                                   t::PressKey(VK_F3);
                                 },
                             });
  EXPECT_EQ(result, 0);
}

TEST_F(MainWindowTest, HelpContentsOpensTheHelpFileOnlyWhenItIsThere) {
  // Without an installation the help file is looked for in c:\finance: nothing happens.
  int result = Run("", {[&] { t::ChooseMenuCommand(Main(), kCommandHelpContents); },
                        [&] {
                          // A missing help file is passed over in silence: neither a viewer nor a
                          // message box appears.
                          EXPECT_FALSE(t::HelpViewerShown());
                          EXPECT_TRUE(t::MessageBoxes().empty());
                          t::PressKey(VK_F3);
                        }});
  EXPECT_EQ(result, 0);
}

// Where the help file is looked for: a stored folder always; else c:\finance when the file
// is there; else the one installed with the program (P/share/pricemill beside P/bin, or
// beside the program); else c:\finance, where nothing is found.
TEST_F(MainWindowTest, TheHelpFileIsTheStoredOneTheDocumentsOneOrTheOneInstalledWithTheProgram) {
  // The candidates share one text, so it is the path in the help request that tells which of them
  // was opened.
  const std::string help = "<html><body><a name=\"contents\"></a>Help</body></html>";
  // Programs and files are given relative to the scratch folder. The rows pair the installed file
  // with a rival: c:\finance wins over it, so does a stored folder, and a stored folder without
  // the file is not replaced by the installed one.
  const struct {
    const char* program;
    std::vector<const char*> files;
    const char* settings;
    // Compared letter for letter: a path worked out from the program's place begins with a capital
    // C:, a stored or default one with a small c:. A nullptr means that no viewer opens.
    const char* opened;
  } cases[] = {
      {"pkg/bin/prcmil", {"pkg/share/pricemill/prcmil.hlp"}, "", "C:\\pkg\\share\\pricemill\\prcmil.hlp"},
      {"tree/prcmil", {"tree/prcmil.hlp"}, "", "C:\\tree\\prcmil.hlp"},
      {"pkg/bin/prcmil",
       {"pkg/share/pricemill/prcmil.hlp", "finance/prcmil.hlp"},
       "",
       "c:\\finance\\prcmil.hlp"},
      {"pkg/bin/prcmil",
       {"pkg/share/pricemill/prcmil.hlp", "mine/prcmil.hlp"},
       "[directory location]\nhelp=c:\\mine\n",
       "c:\\mine\\prcmil.hlp"},
      {"pkg/bin/prcmil",
       {"pkg/share/pricemill/prcmil.hlp"},
       "[directory location]\nhelp=c:\\gone\n",
       nullptr},
      {"pkg/bin/prcmil", {}, "", nullptr},
  };
  for (const auto& c : cases) {
    // The test for an empty list comes first because back() on an empty vector is undefined, and
    // the last row has no files.
    SCOPED_TRACE(std::string(c.program) + " " + (c.files.empty() ? "" : c.files.back()) + " " + c.settings);
    // The rows share one scratch folder, so the leavings of the row before must go. Otherwise the
    // finance\prcmil.hlp of the third row would still be found in the last row, which expects
    // nothing.
    fs::remove_all(home / "pkg");
    fs::remove_all(home / "tree");
    fs::remove_all(home / "finance");
    fs::remove_all(home / "mine");
    fs::remove_all(home / "windows");
    for (const char* file : c.files) home.Write(file, help);
    if (c.settings[0]) home.Write("windows/prcmil.ini", c.settings);
    // Has to come before the run, since the installed help file is sought from the program's own
    // path.
    win16::OverrideModuleFileName((home / c.program).string());
    const int result = Run("", {[&] { t::ChooseMenuCommand(Main(), kCommandHelpContents); },
                                [&] {
                                  EXPECT_EQ(t::HelpViewerShown(), c.opened != nullptr);
                                  // A std::string must not be compared with a null pointer, so
                                  // rows that expect no file stop at the check above.
                                  if (c.opened) {
                                    EXPECT_EQ(win16::LastHelpRequest().file, c.opened);
                                  }
                                  EXPECT_TRUE(t::MessageBoxes().empty());
                                  // The close box, not F3: F3 leaves the viewer open, and it would
                                  // then count as shown in the next row, even one that expects
                                  // none.
                                  t::CloseBox(Main());
                                }});
    win16::OverrideModuleFileName("");
    EXPECT_EQ(result, 0);
  }
}

TEST_F(MainWindowTest, AHelpFolderThatIsADriveRootHasTheFileJoinedByOneBackslash) {
  // The installer records a root installation as "c:\"; the help file is then c:\prcmil.hlp.
  home.Write("prcmil.hlp", "<html><body><a name=\"contents\"></a>Help</body></html>");
  home.Write("windows/prcmil.ini", "[directory location]\nhelp=c:\\\n");
  int result = Run("", {[&] { t::ChooseMenuCommand(Main(), kCommandHelpContents); },
                        [&] {
                          EXPECT_EQ(win16::LastHelpRequest().file, "c:\\prcmil.hlp");
                          EXPECT_TRUE(t::HelpViewerShown());
                          t::CloseBox(Main());
                        }});
  EXPECT_EQ(result, 0);
}

TEST_F(MainWindowTest, ClosingAsksTheHelpViewerToQuitButExitDoesNot) {
  home.Write("prcmil/prcmil.hlp", "<html><body><a name=\"contents\"></a>Help</body></html>");
  home.Write("windows/prcmil.ini", "[directory location]\nhelp=c:\\prcmil\n");
  int result = Run("", {[&] { t::ChooseMenuCommand(Main(), kCommandHelpContents); },
                        [&] {
                          EXPECT_TRUE(t::HelpViewerShown());
                          t::PressKey(VK_F3);
                        }});
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(t::HelpViewerShown()) << "Exit makes no help-quit request";
  // The viewer of the first run is still open when this one starts. The steps are the same but for
  // the way out, so the different ending comes from the close box.
  result = Run("", {[&] { t::ChooseMenuCommand(Main(), kCommandHelpContents); },
                    [&] {
                      EXPECT_TRUE(t::HelpViewerShown());
                      t::CloseBox(Main());
                    }});
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(t::HelpViewerShown()) << "closing the window asks the viewer to quit";
}

TEST_F(MainWindowTest, AFailedCommandLineShowsItsBoxAndThenTheWindow) {
  // The date and path are well formed, leaving the first word as the thing to complain about.
  const int result = Run("foo 1 15 96 c:\\x.txt",
                         {
                             [&] {
                               const win16::MessageBoxRecord* box = t::OpenMessageBox();
                               ASSERT_TRUE(box);
                               EXPECT_EQ(box->text, "Unrecognized conversion type specified on command line");
                               EXPECT_EQ(box->caption, "Pricemill");
                               // The main window exists by now, hidden, and can therefore own the
                               // box.
                               EXPECT_EQ(box->owner, Main());
                               EXPECT_EQ(box->icon, 0u);
                               EXPECT_FALSE(IsWindowVisible(Main()))
                                   << "the window is shown after the message";
                               t::PressKey(VK_RETURN);
                             },
                             [&] {
                               EXPECT_FALSE(t::OpenMessageBox());
                               EXPECT_TRUE(IsWindowVisible(Main()));
                               t::PressKey(VK_F3);
                             },
                         });
  EXPECT_EQ(result, 1) << "a command line that did not convert fails, whatever follows in the window";
  // Records outlast the boxes themselves, so this counts over the whole run: no second message
  // followed the first.
  ASSERT_EQ(t::MessageBoxes().size(), 1u);
}

TEST_F(MainWindowTest, TheFormatMessageCarriesTheExclamationIcon) {
  // A type word with neither date nor file draws the message about the format, where the unknown
  // word above got a box without an icon.
  const int result = Run("aol", {[&] {
                                   ASSERT_TRUE(t::OpenMessageBox());
                                   EXPECT_EQ(t::OpenMessageBox()->icon, UINT(MB_ICONEXCLAMATION));
                                   t::CloseBox(t::OpenMessageBox()->box);
                                 },
                                 [&] { t::PressKey(VK_F3); }});
  EXPECT_EQ(result, 1);
}

TEST_F(MainWindowTest, AClassThatCannotBeRegisteredEndsTheStartWithMinusOne) {
  // Someone holds the class already (within this process), and there is no earlier instance.
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "Pricemill";
  ASSERT_TRUE(RegisterClass(&wc));
  // One step is enough: with the box dismissed the start is given up, and there is no window left
  // to close.
  const int result = Run("", {[&] {
                           const win16::MessageBoxRecord* box = t::OpenMessageBox();
                           ASSERT_TRUE(box);
                           EXPECT_EQ(box->text, "Error registering window class");
                           EXPECT_EQ(box->caption, "") << "no caption of its own";
                           EXPECT_EQ(box->owner, nullptr);
                           EXPECT_EQ(box->icon, UINT(MB_ICONEXCLAMATION));
                           t::PressKey(VK_RETURN);
                         }});
  EXPECT_EQ(result, -1);
  // A null title matches any, so a window of this class under another name would be found as well.
  EXPECT_EQ(FindWindow("Pricemill", nullptr), nullptr);
  UnregisterClass("Pricemill", nullptr);  // the next program's class is its own
}

TEST_F(MainWindowTest, ALaterInstanceWorksLikeTheFirst) {
  // Classes belong to one process here: a later instance finds none and registers its own.
  const int result = t::RunProgram(WinMain, ProgramResources, "", {[&] {
                                     EXPECT_TRUE(IsWindowVisible(Main()));
                                     t::PressKey(VK_F3);
                                   }},
                                   true);
  EXPECT_EQ(result, 0);
}

TEST_F(MainWindowTest, ASuccessfulCommandLineNeverShowsTheWindow) {
  home.Write("djones/prices.txt", "Issue\nIBM 100.25\n");
  // No steps are given, so nothing could press F3: the run has to end by itself once the file is
  // converted.
  const int result = Run("dow 1 15 96 c:\\djones\\prices.txt", {});
  EXPECT_EQ(result, 0);
  // The Issue line is a header and gives no record. IBM 100.25 is written with three decimals,
  // followed by the date from the command line and a field of three blanks, and the line ends in
  // CR LF.
  EXPECT_EQ(ReadFileBytes(home / "djones/prices.csv"), "\"IBM\",100.250,\"1/15/96\",\"   \"\r\n");
  EXPECT_EQ(Accelerators, nullptr) << "the accelerators are never loaded";
}

}  // namespace
