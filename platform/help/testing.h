// What the help viewer offers its tests and nothing else: the last request it was given.
#pragma once

#include <string>

#include "platform/user/windows.h"

namespace win16 {

// The last request WinHelp was given: its file, command and key (for HELP_KEY).
struct HelpRequest {
  std::string file;
  UINT command = 0;
  std::string key;
};
const HelpRequest& LastHelpRequest();

}  // namespace win16
