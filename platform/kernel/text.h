// Text as the layer carries it: UTF-8 bytes (the layer's ANSI code page), letter case that
// means ASCII letters only, and cuts that never split a character.
//
// Every text a program sees (typed, pasted, a file name, a settings value, a menu entry) is
// UTF-8. A fixed-size buffer still takes whole characters only, so a cut text is always
// valid where the whole was. Case-blind comparison of names is ASCII-only and independent of
// the locale, as DOS names are: "É" and "é" are two names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace win16 {

constexpr bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsAsciiCapital(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
// A blank as the command lines and the period's files separate words: a space or a tab.
constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// A control character: the C0 controls and DEL, which no name or one-line text may hold.
constexpr bool IsControlCharacter(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }
constexpr bool HasControlCharacter(std::string_view text) {
  for (const char c : text)
    if (IsControlCharacter(c)) return true;
  return false;
}

// `text` without the blanks (IsBlank) at its start and its end.
constexpr std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The words of `text` between its spaces, in order, as a command line is cut into its
// arguments: a run of spaces is one cut, and a tab is part of a word; none for a text of
// spaces.
std::vector<std::string> SplitAtSpaces(std::string_view text);
constexpr char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
constexpr char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// A text with its ASCII letters lower- or upper-cased; every other byte as it was.
inline std::string AsciiLowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiLower(c);
  return out;
}
inline std::string AsciiUppered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}
// The same in place, for a NUL-terminated buffer.
inline void AsciiLowerInPlace(char* text) {
  for (; text && *text; ++text) *text = AsciiLower(*text);
}
inline void AsciiUpperInPlace(char* text) {
  for (; text && *text; ++text) *text = AsciiUpper(*text);
}

// Whether two texts are equal but for the case of ASCII letters, as DOS names, atoms,
// settings names and class names are compared.
constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

// Whether byte `c` continues a UTF-8 sequence (10xxxxxx) rather than starting a character.
constexpr bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The length of the longest prefix of `text` of at most `limit` bytes that ends between two
// characters.
inline size_t Utf8PrefixLength(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text.size();
  size_t n = limit;
  while (n > 0 && IsUtf8Continuation(text[n])) --n;
  return n;
}

// The byte offset of the character boundary at or before `at`.
inline size_t Utf8Boundary(std::string_view text, size_t at) {
  if (at >= text.size()) return text.size();
  while (at > 0 && IsUtf8Continuation(text[at])) --at;
  return at;
}

// The offset of the next character after the one at `at`, and of the one before it.
inline size_t Utf8Next(std::string_view text, size_t at) {
  if (at >= text.size()) return text.size();
  ++at;
  while (at < text.size() && IsUtf8Continuation(text[at])) ++at;
  return at;
}
inline size_t Utf8Previous(std::string_view text, size_t at) {
  if (at == 0) return 0;
  --at;
  while (at > 0 && IsUtf8Continuation(text[at])) --at;
  return at;
}

// Whether `text` is well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

// The UTF-8 bytes of code point `c` (nothing for one that is no character).
std::string Utf8Encode(char32_t c);

// `text` as the text of an XML element: '&', '<' and '>' written as their entities.
std::string XmlEscaped(std::string_view text);

// How many bytes the sequence that lead byte `c` starts takes (1 to 4), or 0 for a byte that
// cannot start one.
int Utf8SequenceLength(char c);

// Copies `text` into `buffer` of `size` bytes, NUL-terminated, cut to whole characters;
// gives the number of bytes copied (the platform's cut of a text into a fixed buffer).
size_t CopyCut(std::string_view text, char* buffer, size_t size);

}  // namespace win16
