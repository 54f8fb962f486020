// The help file's keyword comments on any text: the anchor found lies in the text.
#include <string>
#include <string_view>

#include "fuzz/fuzz_lines.h"
#include "platform/help/help.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const char* const kKeys[] = {"America Online", "compuserve", "Dow Jones", "", " x "};
  const std::string_view html(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string anchor;
  if (win16::FindHelpTopic(html, kKeys[data[0] % 5], anchor))
    fuzz::Require(html.find("<a name=\"" + anchor + "\"") != std::string_view::npos);
  return 0;
}
