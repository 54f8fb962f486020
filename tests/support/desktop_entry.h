// A menu entry's lines as the desktop reads them (Desktop Entry 1.5): a value with its string
// escapes undone, and an Exec value split into the program and its arguments. Shared by the
// tests and the fuzz target of the menu files, which hold what Program Manager writes to it.
#pragma once

#include <string>
#include <vector>

namespace desktop_entry {

// The value of `key` in an entry's text, with the string escapes (\s \n \t \r \\) left in;
// empty when there is no such line.
inline std::string RawValue(const std::string& text, const std::string& key) {
  const std::string prefix = key + "=";
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (text.compare(at, prefix.size(), prefix) == 0)
      return text.substr(at + prefix.size(), end - at - prefix.size());
    at = end + 1;
  }
  return "";
}

// A value with its string escapes undone.
inline std::string Unescaped(const std::string& value) {
  std::string s;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      const char c = value[++i];
      s += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    } else {
      s += value[i];
    }
  }
  return s;
}

// An Exec value (escaped, as in the file) as its arguments: first the string escapes, then
// the arguments, quoted ones with their backslash escapes, and %% as %.
inline std::vector<std::string> ParseExec(const std::string& value) {
  const std::string s = Unescaped(value);
  std::vector<std::string> args;
  std::string arg;
  bool inArg = false, quoted = false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '%' && i + 1 < s.size() && s[i + 1] == '%') {
      arg += '%', ++i, inArg = true;
    } else if (quoted) {
      if (c == '\\' && i + 1 < s.size())
        arg += s[++i];
      else if (c == '"')
        quoted = false;
      else
        arg += c;
    } else if (c == '"') {
      quoted = inArg = true;
    } else if (c == ' ') {
      if (inArg) args.push_back(arg), arg.clear(), inArg = false;
    } else {
      arg += c, inArg = true;
    }
  }
  if (inArg) args.push_back(arg);
  return args;
}

}  // namespace desktop_entry
