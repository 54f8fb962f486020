// The windowing layer's behaviours that the programs rely on, through its public calls on
// Qt's offscreen platform: the messages a window sees, modal loops, the dialog manager,
// edit notifications, timers and stale handles.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/dialogs.h"
#include "platform/testing/testing.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/layer.h"
#include "platform/user/testing.h"

namespace t = win16::testing;

namespace {

// Every Recorder and Refuser window writes here in order of arrival, so a test that counts or
// compares messages clears it first, once its own windows are made.
std::vector<UINT> seen;  // the messages the recording window procedure received

// The message is recorded before it is handled. When DefWindowProc answers WM_CLOSE by destroying
// the window, WM_CLOSE therefore stands ahead of the WM_DESTROY nested inside it.
LRESULT Recorder(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  seen.push_back(message);
  // A distinctive result: 42 from SendMessage shows that this procedure ran and that its answer
  // came back, while 0 from a stale handle shows that it was not reached.
  if (message == WM_USER + 7) return 42;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

std::vector<std::string> dialogLog;  // what the test dialog's procedure saw

// Each logged entry is "command", the control's id and the notification code. Pressing OK gives
// "command 1 0", and a text change in the first edit gives "command 100 1024" and then "command
// 100 768".
BOOL TestDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // TRUE leaves the choice of focus to the dialog manager, which gives it to the first tab
      // stop; the tests count on the first edit having it when the dialog opens.
      return TRUE;
    case WM_COMMAND: {
      // In the 16-bit packing the code is the high word of lParam and wParam is the id alone, so
      // wParam can be compared with IDOK without masking.
      const WORD code = HIWORD(DWORD(lParam));
      // Focus moves whenever the tests press Tab or a box opens, and logging that would upset the
      // exact counts, such as the four entries expected for typing "x1".
      if (code == EN_SETFOCUS || code == EN_KILLFOCUS) return TRUE;  // not what these tests look at
      dialogLog.push_back("command " + std::to_string(wParam) + " " + std::to_string(code));
      // The button's id becomes the result of RunModalDialog, so a caller gets IDOK or IDCANCEL.
      if (wParam == IDOK || wParam == IDCANCEL) EndDialog(dialog, wParam);
      return TRUE;
    }
  }
  return FALSE;
}

// The test dialog: two edits and the two buttons.
constexpr int kFirstEdit = 100, kSecondEdit = 200;
// The order here is the Tab order: first edit, second edit, OK, Cancel, then round again. Neither
// edit has ES_AUTOHSCROLL, which is why a long paste is cut to what fits, and BS_DEFPUSHBUTTON
// makes OK the button that Enter presses from an edit.
const win16::DialogItemResource kItems[] = {
    {kFirstEdit, "EDIT", "", WS_TABSTOP | WS_VISIBLE | WS_BORDER, 10, 10, 60, 12},
    {kSecondEdit, "EDIT", "", WS_TABSTOP | WS_VISIBLE | WS_BORDER, 10, 30, 60, 12},
    {IDOK, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 10, 50, 40, 14},
    {IDCANCEL, "BUTTON", "Cancel", WS_TABSTOP | WS_VISIBLE, 60, 50, 40, 14},
};
// WS_CAPTION and WS_SYSMENU give the dialog the close box that the cancel test uses. The size is
// in dialog units, like the places of the items.
const win16::DialogResource kDialog{{nullptr, 1},
                                    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                                    0,
                                    0,
                                    120,
                                    70,
                                    "Test",
                                    "Helv",
                                    8,
                                    kItems};

// googletest builds a new fixture for each test, so both logs start empty every time. Windows are
// not tracked here: a test destroys those it makes.
class Layer : public ::testing::Test {
 protected:
  Layer() {
    // Qt reads this variable when its application object is built, so it is set before any call
    // into the layer. The last argument replaces a value already in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    seen.clear();
    dialogLog.clear();
    WNDCLASS wc{};
    wc.lpfnWndProc = Recorder;
    // A plain colour that a test can read back from the client area to tell that the background
    // was erased with the class brush.
    wc.hbrBackground = CreateSolidBrush(RGB(0, 128, 0));
    wc.lpszClassName = "Recorder";
    // The result is not checked, because the class may already stand from an earlier test in the
    // same process, and a second registration of a name is refused.
    RegisterClass(&wc);
  }
  // WS_VISIBLE is left out, so creation sends no WM_SHOWWINDOW; a test that needs the window on
  // screen calls ShowWindow itself.
  HWND Make() {
    return CreateWindow("Recorder", "recorded", WS_OVERLAPPEDWINDOW, 10, 20, 300, 200, nullptr, nullptr,
                        nullptr, nullptr);
  }
};

TEST_F(Layer, AWindowSeesItsLifeInOrder) {
  const HWND hwnd = Make();
  ASSERT_TRUE(hwnd);
  EXPECT_EQ(seen, (std::vector<UINT>{WM_NCCREATE, WM_CREATE}));
  seen.clear();
  ShowWindow(hwnd, SW_SHOW);
  // Only the first message is pinned down; showing a window may bring others, whose number and
  // order this test leaves open.
  EXPECT_EQ(seen.front(), UINT(WM_SHOWWINDOW));
  // Queued messages are dispatched between one step and the next. That is why a step acts at its
  // end and the following step checks the outcome.
  t::RunSteps({[&] {
                 // The first paint came when nothing else was queued, with its erase first.
                 EXPECT_NE(std::find(seen.begin(), seen.end(), UINT(WM_PAINT)), seen.end());
                 // Recorder does no painting of its own, so the green at this point comes from the
                 // erase with the class brush.
                 EXPECT_EQ(t::ClientPixel(hwnd, 5, 5), RGB(0, 128, 0));
                 seen.clear();
                 // The window is visible at this point, so it is hidden on its way to destruction.
                 // That accounts for the WM_SHOWWINDOW between WM_CLOSE and WM_DESTROY in the next
                 // step's list.
                 t::CloseBox(hwnd);
               },
               [&] {
                 // The close box: WM_SYSCOMMAND, then WM_CLOSE, which DefWindowProc turns into destruction.
                 EXPECT_EQ(seen, (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_SHOWWINDOW, WM_DESTROY,
                                                    WM_NCDESTROY}));
               }});
  EXPECT_FALSE(IsWindow(hwnd));
}

// Returning -1 from WM_CREATE is how a window procedure refuses to be created. Recording goes on,
// so the test also sees the messages that follow the refusal.
LRESULT RefusesCreation(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  seen.push_back(message);
  if (message == WM_CREATE) return -1;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(Layer, AFailingCreateFailsTheCreation) {
  WNDCLASS wc{};
  wc.lpfnWndProc = RefusesCreation;
  wc.lpszClassName = "Refuser";
  ASSERT_TRUE(RegisterClass(&wc));
  EXPECT_FALSE(RegisterClass(&wc)) << "a class is registered once";
  seen.clear();
  EXPECT_EQ(
      CreateWindow("Refuser", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
      nullptr);
  // By the time WM_CREATE is refused the window already exists, so it is taken down in full before
  // CreateWindow returns null. A window procedure must therefore expect WM_DESTROY and
  // WM_NCDESTROY even after its own refusal.
  EXPECT_EQ(seen, (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
  EXPECT_EQ(CreateWindow("NoSuchClass", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
  // Removing the class also lets this test register it afresh if it is run again in the same
  // process.
  EXPECT_TRUE(UnregisterClass("Refuser", nullptr));
  EXPECT_FALSE(UnregisterClass("Refuser", nullptr));
}

// A window's properties, by name in any letter case, go with the window.
TEST_F(Layer, AWindowKeepsItsPropertiesUntilItGoes) {
  // Only the addresses matter: they are two distinct values to store as handles, and nothing reads
  // through them.
  int state = 0, other = 0;
  const HWND hwnd = Make();
  EXPECT_EQ(GetProp(hwnd, "State"), nullptr);
  EXPECT_TRUE(SetProp(hwnd, "State", reinterpret_cast<HANDLE>(&state)));
  EXPECT_TRUE(SetProp(hwnd, "Other", reinterpret_cast<HANDLE>(&other)));
  EXPECT_EQ(GetProp(hwnd, "STATE"), reinterpret_cast<HANDLE>(&state));
  // Setting the name in another case replaces the entry instead of adding one: the removal below
  // returns the new value, and after it no "State" is left.
  EXPECT_TRUE(SetProp(hwnd, "state", reinterpret_cast<HANDLE>(&other)));
  EXPECT_EQ(RemoveProp(hwnd, "State"), reinterpret_cast<HANDLE>(&other));
  EXPECT_EQ(GetProp(hwnd, "State"), nullptr);
  EXPECT_EQ(GetProp(hwnd, "Other"), reinterpret_cast<HANDLE>(&other));
  DestroyWindow(hwnd);
  EXPECT_EQ(GetProp(hwnd, "Other"), nullptr);
  EXPECT_FALSE(SetProp(hwnd, "Other", reinterpret_cast<HANDLE>(&other)));
}

TEST_F(Layer, StaleAndForeignHandlesAreRefused) {
  const HWND hwnd = Make();
  DestroyWindow(hwnd);
  // Three kinds of bad handle: one that was valid until just now, a number that was never given
  // out, and null.
  for (HWND bad : {hwnd, reinterpret_cast<HWND>(std::uintptr_t(9999)), HWND(nullptr)}) {
    char buffer[8] = "x";
    EXPECT_FALSE(IsWindow(bad));
    EXPECT_EQ(GetWindowText(bad, buffer, sizeof buffer), 0);
    // Null is swapped for the number here because PostMessage accepts a null window: it then posts
    // to the caller's own queue, which is no error.
    EXPECT_FALSE(
        PostMessage(bad == nullptr ? reinterpret_cast<HWND>(std::uintptr_t(9999)) : bad, WM_USER, 0, 0));
    // Recorder would answer 42 to this message, so 0 means that no window procedure was called.
    EXPECT_EQ(SendMessage(bad, WM_USER + 7, 0, 0), 0);
    EXPECT_FALSE(DestroyWindow(bad));
    EXPECT_FALSE(ShowWindow(bad, SW_SHOW));
  }
  EXPECT_FALSE(DeleteObject(nullptr));
  HBRUSH brush = CreateSolidBrush(0);
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_FALSE(DeleteObject(brush)) << "deleted twice";
}

TEST_F(Layer, SendCallsAtOncePostQueuesAndBroadcastReachesTopLevels) {
  const HWND a = Make();
  const HWND b =
      CreateWindow("Recorder", "b", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  seen.clear();
  EXPECT_EQ(SendMessage(a, WM_USER + 7, 0, 0), 42);
  EXPECT_EQ(seen, std::vector<UINT>{WM_USER + 7});
  seen.clear();
  // A broadcast is posted like any other message, so nothing has arrived on the next line. The
  // count of 2 in the step is one delivery each to a and b.
  PostMessage(HWND_BROADCAST, WM_USER + 1, 0, 0);
  EXPECT_TRUE(seen.empty());
  t::RunSteps({[&] { EXPECT_EQ(std::count(seen.begin(), seen.end(), UINT(WM_USER + 1)), 2); }});
  DestroyWindow(a);
  DestroyWindow(b);
}

TEST_F(Layer, AnotherTasksMessagesAreDispatchedWhileThisOneWaits) {
  // A server in a task of its own, as the shell's Program Manager will be.
  win16::Task* server = win16::CreateTask();
  // A window belongs to the task that is current when it is created, so the server is made current
  // just for this Make. Null then switches back to the test's own task, to which the next window
  // belongs.
  win16::SetCurrentTask(server);
  const HWND serverWindow = Make();
  win16::SetCurrentTask(nullptr);
  const HWND mine =
      CreateWindow("Recorder", "mine", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  seen.clear();
  PostMessage(serverWindow, WM_USER + 4, 0, 0);  // into the server's queue
  MSG msg;
  // PM_NOREMOVE looks without taking, so the check could not itself swallow the message that the
  // next line waits for.
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) << "not in this task's queue";
  t::RunSteps({[&] { EXPECT_EQ(seen, std::vector<UINT>{WM_USER + 4}) << "run by this task's wait"; }});
  DestroyWindow(mine);
  // The server's window goes before the task that owns its queue.
  DestroyWindow(serverWindow);
  win16::DestroyTask(server);
}

TEST_F(Layer, PostedMessagesAreDispatchedInsideModalLoopsAndMessageBoxes) {
  const HWND hwnd = Make();
  ShowWindow(hwnd, SW_SHOW);
  t::RunSteps({[&] {
                 PostMessage(hwnd, WM_USER + 2, 0, 0);
                 // The post has only been queued, so clearing here drops what came before it and
                 // not WM_USER + 2 itself.
                 seen.clear();
                 // This call does not return until a later step presses Enter. The steps between
                 // run nested in the box's own loop, which is what shows that the loop dispatches
                 // posted messages.
                 MessageBox(hwnd, "waiting", "Box", MB_OK);  // the script goes on inside the box's loop
               },
               [&] {
                 ASSERT_TRUE(t::OpenMessageBox());
                 EXPECT_EQ(std::count(seen.begin(), seen.end(), UINT(WM_USER + 2)), 1)
                     << "dispatched inside the box";
                 PostMessage(hwnd, WM_USER + 3, 0, 0);
               },
               [&] {
                 EXPECT_EQ(std::count(seen.begin(), seen.end(), UINT(WM_USER + 3)), 1);
                 t::PressKey(VK_RETURN);
               },
               [&] {
                 EXPECT_FALSE(t::OpenMessageBox());
                 ASSERT_EQ(t::MessageBoxes().size(), 1u);
                 EXPECT_EQ(t::MessageBoxes()[0].caption, "Box");
                 EXPECT_EQ(t::MessageBoxes()[0].owner, hwnd);
               }});
  DestroyWindow(hwnd);
}

// A box whose owner is disabled by a dialog of its own opens over that dialog (the platform's
// last active popup), and when it closes the dialog is active with its focus where it was.
TEST_F(Layer, ABoxOverAnOwnersDialogBelongsToTheDialogAndGivesBackItsFocus) {
  const HWND owner = Make();
  ShowWindow(owner, SW_SHOW);
  HWND dialog = nullptr, second = nullptr;
  // The fixture does not empty the record of boxes, so the test counts from what is there now.
  const size_t before = t::MessageBoxes().size();
  t::RunSteps({[&] { win16::RunModalDialog(kDialog, owner, TestDialog, 0); },
               [&] {
                 // RunModalDialog is still running and gives back only a result at its end, so the
                 // dialog's handle is taken from the active window.
                 dialog = GetActiveWindow();
                 second = GetDlgItem(dialog, kSecondEdit);
                 // The focus is moved off the first edit, where the dialog manager puts it by
                 // default, so that a focus given back can be told from one set anew.
                 SetFocus(second);
                 MessageBox(owner, "over the dialog", "Box", MB_OK);
               },
               [&] {
                 ASSERT_TRUE(t::OpenMessageBox());
                 EXPECT_EQ(t::OpenMessageBox()->owner, dialog);
                 t::PressKey(VK_RETURN);
               },
               [&] {
                 ASSERT_EQ(t::MessageBoxes().size(), before + 1);
                 EXPECT_EQ(GetActiveWindow(), dialog);
                 EXPECT_EQ(GetFocus(), second) << "the focus where it was in the dialog";
                 t::PressKey(VK_ESCAPE);
               }});
  DestroyWindow(owner);
}

TEST_F(Layer, TheDialogManagerTurnsKeysIntoCommandsAndEditsNotify) {
  const HWND owner = Make();
  ShowWindow(owner, SW_SHOW);
  HWND dialog = nullptr;
  // No button in the dialog has the id -5, so the value would show that RunModalDialog had not
  // returned.
  int result = -5;
  t::RunSteps({[&] { result = win16::RunModalDialog(kDialog, owner, TestDialog, 0); },
               [&] {
                 dialog = GetActiveWindow();
                 const HWND first = GetDlgItem(dialog, kFirstEdit), second = GetDlgItem(dialog, kSecondEdit);
                 EXPECT_EQ(GetFocus(), first) << "the first tab stop";
                 SetDlgItemText(dialog, kFirstEdit, "abc");
                 // 1024 is EN_UPDATE (0x0400) and 768 is EN_CHANGE (0x0300); a change of text
                 // sends them in that order.
                 EXPECT_EQ(dialogLog, (std::vector<std::string>{"command 100 1024", "command 100 768"}))
                     << "EN_UPDATE, EN_CHANGE";
                 dialogLog.clear();
                 SetDlgItemText(dialog, kFirstEdit, "abc");  // the same text again still notifies
                 EXPECT_EQ(dialogLog.size(), 2u);
                 dialogLog.clear();
                 t::PressKey(VK_TAB);
                 (void)second;
               },
               [&] {
                 EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kSecondEdit));
                 t::TypeText("x1");
               },
               [&] {
                 EXPECT_EQ(t::TextOf(GetDlgItem(dialog, kSecondEdit)), "x1");
                 EXPECT_EQ(dialogLog.size(), 4u) << "two characters, two notifications each";
                 dialogLog.clear();
                 // The caret stands after "x1", so there is nothing to its right to delete.
                 t::PressKey(VK_DELETE);  // at the end of the text
               },
               [&] {
                 EXPECT_EQ(t::TextOf(GetDlgItem(dialog, kSecondEdit)), "x1");
                 EXPECT_TRUE(dialogLog.empty()) << "Delete at the end changes nothing and says nothing";
                 t::PressKey(VK_BACK);
               },
               [&] {
                 EXPECT_EQ(t::TextOf(GetDlgItem(dialog, kSecondEdit)), "x");
                 EXPECT_EQ(dialogLog.size(), 2u);
                 dialogLog.clear();
                 t::PressKey(VK_TAB);
               },
               [&] {
                 EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDOK));
                 t::PressKey(VK_TAB);
               },
               [&] {
                 EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDCANCEL));
                 t::PressKey(VK_TAB);
               },
               [&] {
                 EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kFirstEdit)) << "Tab wraps around";
                 t::PressKey(VK_TAB, 0, true);
               },
               [&] {
                 EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDCANCEL)) << "Shift+Tab goes back";
                 // The focus is on Cancel, the last tab stop, so this wraps to the first edit. Its
                 // text is "abc", and entering it by Tab selects bytes 0 to 3.
                 t::PressKey(VK_TAB);
               },
               [&] {
                 EXPECT_EQ(t::SelectionOf(GetDlgItem(dialog, kFirstEdit)), std::make_pair(0, 3))
                     << "tabbing in selects all";
                 // The focus is in an edit and not on OK, so this shows that Enter reaches the
                 // default button from elsewhere in the dialog.
                 t::PressKey(VK_RETURN);  // the default button
               },
               [&] {
                 // The log was last cleared before the round of Tab presses. Those moved only the
                 // focus, which the procedure does not log, so the press of OK stands alone.
                 EXPECT_EQ(dialogLog, std::vector<std::string>{"command 1 0"});
                 EXPECT_FALSE(IsWindow(dialog));
                 EXPECT_EQ(result, IDOK);
                 EXPECT_TRUE(IsWindowEnabled(owner));
               }});
  DestroyWindow(owner);
}

TEST_F(Layer, EditsCutCopyAndPasteThroughTheClipboard) {
  const HWND owner = Make();
  ShowWindow(owner, SW_SHOW);
  HWND edit = nullptr;
  t::RunSteps({[&] { win16::RunModalDialog(kDialog, owner, TestDialog, 0); },
               [&] {
                 edit = GetDlgItem(GetActiveWindow(), kSecondEdit);
                 SetFocus(edit);
                 t::SetClipboard("c:\\waol\\prices.txt\nsecond line");
                 t::PressKey('V', 22);  // Ctrl+V
               },
               [&] {
                 EXPECT_EQ(t::TextOf(edit), "c:\\waol\\prices.txt") << "the first line only";
                 // The selection is packed into lParam with its start in the low word and its end
                 // in the high word: 0 to 2 covers "c:".
                 SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, 2));
                 t::PressKey('X', 24);  // Ctrl+X
               },
               [&] {
                 EXPECT_EQ(t::TextOf(edit), "\\waol\\prices.txt");
                 // With the caret at the front, the paste has to restore the whole path, which
                 // proves that the cut put "c:" on the clipboard in place of the two lines set
                 // before.
                 SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, 0));
                 t::PressKey('V', 22);
               },
               [&] {
                 EXPECT_EQ(t::TextOf(edit), "c:\\waol\\prices.txt");
                 // A field that does not scroll takes as much of a long line as it shows.
                 SetFocus(GetDlgItem(GetActiveWindow(), kFirstEdit));
                 t::SetClipboard(std::string(200, 'w'));
                 t::PressKey('V', 22);
               },
               [&] {
                 const std::string pasted = t::TextOf(GetDlgItem(GetActiveWindow(), kFirstEdit));
                 // How many letters fit depends on the font, so the test fixes only the bounds:
                 // some were taken, but not all 200.
                 EXPECT_GT(pasted.size(), 0u);
                 EXPECT_LT(pasted.size(), 200u);
                 EXPECT_EQ(pasted, std::string(pasted.size(), 'w'));
                 t::PressKey(VK_ESCAPE);
               }});
  DestroyWindow(owner);
}

// Text beyond ASCII is UTF-8 in the edit, as everywhere in the layer: a character typed or
// pasted goes in whole, the caret and Backspace move over whole characters, and the text
// limit never takes half of one.
TEST_F(Layer, EditsKeepWholeCharactersOfUtf8) {
  const HWND owner = Make();
  ShowWindow(owner, SW_SHOW);
  HWND edit = nullptr;
  // Offsets are in bytes, not characters: "été" is 2 + 1 + 2 = 5 bytes long, and its characters
  // start at 0, 2 and 3.
  const auto selection = [&] { return t::SelectionOf(edit); };
  t::RunSteps({[&] { win16::RunModalDialog(kDialog, owner, TestDialog, 0); },
               [&] {
                 edit = GetDlgItem(GetActiveWindow(), kSecondEdit);
                 SetFocus(edit);
                 t::TypeText("\xC3\xA9t\xC3\xA9");  // été
               },
               [&] {
                 EXPECT_EQ(t::TextOf(edit), "\xC3\xA9t\xC3\xA9");
                 EXPECT_EQ(selection(), std::make_pair(5, 5));
                 t::PressKey('A', 1);  // Ctrl+A
               },
               [&] {
                 EXPECT_EQ(selection(), std::make_pair(0, 5)) << "Ctrl+A selects all";
                 SendMessage(edit, EM_SETSEL, 5, MAKELPARAM(5, 5));
                 t::PressKey(VK_LEFT);
               },
               [&] {
                 EXPECT_EQ(selection(), std::make_pair(3, 3)) << "over the whole é";
                 // From byte 3 the first Backspace removes the "t" and the second the whole
                 // two-byte é before it, which leaves the last é.
                 t::PressKey(VK_BACK);
                 t::PressKey(VK_BACK);
               },
               [&] {
                 EXPECT_EQ(t::TextOf(edit), "\xC3\xA9");
                 SendMessage(edit, EM_SETSEL, 1, MAKELPARAM(1, 1));  // inside the é: its start
                 EXPECT_EQ(selection(), std::make_pair(0, 0));
                 // The limit counts bytes. The text holds two, so ß would bring it to 4 and is
                 // refused whole, while "x" brings it to exactly 3 and goes in.
                 SendMessage(edit, EM_LIMITTEXT, 3, 0);
                 SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(2, 2));
                 t::TypeText("\xC3\x9F");  // ß would make four bytes
                 t::TypeText("x");
               },
               [&] {
                 EXPECT_EQ(t::TextOf(edit), "\xC3\xA9x");
                 SetWindowText(edit, "");
                 // Six bytes are offered to an empty edit that takes three: the first ø fits, and
                 // the second would end at byte 4, so it is left out instead of being split.
                 t::SetClipboard("\xC3\xB8\xC3\xB8\xC3\xB8");  // øøø into three bytes
                 t::PressKey('V', 22);
               },
               [&] {
                 EXPECT_EQ(t::TextOf(edit), "\xC3\xB8");
                 // Four bytes leave room for three and the closing null. "a" takes one and 価 needs
                 // three more, so the copy stops after "a" and the returned length is 1.
                 char cut[4];
                 SetWindowText(edit, "a\xE4\xBE\xA1");  // a価
                 EXPECT_EQ(GetWindowText(edit, cut, sizeof cut), 1) << "a cut takes whole characters";
                 EXPECT_STREQ(cut, "a");
                 t::PressKey(VK_ESCAPE);
               }});
  DestroyWindow(owner);
}

TEST_F(Layer, AClickInAnEditPlacesTheCaretThereAndTakesTheFocus) {
  const HWND owner = Make();
  ShowWindow(owner, SW_SHOW);
  HWND second = nullptr;
  t::RunSteps({[&] { win16::RunModalDialog(kDialog, owner, TestDialog, 0); },
               [&] {
                 second = GetDlgItem(GetActiveWindow(), kSecondEdit);
                 SetDlgItemText(GetActiveWindow(), 200, "abcdef");
                 t::ClickAt(second, 2, 5);  // before the first character
               },
               [&] {
                 EXPECT_EQ(GetFocus(), second);
                 EXPECT_EQ(t::SelectionOf(second), std::make_pair(0, 0));
                 // The x lies far beyond the six letters, so the caret stops at the end of the
                 // text, offset 6. The "g" typed next lands there and confirms it.
                 t::ClickAt(second, 500, 5);  // past the last
               },
               [&] {
                 EXPECT_EQ(t::SelectionOf(second), std::make_pair(6, 6));
                 t::TypeText("g");
               },
               [&] {
                 EXPECT_EQ(t::TextOf(second), "abcdefg");
                 t::PressKey(VK_ESCAPE);
               }});
  DestroyWindow(owner);
}

TEST_F(Layer, EscapeAndTheCloseBoxAreCancel) {
  const HWND owner = Make();
  ShowWindow(owner, SW_SHOW);
  int first = -5, second = -5;
  // Each RunModalDialog holds its step open until the next step closes the dialog, so the second
  // dialog opens only after the first has returned.
  t::RunSteps({[&] { first = win16::RunModalDialog(kDialog, owner, TestDialog, 0); },
               [&] { t::PressKey(VK_ESCAPE); },
               [&] { second = win16::RunModalDialog(kDialog, owner, TestDialog, 0); },
               [&] { t::CloseBox(GetActiveWindow()); },
               [&] {
                 EXPECT_EQ(first, IDCANCEL);
                 EXPECT_EQ(second, IDCANCEL);
                 // Both ways of closing come to the dialog's procedure as a command with id 2,
                 // IDCANCEL, and it is the procedure that ends the dialog. A dialog can thus
                 // handle Cancel in one place.
                 EXPECT_EQ(dialogLog, (std::vector<std::string>{"command 2 0", "command 2 0"}));
               }});
  DestroyWindow(owner);
}

// What a box answers to each way of closing it: Esc and the close box are Cancel where the
// box offers Cancel, No to a Yes/No question, and OK otherwise; Enter is the default button.
TEST_F(Layer, EachKindOfBoxAnswersEscapeEnterAndItsCloseBox) {
  const HWND hwnd = Make();
  ShowWindow(hwnd, SW_SHOW);
  const struct {
    UINT type;
    int escape, enter;
  } cases[] = {
      {MB_OK, IDOK, IDOK},
      {MB_YESNO, IDNO, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO, IDNO},
      {MB_YESNOCANCEL, IDCANCEL, IDYES},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // Zero is the id of no button, so an answer that was never filled in fails the comparisons
    // below.
    int answers[3] = {};
    const WORD keys[2] = {VK_ESCAPE, VK_RETURN};
    std::vector<t::Step> steps;
    for (int way = 0; way < 3; ++way) {
      // The loop counter is copied because the steps run after the loop has ended. What is
      // captured by reference (answers, keys and the case) outlives RunSteps, which is called
      // within the same pass.
      steps.push_back([&, way] { answers[way] = MessageBox(hwnd, "which?", "Box", c.type); });
      steps.push_back([&, way] {
        ASSERT_TRUE(t::OpenMessageBox());
        // Ways 0 and 1 press Esc and Enter, and way 2 uses the close box, which is expected to
        // give the same answer as Esc.
        if (way < 2)
          t::PressKey(keys[way]);
        else
          t::CloseBox(t::OpenMessageBox()->box);
      });
    }
    t::RunSteps(steps);
    EXPECT_EQ(answers[0], c.escape);
    EXPECT_EQ(answers[1], c.enter);
    EXPECT_EQ(answers[2], c.escape);
  }
  DestroyWindow(hwnd);
}

// While a dialog is open over its owner, a click on the owner leaves the dialog active, with
// its focus, and reaches nothing of the owner's; so does a window manager that activates the
// owner's frame when it is clicked.
TEST_F(Layer, AClickOnTheOwnerOfAnOpenDialogLeavesTheDialogActive) {
  const HWND owner = Make();
  ShowWindow(owner, SW_SHOW);
  HWND dialog = nullptr;
  const auto expectTheDialogActive = [&] {
    EXPECT_EQ(GetActiveWindow(), dialog);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kFirstEdit));
    EXPECT_EQ(std::count(seen.begin(), seen.end(), UINT(WM_LBUTTONDOWN)), 0) << "the owner is disabled";
  };
  t::RunSteps({[&] { win16::RunModalDialog(kDialog, owner, TestDialog, 0); },
               [&] {
                 dialog = GetActiveWindow();
                 // The dialog's opening may have sent messages to the owner; from here on the
                 // count covers the clicks alone.
                 seen.clear();
                 t::ClickAt(owner, 5, 5);
               },
               [&] {
                 expectTheDialogActive();
                 // This calls the layer's own activation handler directly, as if the window
                 // manager had activated the owner's frame, without needing a window manager in
                 // the test.
                 win16::LayerEventSink().activated(reinterpret_cast<std::uintptr_t>(owner));
               },
               [&] {
                 expectTheDialogActive();
                 t::PressKey(VK_ESCAPE);
               }});
  DestroyWindow(owner);
}

TEST_F(Layer, TimersComeOnceHoweverManyPeriodsPassed) {
  const HWND hwnd = Make();
  ASSERT_EQ(SetTimer(hwnd, 5, 10, nullptr), 5u);
  seen.clear();
  // Sleeping inside a step keeps the message loop from running: 60 ms at a period of 10 ms is six
  // periods, yet a single WM_TIMER is delivered afterwards.
  t::RunSteps({[&] { usleep(60000); },  // six periods pass while the program is busy
               [&] {
                 EXPECT_EQ(std::count(seen.begin(), seen.end(), UINT(WM_TIMER)), 1);
                 EXPECT_TRUE(KillTimer(hwnd, 5));
                 // The timer is gone after the first call, so killing it again reports failure.
                 EXPECT_FALSE(KillTimer(hwnd, 5));
               }});
  DestroyWindow(hwnd);
}

TEST_F(Layer, CenterDialogPlacesOverTheMainClientAreaWithTruncation) {
  // Frames of odd sizes, so that each halving truncates.
  const HWND main =
      CreateWindow("Recorder", "main", WS_POPUP, 100, 50, 301, 201, nullptr, nullptr, nullptr, nullptr);
  const HWND dialog =
      CreateWindow("Recorder", "dialog", WS_POPUP, 0, 0, 51, 31, nullptr, nullptr, nullptr, nullptr);
  // Both windows are bare popups, so the client area is the whole frame. Halves are 301 / 2 = 150
  // and 51 / 2 = 25 across, 201 / 2 = 100 and 31 / 2 = 15 down, which puts the dialog at 225, 135.
  CenterDialog(dialog, main, 0);
  RECT r;
  GetWindowRect(dialog, &r);
  EXPECT_EQ(r.left, 100 + 150 - 25);
  EXPECT_EQ(r.top, 50 + 100 - 15);
  EXPECT_EQ(r.right - r.left, 51);
  EXPECT_EQ(r.bottom - r.top, 31);
  // The third argument shifts the result vertically: -7 moves the top from 135 up to 128.
  CenterDialog(dialog, main, -7);
  GetWindowRect(dialog, &r);
  EXPECT_EQ(r.top, 50 + 100 - 15 - 7);
  // A dialog larger than the client area still centres on it, past the screen's edge.
  MoveWindow(dialog, 0, 0, 1001, 801, FALSE);
  // The middle of the main window is at 250, 150 and the dialog's halves are 500 and 400, so both
  // coordinates come to -250; they are kept negative and not pulled back onto the screen.
  CenterDialog(dialog, main, 0);
  GetWindowRect(dialog, &r);
  EXPECT_EQ(r.left, 250 - 500);
  EXPECT_EQ(r.top, 150 - 400);
}

}  // namespace
