// The converter's resources, as a resource script would hold them: the menu and its
// accelerators, the About dialog, the string table, the icon and the cursor.
#include "converter/app/resources.h"

#include "platform/user/resource_table.h"

namespace {

using win16::AcceleratorEntry;
using win16::DialogItemResource;
using win16::MenuItemResource;
using win16::MenuPopupResource;

#include "converter/app/pictures.inc"

// The resources are tables laid out in columns, as a resource script is: the formatter
// leaves them as they stand.
// clang-format off

const MenuItemResource kFileItems[] = {
    {"&America Online -> CSV . . .\tF5", kCommandAmericaOnline},
    {"&CompuServe -> CSV . . .\tF6", kCommandCompuServe},
    {"&Dow Jones -> CSV . . .\tF7", kCommandDowJones},
    {"E&xit\tF3", kCommandExit},
};
// The check marks are not part of the table; ShowChosenForm sets them when the window is created
// and after each choice. It walks the numbers from kCommandFormCsv to kCommandFormBeancount, so a
// further form needs the next number and a later end for that loop, besides its line here.
const MenuItemResource kOptionItems[] = {
    {"&CSV price file", kCommandFormCsv},
    {"&GnuCash", kCommandFormGnuCash},
    {"&Ledger and hledger", kCommandFormLedger},
    {"&Beancount", kCommandFormBeancount},
};
// Contents does nothing when the help file cannot be opened; About opens kAboutDialog.
const MenuItemResource kHelpItems[] = {
    {"&Contents", kCommandHelpContents},
    {"&About . . .", kCommandAbout},
};
// The popups stand in the menu bar in this order, and the letter after each ampersand opens one
// together with Alt.
const MenuPopupResource kPopups[] = {{"&File", kFileItems}, {"&Options", kOptionItems}, {"&Help", kHelpItems}};
// The menu, accelerators, icon and cursor share this one name, which ProgramName spells
// "Pricemill"; Windows resource names are compared without regard to letter case.
const win16::MenuResource kMenus[] = {{{"PRICEMILL"}, kPopups}};

// These entries are what makes the keys work. The "\tF5" in a File item is only text shown at the
// right of the item, so a key must be changed in both tables. Each entry sends the same command as
// its menu item, and OnCommand needs no case of its own for keys.
const AcceleratorEntry kAcceleratorEntries[] = {
    {FVIRTKEY, VK_F5, kCommandAmericaOnline},
    {FVIRTKEY, VK_F6, kCommandCompuServe},
    {FVIRTKEY, VK_F7, kCommandDowJones},
    {FVIRTKEY, VK_F3, kCommandExit},
};
const win16::AcceleratorResource kAccelerators[] = {{{"PRICEMILL"}, kAcceleratorEntries}};

// The About dialog, in dialog units.
const DialogItemResource kAboutItems[] = {
    // id           class     text                                            style                        x    y    cx   cy
    {IDOK,          "BUTTON", "&OK",                                           BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 93, 125, 40, 14},
    {kAboutTitle,   "STATIC", "Pricemill 1.6 by Quillfeather Utilities",       SS_LEFT | WS_GROUP | WS_VISIBLE, 10, 10, 171, 8},
    {kAboutMail,    "STATIC", "Electronic mail: help@quillfeather.example",    SS_LEFT | WS_GROUP | WS_VISIBLE, 25, 30, 194, 8},
    {kAboutForums,  "STATIC", "On-line forums: QUILLFEATHER on each service",  SS_LEFT | WS_GROUP | WS_VISIBLE, 25, 40, 194, 8},
    {kAboutBoard,   "STATIC", "Bulletin board: (555) 010-4477, 2400 baud",     SS_LEFT | WS_GROUP | WS_VISIBLE, 25, 50, 194, 8},
    {kAboutMaker,   "STATIC", "Quillfeather Utilities",                        SS_LEFT | WS_GROUP | WS_VISIBLE, 25, 70, 169, 8},
    {kAboutStreet,  "STATIC", "1400 Harbor Lane, Suite 12",                    SS_LEFT | WS_GROUP | WS_VISIBLE, 25, 80, 169, 8},
    {kAboutTown,    "STATIC", "Port Ellis, OR 97000",                          SS_LEFT | WS_GROUP | WS_VISIBLE, 25, 90, 169, 8},
    {kAboutIcon,    "STATIC", "Pricemill",                                     SS_ICON | WS_VISIBLE,            185, 45, 18, 20},
};
// The conversion dialog, in dialog units; its caption is set when it opens.
const DialogItemResource kConversionItems[] = {
    // id           class     text                                        style                                          x    y    cx   cy
    {kDateLabel,    "STATIC", "&Date:",                                   SS_LEFT | WS_GROUP | WS_VISIBLE,               15,  5,   202, 8},
    {kDateField,    "EDIT",   "",                                         ES_LEFT | WS_BORDER | WS_TABSTOP | WS_VISIBLE,  15,  17,  66,  12},
    {kPathLabel,    "STATIC", "&Path and filename of file to convert:",   SS_LEFT | WS_GROUP | WS_VISIBLE,               17,  37,  202, 8},
    {kPathField,    "EDIT",   "",                                         ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 17, 50, 140, 12},
    {kBrowseButton, "BUTTON", "&Browse...",                               BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE,       169, 49,  40,  14},
    {IDOK,          "BUTTON", "&Convert",                                 BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE,    31,  93,  46,  14},
    {IDCANCEL,      "BUTTON", "Ca&ncel",                                  BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE,       93,  93,  46,  14},
    {kHelpButton,   "BUTTON", "&Help",                                    BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE,       155, 93,  46,  14},
};

// Dialogs are found by number, so the name is null and the number matches the MAKEINTRESOURCE in
// the main window. Positions and sizes are in dialog units, which follow the font: changing "Helv"
// or its size 8 rescales the whole dialog. The controls must fit inside the height: Convert ends
// at 93 + 14 = 107 of 113, and the About dialog's OK at 125 + 14 = 139 of 150. The conversion
// dialog's caption is empty because OnInitDialog sets the one of the format chosen.
const win16::DialogResource kDialogs[] = {
    {{nullptr, kConversionDialog}, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
     108, 50, 233, 113, "", "Helv", 8, kConversionItems},
    {{nullptr, kAboutDialog}, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
     149, 83, 225, 150, "About Pricemill", "Helv", 8, kAboutItems},
};

// Messages for a failed start, looked up by number.
const win16::StringResource kStrings[] = {
    {kStringRegisterFailed, "Error registering window class"},
    {kStringCreateFailed, "Window creation failed!"},
};

// The SS_ICON control of the About dialog names this icon in its text field, so renaming the icon
// means changing that text too.
const win16::IconResource kIcons[] = {{{"PRICEMILL"}, kIconPicture}};
// OnCreate loads this cursor by ProgramName.
const win16::CursorResource kCursors[] = {{{"PRICEMILL"}, kCursorPicture, 15, 15}};

}  // namespace

// The one object here that is visible outside; the tables it gathers stay in the unnamed namespace
// and are reached through it. Its initializers go by position, so they must keep the order of
// ResourceTable's members.
const win16::ResourceTable ProgramResources = {kMenus, kAccelerators, kDialogs, kStrings, kIcons, kCursors};
// clang-format on
