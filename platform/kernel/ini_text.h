// The text of an INI file, read and changed the way the private-profile service does.
//
// A section starts at a line "[name]"; a key is a line "name=value" inside a section. Names
// are compared without regard to letter case, and blanks around names and values do not
// count. Comments (";" lines), blank lines and lines the syntax does not know are kept as
// they stand, and so is everything else when one value changes. These are pure functions on
// text; profile.h does the files.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win16 {

// The value of `key` in `section`, blanks trimmed and one pair of enclosing quotes (double
// or single) dropped; nothing when the section or key is absent. Of two equal keys the
// first counts, in the first section of that name that has it.
std::optional<std::string> FindIniValue(std::string_view text, std::string_view section,
                                        std::string_view key);

// True when `section`, `key` and `value` can be stored without changing the file's syntax:
// no line breaks or NULs anywhere, no "]" in the section name, no "=" in the key, and names
// that are not empty once blanks are trimmed.
bool CanStoreIniValue(std::string_view section, std::string_view key, std::string_view value);

// The text with `key` in `section` set to `value` (which CanStoreIniValue accepts): the
// first such key is rewritten in place; a new key goes after the last key of the first
// section of that name; a new section goes at the end. Line ends follow the text's own
// (CR LF when its first line has one, else LF).
std::string WithIniValue(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view value);

// The names of the keys in the first section named `section`, in their order (of equal names
// the first); none when there is no such section.
std::vector<std::string> IniKeyNames(std::string_view text, std::string_view section);

// The text without `key` in any section named `section` (every line of that key), and the
// text without any section named `section` (its header and every line up to the next
// section). Everything else stands as it was.
std::string WithoutIniKey(std::string_view text, std::string_view section, std::string_view key);
std::string WithoutIniSection(std::string_view text, std::string_view section);

}  // namespace win16
