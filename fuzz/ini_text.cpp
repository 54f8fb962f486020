// The INI text on any bytes: reading never fails, and a value written is read back while
// every other value stays as it was.
#include <string>
#include <string_view>

#include "fuzz/fuzz_lines.h"
#include "platform/kernel/ini_text.h"
#include "platform/kernel/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  // The first bytes choose a section, a key and a value; the rest is the file.
  static const char* const kNames[] = {"defaults", "Directory Location", "s", " a b ", "x]"};
  static const char* const kKeys[] = {"aol", "HELP", "k", " last_import ", "k=v"};
  static const char* const kValues[] = {"c:\\waol\\prices.txt", "", " padded ", "\"q\"", "a\nb"};
  if (size < 3) return 0;
  const char* section = kNames[data[0] % 5];
  const char* key = kKeys[data[1] % 5];
  const char* value = kValues[data[2] % 5];
  const std::string_view text(reinterpret_cast<const char*>(data + 3), size - 3);

  (void)win16::FindIniValue(text, section, key);
  if (!win16::CanStoreIniValue(section, key, value)) return 0;
  const std::string changed = win16::WithIniValue(text, section, key, value);
  const std::optional<std::string> back = win16::FindIniValue(changed, section, key);
  fuzz::Require(back.has_value());
  // What reading does to a value: blanks trimmed, one pair of enclosing quotes dropped.
  std::string_view expected = win16::TrimBlanks(value);
  if (expected.size() >= 2 && (expected.front() == '"' || expected.front() == '\'') &&
      expected.back() == expected.front())
    expected = expected.substr(1, expected.size() - 2);
  fuzz::Require(*back == expected);
  // Another key of another section reads as before.
  for (const char* other : kKeys) {
    if (std::string_view(other) == key) continue;
    fuzz::Require(win16::FindIniValue(changed, "other section", other) ==
                  win16::FindIniValue(text, "other section", other));
  }
  return 0;
}
