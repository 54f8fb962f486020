// The layer's windows as desktop windows, on Qt's offscreen platform: the client area and
// WM_SIZE following the frame, maximised windows, selection in edits, dialog mnemonics, the
// focused button as the default, the menu bar's keys, and help that is not there.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/help/help.h"
#include "platform/testing/testing.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/layer.h"
#include "platform/user/testing.h"
#include "tests/support/scratch_dir.h"

namespace t = win16::testing;

namespace {

// One message as the window procedure got it, with its raw parameters, so that a test can check
// the kind, the order and the arguments of what arrived. Sized appends to the record; a test
// clears it at the end of one step, just before it acts, and reads it in the next step.
struct Seen {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<Seen> seen;  // what the sized window's procedure received, but for mouse moves

// Keeps just the three messages the tests look up by index, so that no other message shifts those
// positions. It records before it passes the message on, so an erase that comes while the default
// procedure handles WM_PAINT stands after that paint.
LRESULT Sized(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SIZE || message == WM_PAINT || message == WM_ERASEBKGND)
    seen.push_back({message, wParam, lParam});
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// The order of the popups matters: the menu bar test expects File to be menu 0 and Help to be menu
// 1. The name SIZED in kMenus is the one the window class gives as its menu.
const win16::MenuItemResource kFileItems[] = {{"&Open", 10}, {"E&xit", 11}};
const win16::MenuItemResource kHelpItems[] = {{"&About", 20}};
const win16::MenuPopupResource kPopups[] = {{"&File", kFileItems}, {"&Help", kHelpItems}};
const win16::MenuResource kMenus[] = {{{"SIZED"}, kPopups}};

// The tests spell these numbers out in the commands they expect, such as "update 11" for the name
// field and "click 14" for Find, so a new number here needs a new text there.
constexpr int kNameLabel = 10, kNameField = 11, kCityLabel = 12, kCityField = 13, kFind = 14;
// The order is part of the tests. Each label stands right before the field its mnemonic leads to,
// and Tab goes from the city field to Find. Only the city field has ES_AUTOHSCROLL, which is what
// the test of long typing compares. No text underlines Q, which the mnemonics test uses as the key
// that leads nowhere.
const win16::DialogItemResource kItems[] = {
    {kNameLabel, "STATIC", "&Name:", SS_LEFT | WS_VISIBLE, 5, 5, 60, 8},
    {kNameField, "EDIT", "", ES_LEFT | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 5, 15, 100, 12},
    {kCityLabel, "STATIC", "&City:", SS_LEFT | WS_VISIBLE, 5, 30, 60, 8},
    {kCityField, "EDIT", "", ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 5, 40, 100, 12},
    {kFind, "BUTTON", "&Find", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 5, 60, 40, 14},
    {IDOK, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 50, 60, 40, 14},
    {IDCANCEL, "BUTTON", "Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 95, 60, 40, 14},
};
const win16::DialogResource kDialog{{nullptr, 1},
                                    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                                    0,
                                    0,
                                    150,
                                    80,
                                    "Find",
                                    "Helv",
                                    8,
                                    kItems};

std::vector<std::string> commands;  // the dialog's WM_COMMANDs from buttons and its EN_UPDATEs

// Returning TRUE for WM_INITDIALOG leaves the first focus to the dialog manager, which gives it to
// the first tab stop, the name field.
BOOL FindDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message != WM_COMMAND) return FALSE;
  // In the 16-bit layout wParam is the control's id alone, and lParam holds the notification code
  // in its high word.
  const WORD code = HIWORD(DWORD(lParam));
  if (code == EN_UPDATE) commands.push_back("update " + std::to_string(wParam));
  if (code == BN_CLICKED) commands.push_back("click " + std::to_string(wParam));
  // Find is recorded but does not end the dialog, so the steps after a "click 14" still have their
  // controls.
  if (wParam == IDOK || wParam == IDCANCEL) EndDialog(dialog, wParam);
  return TRUE;
}

// The table has static storage, so the pointer the fixture hands to the layer stays valid until
// the destructor takes it back.
const win16::ResourceTable kResources{kMenus, {}, std::span(&kDialog, 1), {}, {}, {}};

// The framework builds a new fixture for each test, so each one starts with the resources in
// place, the class set up and both records empty.
class Desktop : public ::testing::Test {
 protected:
  Desktop() {
    // Qt reads this variable when its application object is made, so it has to be set before the
    // first window.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    win16::UseProgramResources(&kResources);
    // Both records are globals and outlive a test; what an earlier one left would shift the
    // indexes and lists checked here.
    seen.clear();
    commands.clear();
    WNDCLASS wc{};
    // With these styles a change of width or height invalidates the whole client, not just the
    // uncovered strip, hence the full paint after a resize.
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = Sized;
    // Sized draws nothing itself, so a pure blue pixel in the client shows that the class brush
    // erased that spot.
    wc.hbrBackground = CreateSolidBrush(RGB(0, 0, 255));
    wc.lpszMenuName = "SIZED";
    wc.lpszClassName = "Sized";
    RegisterClass(&wc);
  }
  ~Desktop() override { win16::UseProgramResources(nullptr); }
};

// Searches the window active at the moment of the call, so it finds the dialog's controls only in
// steps where the dialog is the active window.
HWND Field(int id) { return GetDlgItem(GetActiveWindow(), id); }

// Each step checks what the step before it caused and then makes the next change as its last act,
// because the messages of a change are handled between steps.
TEST_F(Desktop, TheClientAreaFollowsTheFrameAndHearsOfEachChange) {
  const HWND hwnd = CreateWindow("Sized", "sized", WS_OVERLAPPEDWINDOW, 10, 20, 300, 200, nullptr, nullptr,
                                 nullptr, nullptr);
  ShowWindow(hwnd, SW_SHOW);
  RECT client;
  t::RunSteps(
      {[&] {
         // Drops the messages from showing the window, so that seen[0] is the first one the resize
         // causes.
         seen.clear();
         t::ResizeOnScreen(hwnd, 500, 420);  // the frame's client and menu, as the sizing border leaves them
       },
       [&] {
         // WM_SIZE with the new size, then the whole client erased with the class brush and painted.
         GetClientRect(hwnd, &client);
         EXPECT_EQ(client.right, 500);
         // The menu bar takes 20 of the 420 pixels, which leaves the client the 400 that WM_SIZE
         // must report too.
         EXPECT_EQ(client.bottom, 420 - 20);
         // An ASSERT, because the lines below index the first three entries. A failure leaves only
         // this step's lambda; the test function goes on.
         ASSERT_GE(seen.size(), 3u);
         EXPECT_EQ(seen[0].message, UINT(WM_SIZE));
         EXPECT_EQ(seen[0].wParam, SIZE_RESTORED);
         // The width is in the low word and the height in the high word: 500 is 0x1F4 and 400 is
         // 0x190, so the value is 0x019001F4.
         EXPECT_EQ(seen[0].lParam, MAKELPARAM(500, 400));
         EXPECT_EQ(seen[1].message, UINT(WM_PAINT));
         EXPECT_EQ(seen[2].message, UINT(WM_ERASEBKGND));
         // The point lies 5 pixels inside the new corner and well outside the 300 by 200 window
         // first created, so only an erase of the added area can make it blue.
         EXPECT_EQ(t::ClientPixel(hwnd, 495, 395), RGB(0, 0, 255)) << "the new corner is the client's";
         seen.clear();
         t::SetStateOnScreen(hwnd, SW_SHOWMAXIMIZED);
       },
       [&] {
         ASSERT_FALSE(seen.empty());
         EXPECT_EQ(seen[0].message, UINT(WM_SIZE));
         EXPECT_EQ(seen[0].wParam, SIZE_MAXIMIZED);
         seen.clear();
         t::SetStateOnScreen(hwnd, SW_SHOWMINIMIZED);
       },
       [&] {
         ASSERT_FALSE(seen.empty());
         EXPECT_EQ(seen[0].wParam, SIZE_MINIMIZED);
         seen.clear();
         t::SetStateOnScreen(hwnd, SW_RESTORE);
       },
       [&] {
         ASSERT_FALSE(seen.empty());
         // The window was maximised before it was minimised, yet the restore is expected to report
         // SIZE_RESTORED and not SIZE_MAXIMIZED.
         EXPECT_EQ(seen[0].wParam, SIZE_RESTORED);
       }});
  DestroyWindow(hwnd);
}

TEST_F(Desktop, AMaximisedWindowFillsTheWorkAreaFromItsFirstPaint) {
  // The driver is started by hand because the work area is asked for before this test has made any
  // window.
  const win16::driver::Rect area = [] {
    win16::driver::Start("offscreen", nullptr, nullptr);
    return win16::driver::WorkArea();
  }();
  // The two ways to a maximised window: the WS_MAXIMIZE style with an ordinary show, and a plain
  // style with SW_SHOWMAXIMIZED. Both must give the same result.
  for (const bool byStyle : {true, false}) {
    seen.clear();
    const HWND hwnd =
        CreateWindow("Sized", "big", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | (byStyle ? WS_MAXIMIZE : 0),
                     10, 20, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(hwnd, byStyle ? SW_SHOWNORMAL : SW_SHOWMAXIMIZED);
    RECT client;
    t::RunSteps({[&] {
      // The window system's frame takes what it needs; the client has the rest of the work
      // area, and it was that large when it was first painted.
      GetClientRect(hwnd, &client);
      // Up to 10 pixels each way are allowed for the frame, and 20 more in height for the menu
      // bar. A work area of 800 by 600 would thus need a client of at least 790 by 570.
      EXPECT_GE(client.right, area.Width() - 10) << byStyle;
      EXPECT_GE(client.bottom, area.Height() - 20 - 10) << byStyle << " (the menu bar takes its line)";
      EXPECT_EQ(t::ClientPixel(hwnd, client.right - 2, client.bottom - 2), RGB(0, 0, 255));
      // Replays the record in order while `sized` holds whether the latest WM_SIZE said maximised.
      // It starts false, so a paint that comes before any WM_SIZE fails as well.
      bool sized = false;
      for (const Seen& s : seen) {
        if (s.message == WM_SIZE) sized = s.wParam == SIZE_MAXIMIZED;
        if (s.message == WM_PAINT) {
          EXPECT_TRUE(sized) << "a paint before the window was maximised";
        }
      }
    }});
    DestroyWindow(hwnd);
  }
}

// Runs the find dialog, then `steps` inside its loop; Esc ends it after the last.
void InFindDialog(std::vector<t::Step> steps) {
  // The modal dialog runs its own loop and does not return until it ends, so the caller's steps
  // run while this first one is still under way.
  steps.insert(steps.begin(), [] { win16::RunModalDialog(kDialog, nullptr, FindDialog, 0); });
  // Esc reaches FindDialog as IDCANCEL, which calls EndDialog and lets the first step return.
  steps.push_back([] { t::PressKey(VK_ESCAPE); });
  t::RunSteps(std::move(steps));
}

// SelectionOf gives the end where the selection began first and the caret second, so a selection
// made leftwards has the larger number in front.
TEST_F(Desktop, EditsSelectWithShiftTheMouseAndDoubleClicks) {
  InFindDialog({[&] {
                  EXPECT_EQ(GetFocus(), Field(kNameField));
                  t::TypeText("hello world");
                },
                [&] {
                  t::PressKey(VK_HOME);
                  t::PressKey(VK_END, 0, true);
                },
                [&] {
                  EXPECT_EQ(t::SelectionOf(Field(kNameField)), std::make_pair(0, 11)) << "Home, Shift+End";
                  // Typing the first text caused updates of its own. Without them, the check below
                  // shows that replacing eleven characters by one sends a single EN_UPDATE, not
                  // one for the removal and one for the insertion.
                  commands.clear();
                  t::TypeText("x");
                },
                [&] {
                  EXPECT_EQ(t::TextOf(Field(kNameField)), "x") << "typing replaces the selection";
                  EXPECT_EQ(commands, std::vector<std::string>{"update 11"});
                  t::TypeText("abc");
                },
                [&] {
                  // The text is "xabc" with the caret at 4, so two steps left with Shift put the
                  // caret at 2 and leave the start at 4.
                  t::PressKey(VK_LEFT, 0, true);
                  t::PressKey(VK_LEFT, 0, true);
                },
                [&] {
                  EXPECT_EQ(t::SelectionOf(Field(kNameField)), std::make_pair(4, 2))
                      << "from where it began to the caret";
                  t::PressKey(VK_LEFT);
                },
                [&] {
                  EXPECT_EQ(t::SelectionOf(Field(kNameField)), std::make_pair(2, 2))
                      << "Left without Shift goes to its start";
                  // From 2, two steps right select "bc", which the paste then replaces: "xabc"
                  // becomes "xaZ".
                  t::PressKey(VK_RIGHT, 0, true);
                  t::PressKey(VK_RIGHT, 0, true);
                },
                [&] {
                  t::SetClipboard("Z");
                  t::PressKey('V', 22);  // Ctrl+V
                },
                [&] {
                  EXPECT_EQ(t::TextOf(Field(kNameField)), "xaZ") << "pasting replaces the selection";
                  SetDlgItemText(GetActiveWindow(), kNameField, "one two three");
                  // The drag ends at x 2000, far beyond the field, and must stop at the end of the
                  // 13 characters.
                  t::DragAcross(Field(kNameField), 1, 2000, 5);
                },
                [&] {
                  EXPECT_EQ(t::SelectionOf(Field(kNameField)), std::make_pair(0, 13))
                      << "a drag over the whole text";
                  t::DoubleClickAt(Field(kNameField), 1, 5);
                },
                [&] {
                  EXPECT_EQ(t::SelectionOf(Field(kNameField)), std::make_pair(0, 3))
                      << "a double-click selects the word";
                  // A double-click to the right of the text counts as one on its last word:
                  // "three" runs from 8 to 13.
                  t::DoubleClickAt(Field(kNameField), 2000, 5);
                },
                [&] { EXPECT_EQ(t::SelectionOf(Field(kNameField)), std::make_pair(8, 13)); }});
}

TEST_F(Desktop, MnemonicsMoveTheFocusOrPressAndTypeNothing) {
  InFindDialog({[&] {
                  // The character goes along with the key, so a field that let an Alt key through
                  // would show it in its text.
                  t::PressKey('C', 'c', false, true);  // Alt+C: the field after "&City:"
                },
                [&] {
                  EXPECT_EQ(GetFocus(), Field(kCityField));
                  EXPECT_EQ(t::TextOf(Field(kCityField)), "");
                  t::PressKey('N', 'n', false, true);
                },
                [&] {
                  EXPECT_EQ(GetFocus(), Field(kNameField));
                  t::PressKey('Q', 'q', false, true);  // underlined nowhere
                },
                [&] {
                  EXPECT_EQ(GetFocus(), Field(kNameField));
                  EXPECT_EQ(t::TextOf(Field(kNameField)), "") << "an Alt key types nothing";
                  t::PressKeyOnScreen('Q', true);  // the same through the window system
                },
                [&] {
                  EXPECT_EQ(t::TextOf(Field(kNameField)), "");
                  // Moving the focus and pressing an unused Alt key must send neither a click nor
                  // an update.
                  EXPECT_TRUE(commands.empty());
                  t::PressKeyOnScreen('F', true);  // a button's mnemonic presses it, once
                },
                [&] { EXPECT_EQ(commands, std::vector<std::string>{"click 14"}); }});
}

// A field that scrolls keeps everything typed into it, far past its width; one that does not
// scroll takes no more than it can show.
TEST_F(Desktop, AScrollingFieldKeepsAllThatIsTyped) {
  const std::string sixty = std::string(30, 'W') + std::string(30, 'm');
  InFindDialog({[&] {
                  SetFocus(Field(kCityField));
                  t::TypeText(sixty);
                },
                [&] {
                  EXPECT_EQ(t::TextOf(Field(kCityField)), sixty);
                  SetFocus(Field(kNameField));
                  t::TypeText(sixty);
                },
                [&] {
                  const std::string kept = t::TextOf(Field(kNameField));
                  EXPECT_LT(kept.size(), sixty.size());
                  // What was kept must be the beginning of the text: the full field refuses
                  // further characters and does not push out earlier ones.
                  EXPECT_EQ(kept, sixty.substr(0, kept.size()));
                }});
}

TEST_F(Desktop, TheFocusedPushButtonIsTheDefault) {
  InFindDialog({[&] {
                  // The focus starts in an edit, so the button with BS_DEFPUSHBUTTON is the
                  // default.
                  EXPECT_TRUE(t::DrawnAsDefault(Field(IDOK)));
                  EXPECT_FALSE(t::DrawnAsDefault(Field(kFind)));
                  SetFocus(Field(kCityField));
                  t::PressKey(VK_TAB);
                },
                [&] {
                  EXPECT_EQ(GetFocus(), Field(kFind));
                  EXPECT_TRUE(t::DrawnAsDefault(Field(kFind)));
                  EXPECT_FALSE(t::DrawnAsDefault(Field(IDOK)));
                  // Enter must give "click 14" and not OK's "click 1", which would also end the
                  // dialog before the remaining steps.
                  t::PressKey(VK_RETURN);
                },
                [&] {
                  EXPECT_EQ(commands, std::vector<std::string>{"click 14"})
                      << "Enter presses the focused button";
                  t::PressKey(VK_TAB, 0, true);
                },
                [&] {
                  EXPECT_EQ(GetFocus(), Field(kCityField));
                  EXPECT_TRUE(t::DrawnAsDefault(Field(IDOK)))
                      << "the default comes back with the focus in an edit";
                  EXPECT_FALSE(t::DrawnAsDefault(Field(kFind)));
                }});
}

TEST_F(Desktop, F10AndAltAloneSelectTheMenuBar) {
  const HWND hwnd = CreateWindow("Sized", "menus", WS_OVERLAPPEDWINDOW, 10, 20, 300, 200, nullptr, nullptr,
                                 nullptr, nullptr);
  ShowWindow(hwnd, SW_SHOW);
  t::RunSteps({[&] {
    // OpenMenuOf gives the index of the open popup, or -1 when none is open.
    EXPECT_EQ(t::OpenMenuOf(hwnd), -1);
    t::PressKeyOnScreen(VK_F10);
    EXPECT_EQ(t::OpenMenuOf(hwnd), 0);
    t::PressKeyOnScreen(VK_RIGHT);
    EXPECT_EQ(t::OpenMenuOf(hwnd), 1) << "Right moves to the next menu";
    t::PressKeyOnScreen(VK_LEFT);
    EXPECT_EQ(t::OpenMenuOf(hwnd), 0);
    t::PressKeyOnScreen(VK_ESCAPE);
    // Esc is sent twice, and the state is checked only after the second: one for the open popup
    // and one for the menu bar itself.
    t::PressKeyOnScreen(VK_ESCAPE);
    EXPECT_EQ(t::OpenMenuOf(hwnd), -1) << "Esc closes";
    t::PressKeyOnScreen(VK_MENU);
    EXPECT_EQ(t::OpenMenuOf(hwnd), 0) << "Alt pressed and released alone";
    t::PressKeyOnScreen(VK_ESCAPE);
    t::PressKeyOnScreen(VK_ESCAPE);
  }});
  DestroyWindow(hwnd);
}

TEST_F(Desktop, HelpThatIsNotThereIsTheViewersMessage) {
  const HWND hwnd = CreateWindow("Sized", "help", WS_OVERLAPPEDWINDOW, 10, 20, 300, 200, nullptr, nullptr,
                                 nullptr, nullptr);
  ShowWindow(hwnd, SW_SHOW);
  // Starts as TRUE, so the FALSE checked at the end can only have come from WinHelp.
  BOOL shown = TRUE;
  // WinHelp waits for its message box, so the box is examined in the next step while this call is
  // still running, and `shown` is checked only after Enter has closed it.
  t::RunSteps({[&] { shown = WinHelp(hwnd, "c:\\nowhere\\prcmil.hlp", HELP_INDEX, 0); },
               [&] {
                 const win16::MessageBoxRecord* box = t::OpenMessageBox();
                 ASSERT_TRUE(box);
                 EXPECT_EQ(box->caption, "Help");
                 EXPECT_EQ(box->text, "Cannot find the help file c:\\nowhere\\prcmil.hlp.");
                 t::PressKey(VK_RETURN);
               },
               [&] {
                 EXPECT_FALSE(shown);
                 EXPECT_FALSE(t::HelpViewerShown());
               }});
  DestroyWindow(hwnd);
}

TEST_F(Desktop, AFrameOfAnySizeKeepsAnswering) {
  // A window manager, or a user dragging on a large virtual screen, may ask for a frame as
  // large as X allows: it is made the largest the desktop can show, at least 4096 pixels
  // square, painted, and answers its next message at once.
  const HWND hwnd = CreateWindow("Sized", "huge", WS_OVERLAPPEDWINDOW, 10, 20, 300, 200, nullptr, nullptr,
                                 nullptr, nullptr);
  ShowWindow(hwnd, SW_SHOW);
  std::chrono::steady_clock::time_point start;
  t::RunSteps({[&] {
                 seen.clear();
                 // The clock runs from before the resize to the start of the next step, so it
                 // covers the handling of the new size as well as the call itself.
                 start = std::chrono::steady_clock::now();
                 t::ResizeOnScreen(hwnd, 32767, 32767);
               },
               [&] {
                 EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
                 RECT client;
                 GetClientRect(hwnd, &client);
                 EXPECT_GE(client.right, 1024);
                 // Together with the line above, this lets the width lie anywhere from 1024 to
                 // 16383; the exact limit depends on the desktop.
                 EXPECT_LE(client.right, 32767 / 2) << "no larger than any desktop";
                 ASSERT_FALSE(seen.empty());
                 EXPECT_EQ(seen[0].message, UINT(WM_SIZE));
                 EXPECT_EQ(t::ClientPixel(hwnd, 5, 5), RGB(0, 0, 255))
                     << "erased as ever where it can be seen";
                 start = std::chrono::steady_clock::now();
                 // Coming back from the huge size is timed in the same way.
                 t::ResizeOnScreen(hwnd, 300, 200);
               },
               [&] { EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)); }});
  DestroyWindow(hwnd);
}

TEST_F(Desktop, AHostileHelpFileNeverHangsOrEndsTheProgram) {
  // A help file that is a FIFO, one of 8 GB, and pages whose pictures name a FIFO, a device
  // or a file outside the help file's folder: each is answered at once, without reading
  // what it must not.
  ScratchDir dir;
  // Opening a FIFO to read normally blocks until someone opens it to write, and nobody does here,
  // so a plain open would hang.
  ASSERT_EQ(mkfifo((dir / "fifo.hlp").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((dir / "fifo.png").c_str(), 0600), 0);
  dir.Write("huge.hlp", "");
  // The cast makes the shift 64 bits wide; 8 << 30 is 8,589,934,592, which does not fit a 32-bit
  // int.
  std::filesystem::resize_file(dir / "huge.hlp", std::uintmax_t(8) << 30);  // sparse: no disk is used
  std::filesystem::create_symlink("/dev/zero", dir / "zero.png");
  // The page itself is readable and has to be shown, whatever becomes of its four pictures.
  dir.Write("pictures.hlp",
            "<html><body><p>Help</p><img src=\"fifo.png\"><img src=\"zero.png\"><img src=\"/dev/zero\">"
            "<img src=\"../outside.png\"></body></html>");
  const HWND hwnd = CreateWindow("Sized", "help", WS_OVERLAPPEDWINDOW, 10, 20, 300, 200, nullptr, nullptr,
                                 nullptr, nullptr);
  ShowWindow(hwnd, SW_SHOW);
  const struct {
    const char* file;
    const char* why;  // the viewer's message; nullptr when the file is shown
  } cases[] = {
      {"fifo.hlp", "not a plain file"},
      {"huge.hlp", "too large"},
      {"pictures.hlp", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = (dir / c.file).string();
    BOOL shown = FALSE;
    const auto start = std::chrono::steady_clock::now();
    // The steps capture `path`, `shown` and `c` by reference, so they have to run within this pass
    // of the loop.
    std::vector<t::Step> steps = {[&] { shown = WinHelp(hwnd, path.c_str(), HELP_INDEX, 0); }};
    // Only a refused file brings up a message box, and its step must press Enter or WinHelp would
    // not return.
    if (c.why) {
      steps.push_back([&] {
        const win16::MessageBoxRecord* box = t::OpenMessageBox();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text, "The help file " + path + " could not be read: " + c.why + ".");
        t::PressKey(VK_RETURN);
      });
    }
    steps.push_back([&] {
      EXPECT_EQ(shown, c.why ? FALSE : TRUE);
      EXPECT_EQ(t::HelpViewerShown(), c.why == nullptr);
      // Closes the viewer, so that no case leaves it open for what follows.
      WinHelp(hwnd, path.c_str(), HELP_QUIT, 0);
    });
    t::RunSteps(steps);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  }
  DestroyWindow(hwnd);
}

}  // namespace
