// The output forms' table and the symbols' spellings; see output_form.h.
#include "converter/engine/output_form.h"

#include <cstdint>

#include "platform/kernel/text.h"

namespace engine {
namespace {

const OutputFormInfo kForms[] = {
    {OutputForm::Csv, "csv", ".csv"},
    {OutputForm::GnuCash, "gnucash", ".csv"},
    {OutputForm::Ledger, "ledger", ".ledger"},
    {OutputForm::Beancount, "beancount", ".beancount"},
};

constexpr size_t kLongestCommodity = 24;
constexpr size_t kKeptBeforeHash = 15;
constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void AppendEscape(std::string& out, unsigned char c) {
  out += '_';
  out += kHexDigits[c >> 4];
  out += kHexDigits[c & 15];
}

// FNV-1a: a small, fixed hash, so that a long symbol gets the same commodity in every run.
std::uint32_t Hash(std::string_view text) {
  std::uint32_t hash = 2166136261u;
  for (const char c : text) hash = (hash ^ std::uint8_t(c)) * 16777619u;
  return hash;
}

// What the bytes 0x80 to 0x9F stand for in Windows-1252, the code page of the period's
// files (0 where it has none); the bytes from 0xA0 on stand for the same code points.
constexpr char16_t kWindows1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

void AppendAsUtf8(std::string& out, std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const int length = win16::Utf8SequenceLength(text[i]);
    if (length > 0 && i + size_t(length) <= text.size() &&
        win16::IsValidUtf8(text.substr(i, size_t(length)))) {
      out.append(text, i, size_t(length));
      i += size_t(length);
      continue;
    }
    const unsigned char byte = std::uint8_t(text[i++]);
    const char32_t c = byte >= 0xA0 ? byte : byte >= 0x80 ? kWindows1252[byte - 0x80] : byte;
    out += win16::Utf8Encode(c ? c : char32_t(0xFFFD));
  }
}

const OutputFormInfo* FindOutputForm(std::string_view name) {
  for (const OutputFormInfo& info : kForms)
    if (name == info.name) return &info;
  return nullptr;
}

const OutputFormInfo& InfoOf(OutputForm form) { return kForms[size_t(form)]; }

bool ReadCurrencyCode(std::string_view text, std::string& code) {
  if (text.size() != 3) return false;
  code.clear();
  for (const char c : text) {
    if (!win16::IsAsciiLetter(c)) return false;
    code += win16::AsciiUpper(c);
  }
  return true;
}

bool IsNamespaceName(std::string_view text) {
  if (text.empty() || !win16::IsValidUtf8(text)) return false;
  size_t characters = 0;
  for (const char c : text) {
    if (std::uint8_t(c) < 0x20 || c == 0x7F) return false;
    characters += !win16::IsUtf8Continuation(c);
  }
  return characters <= 40;
}

void AppendLedgerCommodity(std::string& out, std::string_view ticker) {
  bool plain = !ticker.empty();
  for (const char c : ticker) plain = plain && win16::IsAsciiLetter(c);
  if (plain) {
    out += ticker;
    return;
  }
  out += '"';
  std::string text;
  AppendAsUtf8(text, ticker);
  for (const char c : text) out += c == '"' ? '\'' : c;
  out += '"';
}

void AppendBeancountCommodity(std::string& out, std::string_view ticker) {
  std::string name = ticker.empty() ? "0" : "";  // no reader makes an empty symbol
  for (size_t i = 0; i < ticker.size(); ++i) {
    const char c = ticker[i];
    const bool last = i + 1 == ticker.size();
    const bool kept = i == 0 ? IsCapital(c) : IsCapital(c) || IsDigit(c) || (c == '.' && !last);
    if (kept)
      name += c;
    else if (i > 0 && c == ' ' && !last)
      name += '-';
    else
      AppendEscape(name, std::uint8_t(c));
  }
  if (ticker.size() < 2 || name[0] == '_') name.insert(0, "X'");
  if (name.size() > kLongestCommodity) {
    name.resize(kKeptBeforeHash);
    // Whatever the cut ends in (half an escape, a dot, a dash), the apostrophe and the
    // hash's digits after it end the name well.
    name += '\'';
    const std::uint32_t hash = Hash(ticker);
    for (int shift = 28; shift >= 0; shift -= 4) name += kHexDigits[(hash >> shift) & 15];
  }
  out += name;
}

}  // namespace engine
