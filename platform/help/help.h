// The help viewer: WinHelp on an HTML help file.
//
// A help file is HTML. Its topics are the places marked <a name="..."> in it; a topic's
// keywords are given in a comment just before its mark, <!-- keywords: America Online; aol -->.
// HELP_INDEX shows the file from its start, HELP_KEY the first topic whose keywords include
// the key (letter case ignored), HELP_QUIT closes the viewer. A file that cannot be found
// is the viewer's own message, "Cannot find the help file ...", captioned "Help"; one that is
// no plain file or is larger than kLargestHelpFile is "The help file ... could not be read:
// why."; WinHelp then gives FALSE. The pictures a help file shows are read on the same terms,
// from plain files in the help file's own folder only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/user/windows.h"

inline constexpr UINT HELP_CONTEXT = 0x0001, HELP_QUIT = 0x0002, HELP_INDEX = 0x0003, HELP_KEY = 0x0101;

// `data` is the key text for HELP_KEY: as wide as a pointer here.
BOOL WinHelp(HWND hwnd, LPCSTR helpFile, UINT command, std::uintptr_t data);

namespace win16 {

// The largest help file, or picture in it, that the viewer reads: far more than a help
// file's text, and a bound on the memory a file of that name can take.
inline constexpr size_t kLargestHelpFile = size_t(4) << 20;

// The anchor of the first topic of `html` whose keywords include `key`, or nothing.
bool FindHelpTopic(std::string_view html, std::string_view key, std::string& anchor);

}  // namespace win16
