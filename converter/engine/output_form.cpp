// The output forms' table, their records' layouts and the symbols' spellings; see
// output_form.h.
#include "converter/engine/output_form.h"

#include <cstdint>

#include "converter/engine/price_format.h"
#include "converter/engine/symbol_map.h"

#include "platform/kernel/text.h"

namespace engine {
namespace {

const OutputFormInfo kForms[] = {
    {OutputForm::Csv, "csv", ".csv"},
    {OutputForm::GnuCash, "gnucash", ".gnucash.csv"},  // never the period's CSV beside it
    {OutputForm::Ledger, "ledger", ".ledger"},
    {OutputForm::Beancount, "beancount", ".beancount"},
};

constexpr size_t kLongestCommodity = 24;
// A long commodity keeps its first 10 characters, then an apostrophe and 13 digits of base
// 32 (0-9, A-V) that hold a 64-bit hash of the symbol: 24 characters.
constexpr size_t kKeptBeforeHash = 10;
constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr char kBase32Digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";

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

// FNV-1a in 64 bits: a fixed hash, so that a long symbol gets the same commodity in every
// run, and wide enough that two symbols of one book do not meet in it.
std::uint64_t Hash(std::string_view text) {
  std::uint64_t hash = 14695981039346656037u;
  for (const char c : text) hash = (hash ^ std::uint8_t(c)) * 1099511628211u;
  return hash;
}

// What the bytes 0x80 to 0x9F stand for in Windows-1252, the code page of the period's
// files (0 where it has none); the bytes from 0xA0 on stand for the same code points.
constexpr char16_t kWindows1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

void AppendAsUtf8(std::string& out, std::string_view text, void (*unmapped)(std::string&, unsigned char)) {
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
    if (!c && unmapped)
      unmapped(out, byte);
    else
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

namespace {

// Whether `style`'s form writes `ticker` as it stands, the user's names aside.
bool StandsAsItIs(const RecordStyle& style, std::string_view ticker) {
  switch (style.form) {
    case OutputForm::Csv:
      return true;
    case OutputForm::GnuCash:  // a field is always quoted: the quotes are the layout's
      for (const char c : ticker)
        if (c == '"' || std::uint8_t(c) >= 0x80 || (c >= 'a' && c <= 'z')) return false;
      return true;
    case OutputForm::Ledger:
      if (ticker.empty() || ticker == style.currency) return false;
      for (const char c : ticker)
        if (!IsAsciiCapital(c)) return false;
      return true;
    case OutputForm::Beancount:
      if (ticker.size() < 2 || ticker.size() > kLongestCommodity || !IsAsciiCapital(ticker[0])) return false;
      for (const char c : ticker)
        if (!IsAsciiCapital(c) && !IsAsciiDigit(c)) return false;
      return true;
  }
  return false;
}

// The user's name for a security (symbol_map.h), which the form takes: as it is, but for
// GnuCash a field of its own, and for Ledger in quotes unless it is capitals alone (with the
// currency's '_').
std::string_view MappedName(const RecordStyle& style, const std::string& name, std::string& spelled) {
  if (style.form == OutputForm::GnuCash) {
    AppendGnuCashField(spelled, name);
    return std::string_view(spelled).substr(1, spelled.size() - 2);
  }
  if (style.form != OutputForm::Ledger || StandsAsItIs(style, name)) return name;
  spelled.append("\"").append(name).append(name == style.currency ? "_" : "").append("\"");
  return spelled;
}

}  // namespace

bool WrittenAsItIs(const RecordStyle& style, std::string_view ticker) {
  if (style.symbols && style.form != OutputForm::Csv && style.symbols->Find(ticker)) return false;
  return StandsAsItIs(style, ticker);
}

std::string_view SymbolIn(const RecordStyle& style, std::string_view ticker, std::string& spelled) {
  if (style.form == OutputForm::Csv) return ticker;
  spelled.clear();
  if (const MappedSymbol* mapped = style.symbols ? style.symbols->Find(ticker) : nullptr)
    return MappedName(style, mapped->commodity, spelled);
  if (StandsAsItIs(style, ticker)) return ticker;
  switch (style.form) {
    case OutputForm::GnuCash: {
      AppendGnuCashField(spelled, win16::AsciiUppered(ticker));
      // The layout's head and middle hold the field's quotes.
      return std::string_view(spelled).substr(1, spelled.size() - 2);
    }
    case OutputForm::Ledger:
      AppendLedgerCommodity(spelled, ticker, style.currency);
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

void AppendLedgerCommodity(std::string& out, std::string_view ticker, std::string_view currency) {
  const std::string symbol = win16::AsciiUppered(ticker);
  bool plain = !symbol.empty() && symbol != currency;
  for (const char c : symbol) plain = plain && IsAsciiCapital(c);
  if (plain) {
    out += symbol;
    return;
  }
  out += '"';
  // What ends a quoted commodity or a line for one of the readers, and the escape's own
  // character, are ASCII: the runs between them are text, whole characters each.
  const auto special = [](char c) {
    return win16::IsControlCharacter(c) || c == '"' || c == ';' || c == '_';
  };
  for (size_t at = 0; at < symbol.size();) {
    if (special(symbol[at])) {
      AppendEscape(out, std::uint8_t(symbol[at++]));
      continue;
    }
    size_t end = at;
    while (end < symbol.size() && !special(symbol[end])) ++end;
    AppendAsUtf8(out, std::string_view(symbol).substr(at, end - at),
                 [](std::string& to, unsigned char byte) { AppendEscape(to, byte); });
    at = end;
  }
  if (symbol == currency) out += '_';  // no escape ends a name
  out += '"';
}

void AppendBeancountCommodity(std::string& out, std::string_view ticker) {
  const std::string symbol = win16::AsciiUppered(ticker);
  ticker = symbol;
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
    const std::uint64_t hash = Hash(ticker);
    for (int shift = 60; shift >= 0; shift -= 5) name += kBase32Digits[(hash >> shift) & 31];
  }
  out += name;
}

}  // namespace engine
