// The conversion dialog through the real program and layer, offscreen: what it shows, the
// date as it is typed and stepped, Convert, Browse, Cancel and Help, and what is stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "converter/app/conversion_dialog.h"
#include "converter/app/program.h"
#include "converter/app/resources.h"
#include "platform/commdlg/commdlg.h"
#include "platform/help/help.h"
#include "platform/help/testing.h"
#include "platform/testing/testing.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scratch_user.h"

namespace t = win16::testing;

namespace {

// Formats the date without leading zeros and with a four-digit year, such as 1/5/1996, because the
// opening test compares it character for character with the date field.
std::string Today() {
  const engine::CalendarDate d = engine::GetToday();
  char text[24];
  std::snprintf(text, sizeof text, "%d/%d/%d", d.month, d.day, d.year);
  return text;
}

// Each test gets its own fixture object and so its own home folder, but a test may call Run
// several times over that one home. Settings and converted files therefore carry over from run to
// run within a test, and several tests depend on that to check what is remembered.
class ConversionDialog : public ::testing::Test {
 protected:
  // home is declared last in the class but is still constructed before this body runs, so its path
  // can be used here. The sample file has three heading lines before the one quote, tab-separated,
  // with its price as a fraction. Paths under home are what the program sees on drive c:, so this
  // file is c:\waol\prices.txt to the dialog.
  ConversionDialog() {
    ScratchUser::AtHome(home.path()).Enter();
    home.Write("waol/prices.txt", "h1\nh2\nh3\nIBM\tINTL BUS MACH\t100 1/2\n");
  }
  HWND Main() { return FindWindow("Pricemill", "Pricemill 1.6"); }
  // This is whatever window is active at the moment of the call, which may also be the main window
  // or a message box. Field and Text go through it, so they reach the dialog's controls only in a
  // step where the dialog is the active window.
  HWND Dialog() { return GetActiveWindow(); }
  HWND Field(int id) { return GetDlgItem(Dialog(), id); }
  std::string Text(int id) { return t::TextOf(Field(id)); }
  // Returns the whole file as bytes, so comparing it for equality also proves that no other
  // section or key was written. Tests expect an empty string when nothing has been stored.
  std::string Settings() { return ReadFileBytes(home / "windows/prcmil.ini"); }

  // Opens the dialog for a format (its menu command), plays `steps` in it, then ends.
  int Run(int command, std::vector<t::Step> steps) {
    // The menu command goes in front, so the caller's first step already finds the dialog open.
    // The vector is taken by value, and the caller's own list is left as it was.
    steps.insert(steps.begin(), [this, command] { t::ChooseMenuCommand(Main(), command); });
    // The caller's steps must leave the dialog closed. If they don't, the failure is recorded
    // without returning, so F3 is still pressed to end the program.
    steps.push_back([this] {
      if (GetActiveWindow() != Main()) ADD_FAILURE() << "the dialog is still open";
      t::PressKey(VK_F3);
    });
    return t::RunProgram(WinMain, ProgramResources, "", std::move(steps));
  }
  // Replaces the date field's text by typing, as a user does over a selected field.
  void TypeDate(const std::string& text) {
    // The focus must move first, because TypeText names no window and the characters have to land
    // in this field. An end of 32767 lies beyond any text used here, so the selection covers
    // everything and the first character typed replaces it.
    SetFocus(Field(kDateField));
    SendMessage(Field(kDateField), EM_SETSEL, 0, MAKELPARAM(0, 32767));
    t::TypeText(text);
  }
  // Equal start and end make an empty selection, a bare caret after the last character. A sign
  // typed there arrives with the old text still in place, whereas over a selection it would
  // replace that text.
  void CaretToEnd(int id) {
    const LPARAM end = LPARAM(t::TextOf(Field(id)).size());
    SendMessage(Field(id), EM_SETSEL, 0, MAKELPARAM(WORD(end), WORD(end)));
  }

  ScratchDir home;
};

TEST_F(ConversionDialog, OpensWithTodayAndTheProposalSelected) {
  const std::string today = Today();
  Run(kCommandCompuServe, {[&] {
        EXPECT_EQ(t::TextOf(Dialog()), "CompuServe to CSV");
        EXPECT_EQ(Text(kDateField), today);
        EXPECT_EQ(GetFocus(), Field(kDateField));
        EXPECT_EQ(t::SelectionOf(Field(kDateField)), std::make_pair(0, int(today.size())));
        // With no settings file the dialog offers a built-in path for the format. The 20 checked
        // below is the length of this path, so all of it is selected.
        EXPECT_EQ(Text(kPathField), "c:\\cserve\\prices.txt");
        EXPECT_EQ(t::SelectionOf(Field(kPathField)), std::make_pair(0, 20));
        EXPECT_EQ(DialogDate, engine::GetToday());
        t::PressKey(VK_ESCAPE);
      }});
  // A path stored under the format's own key takes the place of the built-in proposal. This run
  // leaves by the close box where the first used Escape, so both ways out are covered by the check
  // on the settings.
  home.Write("windows/prcmil.ini", "[defaults]\naol=c:\\mine\\aol.txt\n");
  Run(kCommandAmericaOnline, {[&] {
        EXPECT_EQ(Text(kPathField), "c:\\mine\\aol.txt");
        t::CloseBox(Dialog());
      }});
  EXPECT_EQ(Settings(), "[defaults]\naol=c:\\mine\\aol.txt\n") << "Cancel and close write nothing";
}

// Keys are typed in one step and their effect is checked in a later one. The dates are chosen for
// their edges: the end of a year, the leap day of 1996, a plain day within a month and the turn of
// the century.
TEST_F(ConversionDialog, PlusEqualsAndMinusStepTheDate) {
  Run(kCommandAmericaOnline, {
                                 [&] { TypeDate("12/31/1996"); },
                                 [&] {
                                   EXPECT_EQ(DialogDate, (engine::CalendarDate{12, 31, 1996}));
                                   // From 12/31/1996 this sign gives 1/1/1997 and the one in the
                                   // next step gives 1/2/1997, so the check that follows covers
                                   // both the roll into a new year and a second step made on the
                                   // result of the first.
                                   t::TypeText("+");
                                 },  // over the selection
                                 [&] { t::TypeText("+"); },
                                 [&] {
                                   EXPECT_EQ(Text(kDateField), "1/2/1997")
                                       << "the step selects the date, so the next key replaces it";
                                   // 8 is the length of 1/2/1997, so the whole new date is
                                   // selected.
                                   EXPECT_EQ(t::SelectionOf(Field(kDateField)), std::make_pair(0, 8));
                                   // The equals sign steps forward just as plus does, here from
                                   // 1/2/1997 to 1/3/1997.
                                   t::TypeText("=");
                                 },
                                 [&] {
                                   EXPECT_EQ(Text(kDateField), "1/3/1997");
                                   TypeDate("3/1/1996");
                                 },
                                 [&] {
                                   CaretToEnd(kDateField);
                                   // One day back from 3/1/1996 has to land on February 29, since
                                   // 1996 is a leap year. A fixed 28-day February would show
                                   // 2/28/1996.
                                   t::TypeText("-");
                                 },
                                 [&] {
                                   EXPECT_EQ(Text(kDateField), "2/29/1996");
                                   TypeDate("1/15/1996");
                                 },
                                 [&] {
                                   CaretToEnd(kDateField);
                                   t::TypeText("+");
                                 },
                                 [&] {
                                   EXPECT_EQ(Text(kDateField), "1/16/1996")
                                       << "from the current date, the sign not kept";
                                   EXPECT_EQ(DialogDate, (engine::CalendarDate{1, 16, 1996}));
                                   TypeDate("12/31/1999");
                                 },
                                 [&] { t::TypeText("+"); },
                                 [&] {
                                   EXPECT_EQ(Text(kDateField), "1/1/2000");
                                   t::PressKey(VK_ESCAPE);
                                 },
                             });
}

// DialogDate follows the text while it is typed, but changes only when the text reads as a date.
// Two-digit years are placed in a century: 19 becomes 2019 here, while other tests rely on 96
// becoming 1996.
TEST_F(ConversionDialog, TypingKeepsTheLastValidDate) {
  Run(kCommandAmericaOnline, {
                                 [&] { TypeDate("2/3/19"); },
                                 [&] {
                                   EXPECT_EQ(DialogDate, (engine::CalendarDate{2, 3, 2019}));
                                   t::TypeText("9");
                                 },
                                 [&] {
                                   // A year of 199 is refused, so the field and DialogDate
                                   // disagree at this point: the text has moved on and the date
                                   // stays at 2019 until the fourth digit makes it 1996.
                                   EXPECT_EQ(Text(kDateField), "2/3/199");
                                   EXPECT_EQ(DialogDate, (engine::CalendarDate{2, 3, 2019}));
                                   t::TypeText("6");
                                 },
                                 [&] {
                                   EXPECT_EQ(DialogDate, (engine::CalendarDate{2, 3, 1996}));
                                   // Four backspaces remove 1996 a digit at a time and leave the
                                   // second slash. The text with no year after it still counts as
                                   // a date, with the year read as 2000.
                                   for (int i = 0; i < 4; ++i) t::PressKey(VK_BACK);
                                 },
                                 [&] {
                                   EXPECT_EQ(Text(kDateField), "2/3/");
                                   EXPECT_EQ(DialogDate, (engine::CalendarDate{2, 3, 2000}));
                                   t::PressKey(VK_ESCAPE);
                                 },
                             });
}

TEST_F(ConversionDialog, TheDateFieldTakesNoMoreThanItsWidthShows) {
  Run(kCommandAmericaOnline, {[&] { TypeDate("12/31/1996 and then some more words than fit"); },
                              [&] {
                                const std::string shown = Text(kDateField);
                                EXPECT_EQ(shown.substr(0, 10), "12/31/1996");
                                // The typed text has 44 characters. The exact number the field
                                // accepts is not pinned down, just that it stops short of 30 and
                                // that the full date at the front survives.
                                EXPECT_LT(shown.size(), 30u) << shown;
                                t::PressKey(VK_ESCAPE);
                              }});
}

TEST_F(ConversionDialog, ConvertStoresThePathConvertsAndSaysWhere) {
  Run(kCommandAmericaOnline, {[&] {
                                TypeDate("1/15/96");
                                // Setting the text directly allows the trailing blanks to be
                                // tried. They must be gone from the stored path, and the .csv name
                                // is formed from the trimmed one.
                                SetDlgItemText(Dialog(), kPathField,
                                               "c:\\waol\\prices.txt   ");  // trailing blanks go
                                SetFocus(Field(kPathField));
                                t::PressKey(VK_RETURN);  // Enter in either field is Convert
                              },
                              [&] {
                                const win16::MessageBoxRecord* box = t::OpenMessageBox();
                                ASSERT_TRUE(box);
                                EXPECT_EQ(box->text, "Saved converted file as c:\\waol\\prices.csv");
                                EXPECT_EQ(box->caption, "Pricemill");
                                // Zero means the box carries no icon flag, as fits a plain notice
                                // of success.
                                EXPECT_EQ(box->icon, 0u);
                                EXPECT_NE(box->owner, Main()) << "owned by the dialog";
                                t::PressKey(VK_RETURN);
                              }});
  // The three heading lines give no records, and 100 1/2 is written as 100.500 with three
  // decimals. The date has a two-digit year, the last field is three blanks, and the line ends in
  // CR LF.
  EXPECT_EQ(ReadFileBytes(home / "waol/prices.csv"), "\"IBM\",100.500,\"1/15/96\",\"   \"\r\n");
  EXPECT_EQ(Settings(), "[defaults]\naol=c:\\waol\\prices.txt\n");
  // This run sets no path, so it works from the one the first run stored and overwrites the same
  // file. Enter is pressed with the date field in focus, which covers the other field.
  Run(kCommandAmericaOnline, {[&] {
                                TypeDate("1/15/00");
                                t::PressKey(VK_RETURN);
                              },
                              [&] { t::PressKey(VK_RETURN); }});
  // The year is written as its last two digits without padding, so 2000 comes out as a single 0.
  // Readers of the file may depend on these exact bytes.
  EXPECT_EQ(ReadFileBytes(home / "waol/prices.csv"), "\"IBM\",100.500,\"1/15/0\",\"   \"\r\n");
}

// The Options menu chooses the form the dialog writes beside the source, remembered in the
// settings, and checks its item; the message names the file written.
TEST_F(ConversionDialog, TheOptionsMenuChoosesTheFormWritten) {
  // CSV stands last on purpose for the checks: by then the settings hold beancount, so choosing it
  // has to change the stored form back and does not pass merely because it is the default.
  const struct {
    int command;
    const char* key;
    const char* file;
    const char* text;
  } cases[] = {
      {kCommandFormLedger, "ledger", "waol/prices.ledger", "P 1996-01-15 IBM 100.500 USD\n"},
      {kCommandFormGnuCash, "gnucash", "waol/prices.gnucash.csv",
       "Namespace,Symbol,Price,Date,Currency\n\"NYSE\",\"IBM\",100.500,1996-01-15,USD\n"},
      {kCommandFormBeancount, "beancount", "waol/prices.beancount", "1996-01-15 price IBM 100.500 USD\n"},
      {kCommandFormCsv, "csv", "waol/prices.csv", "\"IBM\",100.500,\"1/15/96\",\"   \"\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // Run always begins by opening the dialog, so the first step closes it again to reach the
    // menu. The form is then chosen, the check marks are read in the following step, and the
    // dialog is opened a second time for the conversion.
    Run(kCommandAmericaOnline,
        {[&] { t::PressKey(VK_ESCAPE); }, [&] { t::ChooseMenuCommand(Main(), c.command); },
         [&] {
           // The loop needs the form commands to have consecutive numbers from kCommandFormCsv to
           // kCommandFormBeancount. It also proves that the previous form's item loses its mark,
           // since one item alone may be checked.
           for (int command = kCommandFormCsv; command <= kCommandFormBeancount; ++command)
             EXPECT_EQ(GetMenuState(GetMenu(Main()), UINT(command), MF_BYCOMMAND),
                       command == c.command ? MF_CHECKED : MF_UNCHECKED);
           t::ChooseMenuCommand(Main(), kCommandAmericaOnline);
         },
         [&] {
           TypeDate("1/15/96");
           t::PressKey(VK_RETURN);
         },
         [&] {
           ASSERT_TRUE(t::OpenMessageBox());
           // The table keeps forward slashes for reading the file from the scratch folder, and the
           // message shows the DOS form, so waol/prices.csv becomes c:\waol\prices.csv.
           std::string shown = std::string("c:\\") + c.file;
           std::replace(shown.begin(), shown.end(), '/', '\\');
           EXPECT_EQ(t::OpenMessageBox()->text, "Saved converted file as " + shown);
           t::PressKey(VK_RETURN);
         }});
    EXPECT_EQ(ReadFileBytes(home / c.file), c.text);
    // The file is searched and not compared whole because it also holds the stored path. The
    // newline at the end makes the value match in full.
    EXPECT_NE(Settings().find(std::string("form=") + c.key + "\n"), std::string::npos) << Settings();
  }
  // An unknown form in the settings is the CSV record.
  home.Write("windows/prcmil.ini", "[defaults]\nform=qif\n");
  // The settings are written before the program starts, so the mark seen here comes from reading
  // them at startup and not from a menu choice.
  Run(kCommandAmericaOnline, {[&] {
        EXPECT_EQ(GetMenuState(GetMenu(Main()), kCommandFormCsv, MF_BYCOMMAND), MF_CHECKED);
        t::PressKey(VK_ESCAPE);
      }});
}

// The date is checked before anything is stored or converted, so a bad one costs the user nothing
// but the message. Unlike a failed conversion, which lets the dialog close, this leaves it open
// for another try.
TEST_F(ConversionDialog, AnInvalidDateKeepsTheDialogOpen) {
  Run(kCommandAmericaOnline,
      {[&] {
         TypeDate("13/1/1996");
         t::PressKey(VK_RETURN);
       },
       [&] {
         ASSERT_TRUE(t::OpenMessageBox());
         EXPECT_EQ(t::OpenMessageBox()->text, "Please enter a valid date");
         t::PressKey(VK_RETURN);
       },
       [&] {
         EXPECT_EQ(t::TextOf(Dialog()), "America Online to CSV") << "still open";
         // Convert leaves the refused date in DialogDate, in contrast to typing, which keeps the
         // last valid one. The step below starts from this value: day 2 is past the end of month
         // 13, month 14 is past the end of the year, and the result is 1/1/1997.
         EXPECT_EQ(DialogDate, (engine::CalendarDate{13, 1, 1996})) << "what the failed parse wrote";
         CaretToEnd(kDateField);
         t::TypeText("+");  // a month beyond the table has no days: on to the next year
       },
       [&] {
         EXPECT_EQ(Text(kDateField), "1/1/1997");
         t::PressKey(VK_ESCAPE);
       }});
  EXPECT_EQ(Settings(), "") << "nothing stored";
}

// The path is stored whether or not the conversion works, so a mistyped one is offered again for
// correction. No step closes the dialog after the message, so Run's final check also proves that a
// failed conversion closes it.
TEST_F(ConversionDialog, FailedConversionsStillStoreTheirPath) {
  // Three characters for the drive, 53 for the name and four for the extension make 60, as the
  // assertion below confirms.
  const std::string sixty = "c:\\" + std::string(53, 'p') + ".txt";
  ASSERT_EQ(sixty.size(), 60u);
  const std::string failed = "File either does not exist or conversion failed\n";
  const struct {
    std::string path, stored, message;
  } cases[] = {
      {sixty, sixty, failed + sixty + ": no such file"},  // an ordinary length, taken whole
      {"   ", "", failed + "no price file was named"},
      {"c:\\nowhere\\prices.txt", "c:\\nowhere\\prices.txt",
       failed + "c:\\nowhere\\prices.txt: no such file"},
      {"c:\\Nowhere\\Prices.TXT", "c:\\Nowhere\\Prices.TXT",
       failed + "c:\\Nowhere\\Prices.TXT: no such file"},
  };
  for (const auto& c : cases) {
    Run(kCommandCompuServe, {[&] {
                               SetDlgItemText(Dialog(), kPathField, c.path.c_str());
                               t::ClickButton(Field(IDOK));
                             },
                             [&] {
                               ASSERT_TRUE(t::OpenMessageBox());
                               EXPECT_EQ(t::OpenMessageBox()->text, c.message);
                               t::PressKey(VK_RETURN);
                             }});
    // Each case replaces the value left by the one before, and the exact comparison shows that no
    // second compuserve line piles up. Letter case is kept as typed.
    EXPECT_EQ(Settings(), "[defaults]\ncompuserve=" + c.stored + "\n") << c.path;
  }
  Run(kCommandCompuServe, {[&] {
        EXPECT_EQ(Text(kPathField), "c:\\Nowhere\\Prices.TXT") << "offered again, as typed";
        t::PressKey(VK_ESCAPE);
      }});
}

// A browsed path is put in the field in lower case, while the remembered folder keeps the upper
// case of the names on disk. The cases take a nested folder, the root and one-letter names, where
// splitting folder from file is easiest to get wrong.
TEST_F(ConversionDialog, BrowseFillsThePathInLowerCaseAndRemembersTheFolder) {
  home.Write("DATA/AOL/PRICES.TXT", "x");
  home.Write("PRICES.TXT", "x");
  home.Write("A/A", "x");
  const struct {
    const char* file;
    const char* field;
    const char* folder;
  } cases[] = {
      {"DATA/AOL/PRICES.TXT", "c:\\data\\aol\\prices.txt", "C:\\DATA\\AOL"},
      {"PRICES.TXT", "c:\\prices.txt", "C:"},
      {"A/A", "c:\\a\\a", "C:\\A"},
  };
  for (const auto& c : cases) {
    Run(kCommandAmericaOnline, {[&] { t::ClickButton(Field(kBrowseButton)); },
                                [&] {
                                  std::string title, folder;
                                  ASSERT_TRUE(win16::OpenDialogShown(&title, &folder));
                                  EXPECT_EQ(title, "Convert - America Online");
                                  win16::AnswerOpenDialog((home / c.file).string());
                                },
                                [&] {
                                  EXPECT_FALSE(win16::OpenDialogShown());
                                  EXPECT_EQ(Text(kPathField), c.field);
                                  EXPECT_EQ(GetFocus(), Field(kPathField));
                                  t::PressKey(VK_ESCAPE);
                                }});
    // Every case leaves by Escape, yet the folder is stored: Browse writes it at once. The path
    // itself is not, as the absence of a [defaults] section shows.
    EXPECT_EQ(Settings(), std::string("[directory location]\nlast_import=") + c.folder + "\n") << c.file;
  }
  // A cancelled Browse changes nothing; the next one starts in the remembered folder.
  Run(kCommandAmericaOnline, {[&] { t::ClickButton(Field(kBrowseButton)); },
                              [&] {
                                std::string folder;
                                ASSERT_TRUE(win16::OpenDialogShown(nullptr, &folder));
                                // The last case stored C:\A, which the open dialog receives as the
                                // real folder A under home.
                                EXPECT_EQ(folder, (home / "A").string());
                                // An empty answer stands for Cancel in the open dialog.
                                win16::AnswerOpenDialog("");
                              },
                              [&] {
                                // The field shows the built-in proposal because none of the
                                // browsed paths above was ever converted and so none was stored.
                                EXPECT_EQ(Text(kPathField), "c:\\waol\\prices.txt");
                                EXPECT_EQ(GetFocus(), Field(kPathField));
                                t::PressKey(VK_ESCAPE);
                              }});
}

TEST_F(ConversionDialog, AChoiceTooLongForTheRecordIsRefusedAsTheOpenDialogRefusesIt) {
  std::string deep;  // over 1023 in DOS form
  // Five folders of 210 characters and a slash make 1055, the file name adds 10 and the drive 3,
  // which gives 1068 in DOS form. Splitting the length over several folders keeps each single name
  // at 210.
  for (int i = 0; i < 5; ++i) deep += std::string(210, char('d' + i)) + "/";
  deep += "prices.txt";
  home.Write(deep, "x");
  Run(kCommandAmericaOnline, {[&] { t::ClickButton(Field(kBrowseButton)); },
                              [&] { win16::AnswerOpenDialog((home / deep).string()); },
                              [&] {
                                EXPECT_EQ(Text(kPathField), "c:\\waol\\prices.txt") << "unchanged";
                                // The refusal is reported through the common dialog error code,
                                // and no message box has to be dismissed before Escape.
                                EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
                                t::PressKey(VK_ESCAPE);
                              }});
  EXPECT_EQ(Settings(), "") << "no folder remembered";
}

TEST_F(ConversionDialog, HelpAsksForTheFormatsTopic) {
  // The help setting names a folder, and the request checked below has prcmil.hlp added to it. The
  // file is copied there so that the viewer has something real to open.
  home.Write("windows/prcmil.ini", "[directory location]\nhelp=c:\\prcmil\n");
  std::filesystem::create_directories(home / "prcmil");
  std::filesystem::copy_file(HELP_FILE, home / "prcmil/prcmil.hlp");
  const struct {
    int command;
    const char* keyword;
  } cases[] = {{kCommandAmericaOnline, "America Online"},
               {kCommandCompuServe, "compuserve"},
               {kCommandDowJones, "Dow Jones"}};
  for (const auto& c : cases) {
    Run(c.command, {[&] { t::ClickButton(Field(kHelpButton)); },
                    [&] {
                      const win16::HelpRequest& request = win16::LastHelpRequest();
                      EXPECT_EQ(request.command, UINT(HELP_KEY));
                      EXPECT_EQ(request.key, c.keyword);
                      EXPECT_EQ(request.file, "c:\\prcmil\\prcmil.hlp");
                      EXPECT_TRUE(t::HelpViewerShown());
                      EXPECT_EQ(t::TextOf(Dialog()).empty(), false) << "the dialog stays open";
                      t::PressKey(VK_ESCAPE);
                    }});
  }
}

// Goes straight to RunProgram, because Run would open the dialog by its menu command and the point
// here is that F6 opens it. The steps therefore have to press F3 themselves at the end.
TEST_F(ConversionDialog, TheWholeRoadFromF6ToTheFile) {
  // The fields are counted from the right: the last four are volume, high, low and last. That is
  // how DJ 30 keeps the blank in its ticker, with 3900.35 as its price, and ibm comes out in
  // capitals.
  home.Write("cserve/prices.txt",
             "TICKER VOLUME HIGH LOW LAST\nibm 12345 101.25 99.5 100.75\nDJ 30 0 1 2 3900.35\n");
  const int result = t::RunProgram(WinMain, ProgramResources, "",
                                   {
                                       [&] { t::PressKey(VK_F6); },
                                       [&] { TypeDate("1/15/1996"); },
                                       [&] { t::PressKey(VK_RETURN); },
                                       [&] {
                                         ASSERT_TRUE(t::OpenMessageBox());
                                         EXPECT_EQ(t::OpenMessageBox()->text,
                                                   "Saved converted file as c:\\cserve\\prices.csv");
                                         t::PressKey(VK_RETURN);
                                       },
                                       [&] {
                                         // Dismissing the message after a successful conversion
                                         // must also close the dialog, leaving the main window
                                         // active.
                                         EXPECT_EQ(GetActiveWindow(), Main());
                                         t::PressKey(VK_F3);
                                       },
                                   });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadFileBytes(home / "cserve/prices.csv"),
            "\"IBM\",100.750,\"1/15/96\",\"   \"\r\n\"DJ 30\",3900.350,\"1/15/96\",\"   \"\r\n");
  EXPECT_EQ(Settings(), "[defaults]\ncompuserve=c:\\cserve\\prices.txt\n");
}

}  // namespace

namespace {

// Answers the open Yes/No/Cancel box with `button` after checking its question.
void Answer(int button, const std::string& question) {
  const win16::MessageBoxRecord* box = t::OpenMessageBox();
  // A failed assertion returns from this helper alone. The calling step goes on, and no button is
  // clicked.
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, question);
  t::ClickButton(GetDlgItem(box->box, button));
}

}  // namespace

TEST_F(ConversionDialog, AFileDatedOtherwiseAsksWhichDateToTake) {
  // The portfolio's line says 1/15/96; the date typed is 1/16/1996. Yes takes the file's
  // date, No the one typed, Cancel goes back to the dialog; the path is stored first.
  home.Write("waol/Dated.TXT",
             "America Online Quotes & Portfolios\nPortfolio: RETIREMENT    01/15/96 16:02 ET\n"
             "Symbol\tName\tLast\tChange\nIBM\tINTL BUS MACH\t100 1/2\t+1/4\n");
  const std::string question = "The price file is dated 1/15/96. Convert it with that date?";
  const struct {
    int button;
    const char* date;  // in the CSV; nullptr: nothing converted, the dialog open again
  } cases[] = {{IDYES, "1/15/96"}, {IDNO, "1/16/96"}, {IDCANCEL, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    // The output and the settings of the previous case are deleted, so what is found afterwards
    // can come only from this one. Removing a file that is not there is no error, which the first
    // case needs.
    std::filesystem::remove(home / "waol/dated.csv");
    std::filesystem::remove_all(home / "windows");
    std::vector<t::Step> steps = {[&] {
                                    TypeDate("1/16/1996");
                                    // The name is given in lower case although the file is
                                    // Dated.TXT, so finding it must ignore case. The output takes
                                    // its name from the path as entered, dated.csv.
                                    SetDlgItemText(Dialog(), kPathField, "c:\\waol\\dated.txt");
                                    t::ClickButton(Field(IDOK));
                                  },
                                  [&] {
                                    // Read while the question is still open, so the path is proved
                                    // to be stored before any answer, and Cancel does not take it
                                    // back.
                                    EXPECT_EQ(Settings(), "[defaults]\naol=c:\\waol\\dated.txt\n");
                                    Answer(c.button, question);
                                  }};
    // The last step depends on the answer. Yes and No go on to the message of success, while
    // Cancel shows no box and returns to the dialog, which then has to be closed by hand.
    if (c.date) {
      steps.push_back([&] {
        ASSERT_TRUE(t::OpenMessageBox());
        EXPECT_EQ(t::OpenMessageBox()->text, "Saved converted file as c:\\waol\\dated.csv") << "as written";
        t::PressKey(VK_RETURN);
      });
    } else {
      steps.push_back([&] {
        EXPECT_FALSE(t::OpenMessageBox());
        EXPECT_EQ(t::TextOf(Dialog()), "America Online to CSV") << "back in the dialog";
        t::PressKey(VK_ESCAPE);
      });
    }
    Run(kCommandAmericaOnline, steps);
    if (c.date) {
      EXPECT_EQ(ReadFileBytes(home / "waol/dated.csv"),
                "\"IBM\",100.500,\"" + std::string(c.date) + "\",\"   \"\r\n");
    } else {
      EXPECT_FALSE(std::filesystem::exists(home / "waol/dated.csv"));
    }
  }
  // The date the file states, typed: nothing is asked.
  Run(kCommandAmericaOnline, {[&] {
                                // The file states 01/15/96 and this is typed without the zero, so
                                // the two are compared as dates and not as text. The very next
                                // step has to find the message of success, with no question before
                                // it.
                                TypeDate("1/15/96");
                                SetDlgItemText(Dialog(), kPathField, "c:\\waol\\dated.txt");
                                t::ClickButton(Field(IDOK));
                              },
                              [&] {
                                ASSERT_TRUE(t::OpenMessageBox());
                                EXPECT_EQ(t::OpenMessageBox()->text,
                                          "Saved converted file as c:\\waol\\dated.csv");
                                t::PressKey(VK_RETURN);
                              }});
}

TEST_F(ConversionDialog, TakesAnOrdinaryLongPathAndRemembersItWhole) {
  // Each turn of the loop adds a slash and 20 letters, from 6 characters up to 132. With the drive
  // and the file name the DOS path comes to 146 characters.
  std::string deep = "quotes";
  while (deep.size() < 120) deep += "/" + std::string(20, char('a' + deep.size() % 26));
  home.Write(deep + "/prices.txt", "h1\nh2\nh3\nIBM\tX\t5\n");
  std::string dos = "c:\\" + deep + "\\prices.txt";
  std::replace(dos.begin(), dos.end(), '/', '\\');
  Run(kCommandAmericaOnline, {[&] {
                                TypeDate("1/15/96");
                                SetFocus(Field(kPathField));
                                SendMessage(Field(kPathField), EM_SETSEL, 0, MAKELPARAM(0, 32767));
                                // Typing goes through the edit control's text limit, which setting
                                // the text from the program would pass by, so this proves that the
                                // limit admits all 146 characters.
                                t::TypeText(dos);  // typed whole: the field takes it
                                t::ClickButton(Field(IDOK));
                              },
                              [&] {
                                ASSERT_TRUE(t::OpenMessageBox());
                                // Dropping the last three characters removes txt and leaves the
                                // dot for csv.
                                EXPECT_EQ(t::OpenMessageBox()->text,
                                          "Saved converted file as " + dos.substr(0, dos.size() - 3) + "csv");
                                t::PressKey(VK_RETURN);
                              }});
  // The stored path must equal the typed one to the last character, so a buffer too short for it
  // anywhere on the way would show up here.
  EXPECT_EQ(Settings(), "[defaults]\naol=" + dos + "\n");
  EXPECT_EQ(ReadFileBytes(home / (deep + "/prices.csv")), "\"IBM\",5.000,\"1/15/96\",\"   \"\r\n");
}
