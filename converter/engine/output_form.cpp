// The output forms' table, their records' layouts and the symbols' spellings; see
// output_form.h.
#include "converter/engine/output_form.h"

#include <cstdint>

#include "converter/engine/price_format.h"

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

using win16::IsAsciiCapital;
using win16::IsAsciiDigit;

// The columns of the GnuCash form, as its importer's column types call them.
constexpr char kGnuCashHeader[] = "Namespace,Symbol,Price,Date,Currency\n";

void AppendInteger(std::string& out, int value) {
  char text[16];
  unsigned magnitude = unsigned(value);
  char* end = text;
  if (value < 0) *end++ = '-', magnitude = 0u - magnitude;
  end = detail::WriteUnsigned(magnitude, end);
  out.append(text, end);
}

// 1996-01-15: the year with at least four digits, the month and the day with two.
std::string IsoDate(CalendarDate date) {
  std::string iso;
  for (int at = 1000; at > 1 && date.year < at && date.year >= 0; at /= 10) iso += '0';
  AppendInteger(iso, date.year);
  for (const int part : {int(date.month), int(date.day)}) {
    iso += '-';
    iso += char('0' + part / 10 % 10);
    iso += char('0' + part % 10);
  }
  return iso;
}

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

// Built by appending: g++ 12 sees overlaps that are not there in chains of operator+.
RecordLayout LayoutOf(const RecordStyle& style, CalendarDate date) {
  RecordLayout layout;
  if (style.form == OutputForm::Csv) {
    std::int16_t year = date.year;
    FoldYear(year);
    layout.head.append("\"");
    layout.middle.append("\",");
    layout.tail.append(",\"");
    AppendInteger(layout.tail, date.month);
    layout.tail.append("/");
    AppendInteger(layout.tail, date.day);
    layout.tail.append("/");
    AppendInteger(layout.tail, year);
    layout.tail.append("\",\"   \"\r\n");
    return layout;
  }
  const std::string iso = IsoDate(date);
  switch (style.form) {
    case OutputForm::GnuCash:
      layout.header = kGnuCashHeader;
      AppendGnuCashField(layout.head, style.gnucashNamespace);
      layout.head.append(",\"");  // the symbol's field: its quotes are the layout's
      layout.middle.append("\",");
      layout.tail.append(",").append(iso).append(",").append(style.currency).append("\n");
      break;
    case OutputForm::Ledger:
      layout.head.append("P ").append(iso).append(" ");
      layout.middle.append(" ");
      layout.tail.append(" ").append(style.currency).append("\n");
      break;
    case OutputForm::Beancount:
      layout.head.append(iso).append(" price ");
      layout.middle.append(" ");
      layout.tail.append(" ").append(style.currency).append("\n");
      break;
    case OutputForm::Csv:
      break;
  }
  return layout;
}

bool WrittenAsItIs(OutputForm form, std::string_view ticker) {
  switch (form) {
    case OutputForm::Csv:
      return true;
    case OutputForm::GnuCash:  // a field is always quoted: the quotes are the layout's
      for (const char c : ticker)
        if (c == '"' || std::uint8_t(c) >= 0x80) return false;
      return true;
    case OutputForm::Ledger:
      if (ticker.empty()) return false;
      for (const char c : ticker)
        if (!win16::IsAsciiLetter(c)) return false;
      return true;
    case OutputForm::Beancount:
      if (ticker.size() < 2 || ticker.size() > kLongestCommodity || !IsAsciiCapital(ticker[0])) return false;
      for (const char c : ticker)
        if (!IsAsciiCapital(c) && !IsAsciiDigit(c)) return false;
      return true;
  }
  return false;
}

std::string_view SymbolIn(OutputForm form, std::string_view ticker, std::string& spelled) {
  if (WrittenAsItIs(form, ticker)) return ticker;
  spelled.clear();
  switch (form) {
    case OutputForm::GnuCash: {
      AppendGnuCashField(spelled, ticker);
      // The layout's head and middle hold the field's quotes.
      return std::string_view(spelled).substr(1, spelled.size() - 2);
    }
    case OutputForm::Ledger:
      AppendLedgerCommodity(spelled, ticker);
      break;
    case OutputForm::Beancount:
      AppendBeancountCommodity(spelled, ticker);
      break;
    case OutputForm::Csv:
      break;
  }
  return spelled;
}

void AppendGnuCashField(std::string& out, std::string_view text) {
  std::string utf8;
  AppendAsUtf8(utf8, text);
  out += '"';
  for (const char c : utf8) out.append(c == '"' ? 2 : 1, c);
  out += '"';
}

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
  if (win16::HasControlCharacter(text)) return false;
  for (const char c : text) characters += !win16::IsUtf8Continuation(c);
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
    const bool kept =
        i == 0 ? IsAsciiCapital(c) : IsAsciiCapital(c) || IsAsciiDigit(c) || (c == '.' && !last);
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
