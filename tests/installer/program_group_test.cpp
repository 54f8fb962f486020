// The installer's conversation with Program Manager, through the real layer: the real
// Program Manager task, and test servers of our own where the edge cases need a server
// that behaves otherwise (two servers, none called PROGMAN, refusals, silence).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "installer/program_group.h"
#include "installer/testing.h"
#include "platform/kernel/atom.h"
#include "platform/kernel/globalmem.h"
#include "platform/kernel/testing.h"
#include "platform/shell/shell.h"
#include "platform/shell/testing.h"
#include "platform/testing/testing.h"
#include "platform/user/layer.h"
#include "platform/user/testing.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scratch_user.h"

namespace t = win16::testing;
namespace fs = std::filesystem;

namespace {

// What the test servers saw and how they answer.
struct ServerLog {
  int initiates = 0;   // WM_DDE_INITIATE seen by the spy (every top-level window gets one)
  int terminates = 0;  // WM_DDE_TERMINATE received by the second server
  std::vector<std::string> commands;
  std::vector<bool> ownerEnabled;  // the PROGMAN window's state while each command ran
  bool acknowledge = true;         // false: never answer a command
  std::string refuse;              // a command text answered negatively
};
// The window procedures are plain functions that cannot reach the fixture, so they write here. The
// fixture's constructor empties it, and a test with several rounds must clear the lists itself.
ServerLog logged;
// Null unless a test makes a window that stands for Program Manager; FakeServer looks at it to
// note whether that window is enabled.
HWND fakeProgman = nullptr;

// Counts a broadcast without acknowledging it, so the client never takes this window for a server.
LRESULT Spy(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DDE_INITIATE) ++logged.initiates;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// A DDE server for "PROGMAN" that records the commands it is sent.
LRESULT FakeServer(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND client = reinterpret_cast<HWND>(std::uintptr_t(wParam));
  switch (message) {
    // The names asked for are not looked at, so any window of this procedure offers itself as
    // PROGMAN. The answer is sent, not posted, as DDE requires for an initiate, so the client has
    // it before its broadcast returns.
    case WM_DDE_INITIATE:
      SendMessage(client, WM_DDE_ACK, WPARAM(std::uintptr_t(hwnd)),
                  MAKELPARAM(GlobalAddAtom("PROGMAN"), GlobalAddAtom("PROGMAN")));
      return 0;
    case WM_DDE_EXECUTE: {
      // The command's memory handle travels in the high word of lParam. The text is copied out
      // before the unlock, because the block is the client's to free once it is answered.
      const HGLOBAL memory = reinterpret_cast<HGLOBAL>(std::uintptr_t(HIWORD(DWORD(lParam))));
      const std::string text = static_cast<const char*>(GlobalLock(memory));
      GlobalUnlock(memory);
      logged.commands.push_back(text);
      logged.ownerEnabled.push_back(fakeProgman && IsWindowEnabled(fakeProgman));
      // 0x8000 is DDE's positive acknowledgement bit and 0 a refusal. The command's handle goes
      // back in the high word, as the protocol asks. With acknowledge false the command is still
      // logged, but the client hears nothing.
      if (logged.acknowledge)
        PostMessage(client, WM_DDE_ACK, WPARAM(std::uintptr_t(hwnd)),
                    MAKELPARAM(text == logged.refuse ? 0 : 0x8000, HIWORD(DWORD(lParam))));
      return 0;
    }
    case WM_DDE_TERMINATE:
      ++logged.terminates;
      return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// Runs the installer's DDE client as a scratch user whose drive c: is the scratch home. The
// constructor notes how many atoms and global blocks are live, and the destructor expects the same
// numbers, so every test here is a leak test too.
class ProgramGroup : public ::testing::Test {
 protected:
  ProgramGroup() {
    ScratchUser::In(scratch.path()).Enter();
    fs::create_directories(scratch / "home/prcmil");
    scratch.Write("home/prcmil/readme.txt", "read me");
    scratch.Write("home/prcmil/prcmil.exe", "#!/bin/sh\n");
    fs::permissions(scratch / "home/prcmil/prcmil.exe", fs::perms::owner_all);
    logged = ServerLog{};
    for (const char* name : {"Spy", "FakeOther"}) {
      WNDCLASS wc{};
      wc.lpfnWndProc = std::string(name) == "Spy" ? Spy : FakeServer;
      wc.lpszClassName = name;
      RegisterClass(&wc);
    }
    RegisterDdeClientClass(nullptr);
    // It has no parent, which makes it a top-level window: a broadcast reaches no other kind.
    spy = CreateWindow("Spy", "spy", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // Counted after the classes are registered and the spy exists, so what those hold is part of
    // the baseline and not taken for a leak.
    atoms = win16::LiveAtomCount();
    blocks = win16::LiveGlobalBlocks();
  }
  ~ProgramGroup() override {
    // Compared before any cleanup below, so what is counted is what the client left and not what
    // the teardown frees.
    EXPECT_EQ(win16::LiveAtomCount(), atoms) << "atoms left behind";
    EXPECT_EQ(win16::LiveGlobalBlocks(), blocks) << "command memory left behind";
    DestroyWindow(spy);
    for (HWND server : servers) DestroyWindow(server);
    // This global outlives the fixture; left set, it would have the next test ask about a
    // destroyed window.
    fakeProgman = nullptr;
    for (win16::Task* task : tasks) win16::DestroyTask(task);
    win16::StopProgramManager();
    // Server may have registered this class with the fake procedure, which must not outlast the
    // test: later tests use the real Program Manager.
    UnregisterClass("PROGMAN", nullptr);
    // The wait and the allocation failure belong to the whole process, so they are put back here
    // even when a test changed neither.
    DdeAcknowledgementWait() = 10000;
    win16::FailGlobalAlloc(false);
  }
  // A server window of the test's own in a task of its own, as another program's would be;
  // "PROGMAN" makes one that stands for Program Manager.
  HWND Server(const char* className) {
    // Registered on demand, so that a test which does not ask for it has no window of this class
    // but the real Program Manager's.
    if (std::string(className) == "PROGMAN") {
      WNDCLASS wc{};
      wc.lpfnWndProc = FakeServer;
      wc.lpszClassName = "PROGMAN";
      RegisterClass(&wc);
    }
    win16::Task* task = win16::CreateTask();
    tasks.push_back(task);
    // A window belongs to the task that is current when it is created, so the switch surrounds
    // just that call and is undone before the test goes on.
    win16::SetCurrentTask(task);
    const HWND hwnd =
        CreateWindow(className, "server", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    win16::SetCurrentTask(nullptr);
    servers.push_back(hwnd);
    return hwnd;
  }
  // Gives the client's own result, 1 for success and 0 for failure; -1 would mean that the step
  // never ran to its end.
  int Create(const char* installDir) {
    int result = -1;
    t::RunSteps({[&] { result = CreateProgramManagerGroup(nullptr, installDir); }});
    return result;
  }
  std::string Entry(const std::string& name) { return ReadFileBytes(scratch / "data/applications" / name); }

  ScratchDir scratch;
  HWND spy = nullptr;
  int atoms = 0, blocks = 0;
  std::vector<win16::Task*> tasks;
  std::vector<HWND> servers;
};

TEST_F(ProgramGroup, ProgramManagerRunningMakesTheGroupAfterOneBroadcast) {
  WinExec("PROGMAN", SW_SHOWNORMAL);
  EXPECT_EQ(Create("c:\\prcmil"), 1);
  EXPECT_EQ(logged.initiates, 1);
  // The file name is made of the group and the item in lower case with blanks as dashes: "Read Me"
  // becomes read-me, and "Pricemill 1.6" becomes pricemill-1.6.
  EXPECT_NE(Entry("pricemill-pricemill--pricemill-1.6.desktop").find("Name=Pricemill 1.6\n"),
            std::string::npos);
  EXPECT_NE(Entry("pricemill-pricemill--read-me.desktop")
                .find("Exec=xdg-open " + (scratch / "home/prcmil/readme.txt").string()),
            std::string::npos);
  EXPECT_TRUE(IsWindowEnabled(win16::ProgramManagerWindow()));
}

TEST_F(ProgramGroup, ProgramManagerNotRunningIsStartedAndAskedAgain) {
  ASSERT_EQ(win16::ProgramManagerWindow(), nullptr);
  EXPECT_EQ(Create("c:\\prcmil"), 1);
  // One broadcast that nobody answers, then a second after Program Manager has been started.
  EXPECT_EQ(logged.initiates, 2);
  EXPECT_NE(win16::ProgramManagerWindow(), nullptr);
  EXPECT_TRUE(fs::exists(scratch / "config/menus/applications-merged/pricemill-pricemill.menu"));
}

TEST_F(ProgramGroup, TheFirstServerStaysAndASecondIsTerminatedAtOnce) {
  fakeProgman = Server("PROGMAN");
  Server("FakeOther");
  EXPECT_EQ(Create("c:\\prcmil"), 1);
  // Both servers write to the same log, so three commands (one group, two items) mean that one
  // conversation was carried on; two would have logged six.
  EXPECT_EQ(logged.commands.size(), 3u) << "all to the first";
  EXPECT_GE(logged.terminates, 1) << "the second was terminated";
}

TEST_F(ProgramGroup, AServerButNoProgramManagerWindowSendsNothing) {
  // This server answers the broadcast, but its class is not PROGMAN, so there is a conversation
  // and no Program Manager window to go with it.
  Server("FakeOther");
  EXPECT_EQ(Create("c:\\prcmil"), 0);
  EXPECT_TRUE(logged.commands.empty());
  EXPECT_EQ(FindWindow("DDEClient", nullptr), nullptr) << "the client window is gone";
}

// The cases cover joining and quoting: a drive root gets no second backslash (c:\prcmil.exe), and
// a folder with a blank and a comma has its path in quotes, since a bare comma would end the
// argument.
TEST_F(ProgramGroup, TheCommandTextsAndProgramManagerDisabledMeanwhile) {
  const struct {
    const char* dir;
    std::vector<std::string> commands;
  } cases[] = {
      {"c:\\prcmil",
       {"[CreateGroup(Pricemill)]", "[AddItem(c:\\prcmil\\prcmil.exe,Pricemill 1.6)]",
        "[AddItem(c:\\prcmil\\readme.txt,Read Me)]"}},
      {"c:\\",
       {"[CreateGroup(Pricemill)]", "[AddItem(c:\\prcmil.exe,Pricemill 1.6)]",
        "[AddItem(c:\\readme.txt,Read Me)]"}},
      {"c:\\my prices, 1996",
       {"[CreateGroup(Pricemill)]", "[AddItem(\"c:\\my prices, 1996\\prcmil.exe\",Pricemill 1.6)]",
        "[AddItem(\"c:\\my prices, 1996\\readme.txt\",Read Me)]"}},
  };
  fakeProgman = Server("PROGMAN");
  for (const auto& c : cases) {
    logged.commands.clear();
    logged.ownerEnabled.clear();
    // Minimized anew in every round, or the check that the window was restored would prove nothing
    // after the first.
    ShowWindow(fakeProgman, SW_SHOWMINIMIZED);
    EXPECT_EQ(Create(c.dir), 1) << c.dir;
    EXPECT_EQ(logged.commands, c.commands) << c.dir;
    // One entry for each of the three commands, noted by the server as the command arrived.
    EXPECT_EQ(logged.ownerEnabled, (std::vector<bool>{false, false, false}))
        << "disabled during the commands";
    EXPECT_TRUE(IsWindowEnabled(fakeProgman)) << "enabled after";
    EXPECT_FALSE(IsIconic(fakeProgman)) << "restored";
  }
}

TEST_F(ProgramGroup, OnlyTheReadMeItemDecides) {
  fakeProgman = Server("PROGMAN");
  // The refusal is matched against the whole command text, so it must be spelled exactly as the
  // client sends it. Setting another text below lets the group through again.
  logged.refuse = "[CreateGroup(Pricemill)]";
  EXPECT_EQ(Create("c:\\prcmil"), 1) << "a refused group still gives 1";
  logged.refuse = "[AddItem(c:\\prcmil\\readme.txt,Read Me)]";
  EXPECT_EQ(Create("c:\\prcmil"), 0) << "a refused Read Me gives 0";
}

TEST_F(ProgramGroup, AServerThatNeverAcknowledgesIsAFailureInBoundedTime) {
  fakeProgman = Server("PROGMAN");
  logged.acknowledge = false;
  // Shortened from the usual 10000 so the test ends soon; the destructor restores it.
  DdeAcknowledgementWait() = 200;
  int result = -1;
  const auto started = std::chrono::steady_clock::now();
  t::RunSteps({[&] { result = CreateProgramManagerGroup(nullptr, "c:\\prcmil"); },
               // Nobody acts while the client waits for the silent server.
               t::WaitFor([&] { return result != -1; }, [] {})});
  EXPECT_EQ(result, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_EQ(logged.commands.size(), 1u) << "the conversation ended with the first silence";
  EXPECT_TRUE(IsWindowEnabled(fakeProgman));
  // The client says goodbye even to a server that never answered.
  EXPECT_GE(logged.terminates, 1);
}

TEST_F(ProgramGroup, CommandMemoryThatCannotBeHadSendsNothing) {
  fakeProgman = Server("PROGMAN");
  // Switched on after the server exists, so the failure falls on the client's command memory; the
  // destructor switches it off.
  win16::FailGlobalAlloc(true);
  EXPECT_EQ(Create("c:\\prcmil"), 0);
  EXPECT_TRUE(logged.commands.empty());
}

TEST_F(ProgramGroup, ProgramManagerTakesAQuotedFolder) {
  // A destination whose name would break the command's syntax reaches the right file.
  for (const std::string folder : {"my prices, 1996", "prices (old)"}) {
    // Both folders give an entry of the same name, so the second round also shows that the new
    // path replaces the earlier one.
    fs::create_directories(scratch / "home" / folder);
    scratch.Write("home/" + folder + "/prcmil.exe", "#!/bin/sh\n");
    fs::permissions(scratch / "home" / folder / "prcmil.exe", fs::perms::owner_all);
    scratch.Write("home/" + folder + "/readme.txt", "read me");
    EXPECT_EQ(Create(("c:\\" + folder).c_str()), 1) << folder;
    EXPECT_NE(Entry("pricemill-pricemill--pricemill-1.6.desktop")
                  .find("Exec=\"" + (scratch / "home" / folder / "prcmil.exe").string() + "\"\n"),
              std::string::npos)
        << Entry("pricemill-pricemill--pricemill-1.6.desktop");
  }
}

TEST_F(ProgramGroup, DataNobodyAskedForIsFreed) {
  RegisterDdeClientClass(nullptr);
  // Hides the fixture's field of the same name; the destructor still compares with the field.
  const ATOM atoms = 0;
  void* data = reinterpret_cast<void*>(std::uintptr_t(atoms));
  fakeProgman = Server("PROGMAN");
  const HWND client = CreateWindow("DDEClient", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, data);
  ASSERT_NE(client, nullptr);
  const HGLOBAL memory = GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE, 16);
  const ATOM item = GlobalAddAtom("item");
  // The spy never had a conversation with this client. The handle is in the low word and the item
  // atom in the high word, and with the message both become the receiver's to release.
  SendMessage(client, WM_DDE_DATA, WPARAM(std::uintptr_t(spy)),
              MAKELPARAM(WORD(std::uintptr_t(memory)), item));
  EXPECT_EQ(GlobalLock(memory), nullptr) << "the data was freed";
  char name[8];
  EXPECT_EQ(GlobalGetAtomName(item, name, sizeof name), 0u) << "the item atom was deleted";
  DestroyWindow(client);
}

TEST_F(ProgramGroup, InstallingTwiceLeavesOneGroupWithTwoItems) {
  EXPECT_EQ(Create("c:\\prcmil"), 1);
  EXPECT_EQ(Create("c:\\prcmil"), 1);
  std::vector<std::string> items;
  for (const auto& e : fs::directory_iterator(scratch / "data/applications"))
    if (e.path().extension() == ".desktop") items.push_back(e.path().filename().string());
  // A directory is listed in no particular order, so the names are sorted before they are
  // compared.
  std::sort(items.begin(), items.end());
  EXPECT_EQ(items, (std::vector<std::string>{"pricemill-pricemill--pricemill-1.6.desktop",
                                             "pricemill-pricemill--read-me.desktop"}));
  const std::string menu =
      ReadFileBytes(scratch / "config/menus/applications-merged/pricemill-pricemill.menu");
  EXPECT_NE(menu.find("<Filename>pricemill-pricemill--read-me.desktop</Filename>"), std::string::npos);
  EXPECT_NE(menu.find("<Directory>pricemill-pricemill.directory</Directory>"), std::string::npos);
}

// Removing the group takes only the files Program Manager wrote for it: a file of the
// group's name without its mark is the user's, and stays; a group that is not there is
// removed already.
TEST_F(ProgramGroup, DeletingTheGroupTakesOnlyItsMarkedFiles) {
  int result = -1;
  t::RunSteps({[&] { result = DeleteProgramManagerGroup(nullptr); }});
  EXPECT_EQ(result, 1) << "no such group: nothing left to remove";
  ASSERT_EQ(Create("c:\\prcmil"), 1);
  // The mark counts only as a line of its own: a comment that quotes it is no mark.
  const std::string own =
      "[Desktop Entry]\nType=Application\nName=Mine\nComment=X-Pricemill-Group=Pricemill\nExec=true\n";
  // The file has the group's name prefix and quotes the mark inside its Comment value, so neither
  // a match on the name nor a plain search of the text would spare it.
  scratch.Write("data/applications/pricemill-pricemill--my-tool.desktop", own);
  t::RunSteps({[&] { result = DeleteProgramManagerGroup(nullptr); }});
  EXPECT_EQ(result, 1);
  // Gathers whatever still has the group's prefix in the three folders it writes to; a folder that
  // is gone counts as empty.
  std::vector<std::string> left;
  for (const char* folder :
       {"data/applications", "data/desktop-directories", "config/menus/applications-merged"})
    if (fs::exists(scratch / folder))
      for (const auto& e : fs::directory_iterator(scratch / folder))
        if (e.path().filename().string().rfind("pricemill-", 0) == 0)
          left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"pricemill-pricemill--my-tool.desktop"});
  EXPECT_EQ(Entry("pricemill-pricemill--my-tool.desktop"), own);
  // The folders the group made go once empty; the one that holds the user's file stays.
  EXPECT_FALSE(fs::exists(scratch / "data/desktop-directories"));
  // The parent folder is checked, not just applications-merged within it: emptied folders are
  // removed upwards too.
  EXPECT_FALSE(fs::exists(scratch / "config/menus"));
  EXPECT_TRUE(fs::exists(scratch / "data/applications"));
  // The user's file is still there, and it does not make the group count as present.
  t::RunSteps({[&] { result = DeleteProgramManagerGroup(nullptr); }});
  EXPECT_EQ(result, 1) << "gone already: nothing left to remove";
}

}  // namespace
