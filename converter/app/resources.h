// The converter's resource identifiers: commands, dialogs, their controls and strings, each
// named once and used by name in the resources, the procedures and the tests.
#pragma once

// Menu and accelerator commands.
inline constexpr int kCommandAmericaOnline = 1050;
inline constexpr int kCommandCompuServe = 1070;
inline constexpr int kCommandDowJones = 1090;
inline constexpr int kCommandExit = 1100;
// The Options menu's output forms, in the order of engine::OutputForm.
inline constexpr int kCommandFormCsv = 1500;
inline constexpr int kCommandFormGnuCash = 1501;
inline constexpr int kCommandFormLedger = 1502;
inline constexpr int kCommandFormBeancount = 1503;
inline constexpr int kCommandHelpContents = 2000;
inline constexpr int kCommandAbout = 2050;

// The conversion dialog's controls.
inline constexpr int kDateLabel = 105;
inline constexpr int kDateField = 100;
inline constexpr int kPathLabel = 102;
inline constexpr int kPathField = 200;
inline constexpr int kBrowseButton = 205;
inline constexpr int kHelpButton = 204;

// The About dialog's controls: its lines, top to bottom, and the program's icon.
inline constexpr int kAboutTitle = 102;
inline constexpr int kAboutMail = 105;
inline constexpr int kAboutForums = 106;
inline constexpr int kAboutBoard = 107;
inline constexpr int kAboutMaker = 108;
inline constexpr int kAboutStreet = 109;
inline constexpr int kAboutTown = 110;
inline constexpr int kAboutIcon = 104;

// Dialogs and strings.
inline constexpr int kConversionDialog = 100;
inline constexpr int kAboutDialog = 101;
inline constexpr int kStringRegisterFailed = 1;
inline constexpr int kStringCreateFailed = 2;
