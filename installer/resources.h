// The installer's resource identifiers: its dialogs' controls and strings, each named once
// and used by name in the resources, the procedures and the tests.
#pragma once

// The welcome dialog: its text and its sixteen icons, 102 to 117.
inline constexpr int kWelcomeText = 101;
inline constexpr int kWelcomeFirstIcon = 102;

// The destination dialog.
inline constexpr int kDirectoryLabel = 104;
inline constexpr int kDirectoryIcon = 105;
inline constexpr int kDirectoryField = 201;

// Strings.
inline constexpr int kStringRegisterFailed = 1;
inline constexpr int kStringCreateFailed = 2;
