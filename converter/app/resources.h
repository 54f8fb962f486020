// The converter's resource identifiers.
#pragma once

// Menu and accelerator commands.
inline constexpr int kCommandAmericaOnline = 1050;
inline constexpr int kCommandCompuServe = 1070;
inline constexpr int kCommandDowJones = 1090;
inline constexpr int kCommandExit = 1100;
inline constexpr int kCommandHelpContents = 2000;
inline constexpr int kCommandAbout = 2050;

// Dialogs and strings.
inline constexpr int kConversionDialog = 100;
inline constexpr int kAboutDialog = 101;
inline constexpr int kStringRegisterFailed = 1;
inline constexpr int kStringCreateFailed = 2;
