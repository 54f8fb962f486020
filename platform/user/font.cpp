// The fonts of windows and dialogs: the faces the programs name, and the system font's
// metrics that dialog units and GetTextMetrics start from.
#include "platform/user/internal.h"

namespace win16 {

std::string FaceFor(const std::string& name) {
  // The programs' fonts, as the driver pins them (see the driver's substitutions).
  if (name.empty()) return "System";
  return name;
}

driver::FontMetrics SystemFontMetrics() {
  if (StartDisplay()) return driver::MeasureFont("System", 10);
  return {16, 13, 3, 8, 16, 0};
}

}  // namespace win16
