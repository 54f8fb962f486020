// The signatures of the services' price files; see file_kind.h.
#include "converter/engine/file_kind.h"

#include <algorithm>
#include <cstring>

#include "platform/kernel/text.h"

namespace engine {
namespace {

// How a signature line is matched: by its beginning, or by the first words of a column
// header (blanks and tabs between them, letter case ignored where the service was not
// consistent about it).
enum class Match { Start, StartAnyCase, Words, WordsAnyCase };

struct Signature {
  FileKind kind;
  Match match;
  const char* text;  // for Words, the words separated by single blanks
};

constexpr Signature kSignatures[] = {
    {FileKind::AmericaOnline, Match::Start, "America Online Quotes"},
    {FileKind::AmericaOnline, Match::Start, "Portfolio:"},
    {FileKind::AmericaOnline, Match::WordsAnyCase, "symbol name last"},
    {FileKind::CompuServe, Match::WordsAnyCase, "ticker volume high low last"},
    {FileKind::DowJones, Match::Start, "Dow Jones News/Retrieval"},
    {FileKind::DowJones, Match::Words, "Issue Last Change"},
    // Files that are not price files at all but are easily given for one: a page saved as
    // HTML instead of as text, a Markdown or other text document, a script.
    {FileKind::Document, Match::StartAnyCase, "<!DOCTYPE"},
    {FileKind::Document, Match::StartAnyCase, "<html"},
    {FileKind::Document, Match::Start, "# "},
    {FileKind::Document, Match::Start, "#!"},
};

// Lines of a file's beginning that may hold a signature: the services put them first.
constexpr int kSignatureLines = 8;

using win16::IsBlank;

bool StartsWithWords(std::string_view line, std::string_view words, bool anyCase) {
  size_t at = 0;
  while (!words.empty()) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    const size_t wordEnd = std::min(words.find(' '), words.size());
    const std::string_view word = words.substr(0, wordEnd);
    const std::string_view got = line.substr(at, word.size());
    if (got.size() != word.size() || !(anyCase ? win16::EqualsIgnoringAsciiCase(got, word) : got == word))
      return false;
    at += word.size();
    if (at < line.size() && !IsBlank(line[at])) return false;  // a longer word
    words.remove_prefix(std::min(wordEnd + 1, words.size()));
  }
  return true;
}

bool Matches(const Signature& s, std::string_view line) {
  switch (s.match) {
    case Match::Start:
      return line.substr(0, std::strlen(s.text)) == s.text;
    case Match::StartAnyCase:
      return win16::EqualsIgnoringAsciiCase(line.substr(0, std::strlen(s.text)), s.text);
    case Match::Words:
      return StartsWithWords(line, s.text, false);
    case Match::WordsAnyCase:
      return StartsWithWords(line, s.text, true);
  }
  return false;
}

unsigned Bit(FileKind kind) { return 1u << unsigned(kind); }

}  // namespace

unsigned RecogniseFileKinds(std::string_view head) {
  head = head.substr(0, kSignatureWindow);
  if (head.size() >= 2 &&
      ((head[0] == '\xFF' && head[1] == '\xFE') || (head[0] == '\xFE' && head[1] == '\xFF')))
    return Bit(FileKind::Utf16Text);
  // UTF-16 without its mark holds a NUL in every other byte of plain letters; a stray NUL in
  // a service's text is left to the readers.
  size_t nuls = 0;
  for (const char c : head) nuls += c == '\0';
  if (nuls > 0 && 2 * nuls + 2 >= head.size()) return Bit(FileKind::Utf16Text);
  unsigned kinds = 0;
  int lines = 0;
  for (size_t at = 0; at < head.size() && lines < kSignatureLines; ++lines) {
    const size_t end = std::min(head.find('\n', at), head.size());
    std::string_view line = head.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    for (const Signature& s : kSignatures)
      if (Matches(s, line)) kinds |= Bit(s.kind);
    at = end + 1;
  }
  return kinds;
}

FileKind ForeignKind(unsigned kinds, FileKind own) {
  if (own != FileKind::Unknown && (kinds & Bit(own))) return FileKind::Unknown;
  for (const FileKind kind : {FileKind::Utf16Text, FileKind::Document, FileKind::AmericaOnline,
                              FileKind::CompuServe, FileKind::DowJones})
    if (kind != own && (kinds & Bit(kind))) return kind;
  return FileKind::Unknown;
}

const char* DescribeFileKind(FileKind kind) {
  switch (kind) {
    case FileKind::AmericaOnline:
      return "an America Online price file";
    case FileKind::CompuServe:
      return "a CompuServe price file";
    case FileKind::DowJones:
      return "a Dow Jones price file";
    case FileKind::Utf16Text:
      return "UTF-16 text, which the price files never were; save it as plain text";
    case FileKind::Document:
      return "a document or a web page, not a price file";
    case FileKind::Unknown:
      break;
  }
  return "a file of some other kind";
}

}  // namespace engine
