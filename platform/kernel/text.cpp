// UTF-8 and ASCII helpers of the layer; see text.h.
#include "platform/kernel/text.h"

#include <algorithm>
#include <cstring>

namespace win16 {

// Cuts, checks, escapes and encodes text held as UTF-8 bytes, with no state kept between calls.
// The validity check walks from lead byte to lead byte, taking each step's length from the
// sequence-length helper, while the bounded copy leaves the choice of cut to the header's prefix
// helper.
std::vector<std::string> SplitAtSpaces(std::string_view text) {
  std::vector<std::string> words;
  for (size_t at = 0;;) {
    while (at < text.size() && text[at] == ' ') ++at;
    if (at == text.size()) return words;
    // After the last word find gives npos, which min turns into the text's size, so the next round
    // returns.
    const size_t end = std::min(text.find(' ', at), text.size());
    words.emplace_back(text.substr(at, end - at));
    at = end;
  }
}

int Utf8SequenceLength(char c) {
  const unsigned char b = static_cast<unsigned char>(c);
  if (b < 0x80) return 1;
  // 0xC0 and 0xC1 could only start overlong forms of ASCII, so they fall through to 0.
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

bool IsValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const int n = Utf8SequenceLength(text[i]);
    // Checked before the loop below reads ahead: a sequence cut off by the text's end is invalid.
    if (n == 0 || i + size_t(n) > text.size()) return false;
    const unsigned char b0 = static_cast<unsigned char>(text[i]);
    for (int k = 1; k < n; ++k)
      if (!IsUtf8Continuation(text[i + size_t(k)])) return false;
    if (n >= 3) {
      const unsigned char b1 = static_cast<unsigned char>(text[i + 1]);
      if (b0 == 0xE0 && b1 < 0xA0) return false;  // overlong
      if (b0 == 0xED && b1 > 0x9F) return false;  // a surrogate
      if (b0 == 0xF0 && b1 < 0x90) return false;  // overlong
      if (b0 == 0xF4 && b1 > 0x8F) return false;  // beyond U+10FFFF
    }
    i += size_t(n);
  }
  return true;
}

std::string XmlEscaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out += c;
  }
  return out;
}

std::string Utf8Encode(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    // U+00E9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    if (c >= 0xD800 && c <= 0xDFFF) return {};
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else if (c <= 0x10FFFF) {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
  return out;
}

size_t CopyCut(std::string_view text, char* buffer, size_t size) {
  if (!buffer || size == 0) return 0;
  // One byte is kept for the NUL: "é" into a buffer of 2 has a limit of 1, which would split it,
  // so nothing is copied.
  const size_t n = Utf8PrefixLength(text, size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return n;
}

}  // namespace win16
