// INI text: finding and changing one value while keeping every other line as it stands.
#include "platform/kernel/ini_text.h"

#include "platform/kernel/text.h"

namespace win16 {
namespace {

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) { return EqualsIgnoringAsciiCase(a, b); }

// One line of the file, and what it is.
struct Line {
  enum Kind { Other, Section, Key } kind = Other;
  std::string_view text;   // without its line end
  std::string_view name;   // the section's or the key's name, trimmed
  std::string_view value;  // the key's value, trimmed
  size_t begin = 0;        // offset of the line in the file
  size_t end = 0;          // offset after its line end
};

Line Classify(std::string_view text, size_t begin, size_t end) {
  Line line;
  line.begin = begin;
  line.end = end;
  std::string_view s = text.substr(begin, end - begin);
  if (!s.empty() && s.back() == '\n') s.remove_suffix(1);
  if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
  line.text = s;
  const std::string_view t = Trimmed(s);
  if (t.empty() || t.front() == ';') return line;
  if (t.front() == '[') {
    const size_t close = t.find(']');
    if (close == std::string_view::npos) return line;
    line.kind = Line::Section;
    line.name = Trimmed(t.substr(1, close - 1));
    return line;
  }
  const size_t equals = t.find('=');
  if (equals == std::string_view::npos) return line;
  line.kind = Line::Key;
  line.name = Trimmed(t.substr(0, equals));
  line.value = Trimmed(t.substr(equals + 1));
  return line;
}

// The line that begins at `begin`; its `end` is where the next one begins.
Line LineAt(std::string_view text, size_t begin) {
  size_t end = text.find('\n', begin);
  end = end == std::string_view::npos ? text.size() : end + 1;
  return Classify(text, begin, end);
}

// Where a key of a section stands: its line, or the section's last key line (or header)
// after which the key would go; found flags say which exist. The lines are looked at one by
// one, so the memory used does not grow with the file.
struct Place {
  bool haveKey = false, haveSection = false;
  Line keyLine;
  Line sectionEnd;  // the line after which a new key goes
};

Place Locate(std::string_view text, std::string_view section, std::string_view key) {
  Place place;
  bool inSection = false, firstSection = false;
  for (size_t begin = 0; begin < text.size();) {
    const Line line = LineAt(text, begin);
    begin = line.end;
    if (line.kind == Line::Section) {
      inSection = SameName(line.name, section);
      firstSection = inSection && !place.haveSection;
      if (firstSection) place.sectionEnd = line, place.haveSection = true;
    } else if (line.kind == Line::Key && inSection) {
      if (firstSection) place.sectionEnd = line;
      if (!place.haveKey && SameName(line.name, key)) place.keyLine = line, place.haveKey = true;
    }
  }
  return place;
}

}  // namespace

std::optional<std::string> FindIniValue(std::string_view text, std::string_view section,
                                        std::string_view key) {
  const Place place = Locate(text, Trimmed(section), Trimmed(key));
  if (!place.haveKey) return std::nullopt;
  std::string_view value = place.keyLine.value;
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::string(value);
}

bool CanStoreIniValue(std::string_view section, std::string_view key, std::string_view value) {
  const auto breaksLines = [](std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
  };
  if (breaksLines(section) || breaksLines(key) || breaksLines(value)) return false;
  if (section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos) return false;
  const std::string_view name = Trimmed(key);
  return !Trimmed(section).empty() && !name.empty() && name.front() != ';' && name.front() != '[';
}

std::string WithIniValue(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view value) {
  section = Trimmed(section);
  key = Trimmed(key);
  const size_t firstEnd = text.empty() ? 0 : LineAt(text, 0).end;
  const bool crlf = firstEnd > 1 && text[firstEnd - 1] == '\n' && text[firstEnd - 2] == '\r';
  const std::string_view newline = crlf ? "\r\n" : "\n";
  std::string keyLine;
  keyLine.append(key).append("=").append(value).append(newline);

  const Place place = Locate(text, section, key);
  std::string out;
  out.reserve(text.size() + keyLine.size() + section.size() + 4);
  if (place.haveKey) {  // rewrite the key where it stands
    const Line& line = place.keyLine;
    out.append(text.substr(0, line.begin)).append(keyLine).append(text.substr(line.end));
    return out;
  }
  if (place.haveSection) {  // a new key after the section's last
    const Line& last = place.sectionEnd;
    out.append(text.substr(0, last.end));
    if (last.end == text.size() && !text.empty() && text.back() != '\n') out.append(newline);
    out.append(keyLine).append(text.substr(last.end));
    return out;
  }
  out.append(text);  // a new section at the end
  if (!text.empty() && text.back() != '\n') out.append(newline);
  out.append("[").append(section).append("]").append(newline).append(keyLine);
  return out;
}

std::vector<std::string> IniKeyNames(std::string_view text, std::string_view section) {
  section = Trimmed(section);
  std::vector<std::string> names;
  bool inSection = false, seen = false;
  for (size_t begin = 0; begin < text.size();) {
    const Line line = LineAt(text, begin);
    begin = line.end;
    if (line.kind == Line::Section) {
      if (inSection) break;  // the first section of that name alone
      inSection = SameName(line.name, section);
      seen = seen || inSection;
    } else if (line.kind == Line::Key && inSection) {
      bool known = false;
      for (const std::string& name : names) known = known || SameName(name, line.name);
      if (!known) names.emplace_back(line.name);
    }
  }
  return names;
}

namespace {

// The text without the lines that `drop` picks: each line is looked at with whether it lies
// in a section named `section`.
template <class Drop>
std::string WithoutLines(std::string_view text, std::string_view section, Drop drop) {
  section = Trimmed(section);
  std::string out;
  bool inSection = false;
  for (size_t begin = 0; begin < text.size();) {
    const Line line = LineAt(text, begin);
    begin = line.end;
    if (line.kind == Line::Section) inSection = SameName(line.name, section);
    if (!drop(line, inSection)) out.append(text.substr(line.begin, line.end - line.begin));
  }
  return out;
}

}  // namespace

std::string WithoutIniKey(std::string_view text, std::string_view section, std::string_view key) {
  key = Trimmed(key);
  return WithoutLines(text, section, [key](const Line& line, bool inSection) {
    return inSection && line.kind == Line::Key && SameName(line.name, key);
  });
}

std::string WithoutIniSection(std::string_view text, std::string_view section) {
  return WithoutLines(text, section, [](const Line&, bool inSection) { return inSection; });
}

}  // namespace win16
