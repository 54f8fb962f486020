// The installer's resources, as a resource script would hold them: the two dialogs, the
// string table and the icon.
#include "installer/resources.h"

#include "platform/user/resource_table.h"

namespace {

using win16::DialogItemResource;

#include "installer/pictures.inc"

// The resources are tables laid out in columns, as a resource script is: the formatter
// leaves them as they stand.
// clang-format off

constexpr DWORD kIcon = SS_ICON | WS_VISIBLE;

// The welcome dialog, in dialog units: its text between two rows of eight icons.
const DialogItemResource kWelcomeItems[] = {
    // id                   class     text                                   style                      x    y   cx   cy
    {kWelcomeText,          "STATIC", "Welcome to Pricemill Installation!",  SS_LEFT | WS_VISIBLE,      20,  33, 125, 8},
    {kWelcomeFirstIcon,     "STATIC", "INSTALL", kIcon,  32, 15, 0, 0},
    {kWelcomeFirstIcon + 1, "STATIC", "INSTALL", kIcon,  45, 15, 0, 0},
    {kWelcomeFirstIcon + 2, "STATIC", "INSTALL", kIcon,  58, 15, 0, 0},
    {kWelcomeFirstIcon + 3, "STATIC", "INSTALL", kIcon,  71, 15, 0, 0},
    {kWelcomeFirstIcon + 4, "STATIC", "INSTALL", kIcon,  84, 15, 0, 0},
    {kWelcomeFirstIcon + 5, "STATIC", "INSTALL", kIcon,  97, 15, 0, 0},
    {kWelcomeFirstIcon + 6, "STATIC", "INSTALL", kIcon, 110, 15, 0, 0},
    {kWelcomeFirstIcon + 7, "STATIC", "INSTALL", kIcon, 123, 15, 0, 0},
    {kWelcomeFirstIcon + 8, "STATIC", "INSTALL", kIcon,  32, 53, 0, 0},
    {kWelcomeFirstIcon + 9, "STATIC", "INSTALL", kIcon,  45, 53, 0, 0},
    {kWelcomeFirstIcon + 10, "STATIC", "INSTALL", kIcon, 58, 53, 0, 0},
    {kWelcomeFirstIcon + 11, "STATIC", "INSTALL", kIcon, 71, 53, 0, 0},
    {kWelcomeFirstIcon + 12, "STATIC", "INSTALL", kIcon, 84, 53, 0, 0},
    {kWelcomeFirstIcon + 13, "STATIC", "INSTALL", kIcon, 97, 53, 0, 0},
    {kWelcomeFirstIcon + 14, "STATIC", "INSTALL", kIcon, 110, 53, 0, 0},
    {kWelcomeFirstIcon + 15, "STATIC", "INSTALL", kIcon, 123, 53, 0, 0},
};

// The destination dialog, in dialog units.
const DialogItemResource kDirectoryItems[] = {
    // id              class     text                                              style                                          x    y   cx   cy
    {kDirectoryLabel,  "STATIC", "Please enter full &path to install Pricemill:",  SS_LEFT | WS_VISIBLE,                          14,  28, 206, 8},
    {kDirectoryField,  "EDIT",   "",                                               ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 14, 40, 239, 12},
    {IDOK,             "BUTTON", "&Continue Installation",                         BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE,    17,  67, 98,  14},
    {IDCANCEL,         "BUTTON", "E&xit Installation",                             BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE,       165, 67, 86,  14},
    {kDirectoryIcon,   "STATIC", "INSTALL",                                        kIcon,                                         242, 6,  0,   0},
};

constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_VISIBLE;  // no system menu

const win16::DialogResource kDialogs[] = {
    {{"WELCOME"}, kDialogStyle, 0, 0, 158, 77, "Welcome!", "Helv", 18, kWelcomeItems},
    {{"DIRECTORY"}, kDialogStyle, 0, 0, 270, 100, "Installation Directory", "Helv", 8, kDirectoryItems},
};

const win16::StringResource kStrings[] = {
    {kStringRegisterFailed, "Error registering window class"},
    {kStringCreateFailed, "Window creation failed!"},
};

const win16::IconResource kIcons[] = {{{"INSTALL"}, kInstallIcon}};

}  // namespace

const win16::ResourceTable ProgramResources = {{}, {}, kDialogs, kStrings, kIcons, {}};
// clang-format on
