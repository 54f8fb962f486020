// The menu files Program Manager writes, for any group, item and folder names: every file is
// UTF-8, the merge file is well-formed XML naming the group, each entry's Name reads back
// as the item, its Exec line parsed by the Desktop Entry rules gives back exactly the path
// (through the shell where launchers would refuse it), and the item's file name is made
// only of safe characters and tells the two names apart.
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_lines.h"
#include "platform/kernel/text.h"
#include "platform/shell/menu_entries.h"
#include "tests/support/desktop_entry.h"

namespace {

// Well-formed XML of the merge file's kind: a DOCTYPE, then comments and elements without
// attributes whose text uses only the predefined entities; the text of the first element named `name`
// under the root's child is given in `firstName`.
bool WellFormed(const std::string& xml, std::string& firstName) {
  if (!win16::IsValidUtf8(xml)) return false;
  size_t at = 0;
  if (xml.compare(0, 9, "<!DOCTYPE") == 0) at = xml.find('>') + 1;
  std::vector<std::string> open;
  std::string text;
  int names = 0;
  while (at < xml.size()) {
    const char c = xml[at];
    if (xml.compare(at, 4, "<!--") == 0) {  // a comment, which holds no "--" of its own
      const size_t end = xml.find("-->", at + 4);
      if (end == std::string::npos || xml.substr(at + 4, end - at - 4).find("--") != std::string::npos)
        return false;
      at = end + 3;
    } else if (c == '<') {
      const size_t end = xml.find('>', at);
      if (end == std::string::npos) return false;
      const bool closing = xml[at + 1] == '/';
      const std::string tag = xml.substr(at + (closing ? 2 : 1), end - at - (closing ? 2 : 1));
      if (tag.empty() ||
          tag.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos)
        return false;
      if (closing) {
        if (open.empty() || open.back() != tag) return false;
        if (tag == "Name" && ++names == 2) firstName = text;
        open.pop_back();
      } else {
        open.push_back(tag);
      }
      text.clear();
      at = end + 1;
    } else if (c == '&') {
      const size_t end = xml.find(';', at);
      if (end == std::string::npos) return false;
      const std::string entity = xml.substr(at, end - at + 1);
      if (entity == "&amp;")
        text += '&';
      else if (entity == "&lt;")
        text += '<';
      else if (entity == "&gt;")
        text += '>';
      else
        return false;
      at = end + 1;
    } else {
      if (static_cast<unsigned char>(c) < 0x20 && c != '\n') return false;
      if (c == '>') return false;
      text += c;
      ++at;
    }
  }
  return open.empty();
}

// Undoes the safe form of a name: "_" and two hex digits a byte, "-" a blank.
std::string FromSafeName(const std::string& safe) {
  std::string out;
  for (size_t i = 0; i < safe.size(); ++i) {
    if (safe[i] == '-') {
      out += ' ';
    } else if (safe[i] == '_' && i + 2 < safe.size()) {
      out += char(std::stoi(safe.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += safe[i];
    }
  }
  return out;
}

std::string Lowered(std::string text) {
  for (char& c : text) c = win16::AsciiLower(c);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  // Three names, separated by NUL bytes: the group, the item and the folder.
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t first = input.find('\0');
  const size_t second = first == std::string::npos ? first : input.find('\0', first + 1);
  if (second == std::string::npos) return 0;
  const std::string group = input.substr(0, first), item = input.substr(first + 1, second - first - 1);
  const std::string folder = input.substr(second + 1);
  if (group.empty() || item.empty() || !win16::menu::IsMenuText(group) || !win16::menu::IsMenuText(item))
    return 0;
  if (!win16::IsValidUtf8(folder) || folder.find('\0') != std::string::npos) return 0;
  const std::string program = "/" + folder + "/prcmil.exe";

  const std::string file = win16::menu::ItemFileName(group, item);
  fuzz::Require(file.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789._-") == std::string::npos);
  const size_t separator = file.find("--");
  fuzz::Require(file.compare(0, 10, "pricemill-") == 0 && separator != std::string::npos);
  fuzz::Require(file.find("--", separator + 1) == std::string::npos);
  fuzz::Require(FromSafeName(file.substr(10, separator - 10)) == Lowered(group));
  fuzz::Require(FromSafeName(file.substr(separator + 2, file.size() - separator - 2 - 8)) == Lowered(item));

  fuzz::Require(win16::IsValidUtf8(win16::menu::DirectoryText(group)));
  std::string name;
  fuzz::Require(WellFormed(win16::menu::MergeText(group, {file}), name));
  fuzz::Require(name == group);

  for (const bool runnable : {true, false}) {
    const std::string entry = win16::menu::ItemText(group, item, program, {}, runnable);
    fuzz::Require(win16::IsValidUtf8(entry));
    fuzz::Require(desktop_entry::Unescaped(desktop_entry::RawValue(entry, "Name")) == item);
    const std::vector<std::string> argv = desktop_entry::ParseExec(desktop_entry::RawValue(entry, "Exec"));
    std::vector<std::string> expected{program};
    if (!runnable)
      expected = {"xdg-open", program};
    else if (program.find_first_of("%=") != std::string::npos)
      expected = {"sh", "-c", "exec \"$0\" \"$@\"", program};
    fuzz::Require(argv == expected);
  }
  return 0;
}
