// What the message boxes showed, for the test driver.
#pragma once

#include <string>
#include <vector>

#include "platform/user/windows.h"

namespace win16 {

struct MessageBoxRecord {
  HWND owner;
  std::string caption;  // as given; empty for none
  std::string text;
  UINT icon;            // MB_ICONEXCLAMATION and the others, or 0
  HWND box;             // the box's window while it is open
};

const std::vector<MessageBoxRecord>& OpenMessageBoxes();
const std::vector<MessageBoxRecord>& MessageBoxHistory();
void ClearMessageBoxHistory();

}  // namespace win16
