// The prices a journal holds; see journal.h.
#include "converter/engine/journal.h"

#include "converter/engine/block_pipeline.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/kernel/text.h"

namespace engine {
namespace {

using win16::IsAsciiDigit;
using win16::IsBlank;

// Reads a number of 1 to `most` digits at `at`; false when there is none.
bool ReadNumber(std::string_view text, size_t& at, size_t most, int& value) {
  const size_t start = at;
  value = 0;
  while (at < text.size() && at - start < most && IsAsciiDigit(text[at]))
    value = value * 10 + (text[at++] - '0');
  return at > start && (at == text.size() || !IsAsciiDigit(text[at]));
}

// A date "1996-01-15" or "1996/1/15" at `at`, followed by a blank or the end.
bool ReadDate(std::string_view text, size_t& at, CalendarDate& date) {
  int year, month, day;
  if (!ReadNumber(text, at, 4, year) || at >= text.size()) return false;
  const char separator = text[at];
  if (separator != '-' && separator != '/') return false;
  ++at;
  if (!ReadNumber(text, at, 2, month) || at >= text.size() || text[at] != separator) return false;
  ++at;
  if (!ReadNumber(text, at, 2, day)) return false;
  if (at < text.size() && !IsBlank(text[at])) return false;
  date = {std::int16_t(month), std::int16_t(day), std::int16_t(year)};
  return true;
}

void SkipBlanks(std::string_view text, size_t& at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
}

// A Beancount commodity at `at`: up to a blank or the end.
std::string_view ReadBeancountCommodity(std::string_view text, size_t& at) {
  const size_t start = at;
  while (at < text.size() && !IsBlank(text[at]) && text[at] != '\r') ++at;
  return text.substr(start, at - start);
}

// A Ledger commodity at `at`: quoted (up to the closing quote) or bare (up to a blank, a
// digit, a sign or the end, as the readers end a bare one).
std::string_view ReadLedgerCommodity(std::string_view text, size_t& at) {
  if (at < text.size() && text[at] == '"') {
    const size_t close = text.find('"', at + 1);
    if (close == std::string_view::npos) return {};
    const std::string_view name = text.substr(at + 1, close - at - 1);
    at = close + 1;
    return name;
  }
  const size_t start = at;
  while (at < text.size() && !IsBlank(text[at]) && !IsAsciiDigit(text[at]) && text[at] != '-' &&
         text[at] != '+' && text[at] != '.' && text[at] != ';' && text[at] != '\r')
    ++at;
  return text.substr(start, at - start);
}

}  // namespace

std::string_view PricedOnDate(std::string_view line, OutputForm form, CalendarDate date) {
  size_t at = 0;
  CalendarDate stated{};
  if (form == OutputForm::Ledger) {
    if (line.empty() || line[0] != 'P' || line.size() < 2 || !IsBlank(line[1])) return {};
    at = 1;
    SkipBlanks(line, at);
    if (!ReadDate(line, at, stated) || !(stated == date)) return {};
    SkipBlanks(line, at);
    // A time of day: "10:00" or "10:00:00".
    if (at + 2 < line.size() && IsAsciiDigit(line[at]) &&
        line.find(':', at) < line.find_first_of(" \t", at)) {
      while (at < line.size() && !IsBlank(line[at])) ++at;
      SkipBlanks(line, at);
    }
    return ReadLedgerCommodity(line, at);
  }
  if (form == OutputForm::Beancount) {
    if (!ReadDate(line, at, stated) || !(stated == date)) return {};
    SkipBlanks(line, at);
    if (line.substr(at, 5) != "price" || at + 5 >= line.size() || !IsBlank(line[at + 5])) return {};
    at += 5;
    SkipBlanks(line, at);
    return ReadBeancountCommodity(line, at);
  }
  return {};
}

namespace {

// The names priced on `date` in the lines of `text`, into `names`: a name is looked up
// before it is made, and the last one found is compared first, since price lines of one
// commodity often stand together.
// The lines the converter itself writes begin with `head` ("P 1996-01-15 "): for them the
// commodity follows at once, unless a time or more blanks do.
void CollectNames(std::string_view text, OutputForm form, CalendarDate date, std::string_view head,
                  NameSet& names) {
  std::string_view last;
  while (!text.empty()) {
    const char* const newline = static_cast<const char*>(std::memchr(text.data(), '\n', text.size()));
    const size_t end = newline ? size_t(newline - text.data()) : text.size();
    const std::string_view line = text.substr(0, end);
    std::string_view name;
    if (line.size() > head.size() && std::memcmp(line.data(), head.data(), head.size()) == 0 &&
        !IsBlank(line[head.size()]) && !IsAsciiDigit(line[head.size()])) {
      size_t at = head.size();
      name = form == OutputForm::Ledger ? ReadLedgerCommodity(line, at) : ReadBeancountCommodity(line, at);
    } else {
      name = PricedOnDate(line, form, date);
    }
    if (!name.empty() && name != last) {
      names.Insert(name);
      last = name;
    }
    text.remove_prefix(std::min(end + 1, text.size()));
  }
}

}  // namespace

HeldPrices::HeldPrices(std::string_view text, OutputForm form, CalendarDate date) : form_(form) {
  RecordStyle style;
  style.form = form;
  const std::string head = LayoutOf(style, date).head;
  // A large journal is read by several threads, each from a line's start: as many as the
  // process may use, since no record can be decided before the journal is read.
  constexpr size_t kPerThread = size_t(4) << 20;
  const unsigned threads =
      unsigned(std::clamp<size_t>(text.size() / kPerThread, 1, std::max(UsableCpus(), 1u)));
  if (threads == 1) {
    CollectNames(text, form, date, head, names_);
    return;
  }
  std::vector<std::string_view> parts;
  for (size_t at = 0; at < text.size();) {
    size_t end = std::min(at + text.size() / threads + 1, text.size());
    const size_t newline = text.find('\n', end);
    end = newline == std::string_view::npos ? text.size() : newline + 1;
    parts.push_back(text.substr(at, end - at));
    at = end;
  }
  std::vector<NameSet> found(parts.size());
  std::vector<std::thread> pool;
  for (size_t i = 1; i < parts.size(); ++i) {
    try {
      pool.emplace_back([&, i] { CollectNames(parts[i], form, date, head, found[i]); });
    } catch (const std::system_error&) {
      CollectNames(parts[i], form, date, head, found[i]);  // no thread to be had: here
    }
  }
  CollectNames(parts[0], form, date, head, found[0]);
  for (std::thread& t : pool) t.join();
  for (const NameSet& set : found) names_.Merge(set);
}

void NameSet::Insert(std::string_view name) {
  if (Contains(name)) return;
  names_.emplace_back(name);
  Put(names_.back());
  if (2 * names_.size() <= slots_.size()) return;
  // Half full: twice the slots, every name in again.
  slots_.assign(2 * slots_.size(), Slot{});
  for (const std::string& held : names_) Put(held);
}

void NameSet::Put(const std::string& name) {
  const Key key(name);
  size_t slot = key.Hash() & mask();
  while (slots_[slot].name) slot = (slot + 1) & mask();
  slots_[slot] = {key, &name};
}

std::string_view HeldPrices::NameOf(std::string_view symbol) const {
  if (form_ == OutputForm::Ledger && symbol.size() >= 2 && symbol.front() == '"' && symbol.back() == '"')
    symbol = symbol.substr(1, symbol.size() - 2);
  return symbol;
}

bool HeldPrices::Holds(std::string_view symbol) const { return names_.Contains(NameOf(symbol)); }

void HeldPrices::Count(std::uint64_t heldBack, std::uint64_t added,
                       std::unordered_set<std::string>& written) const {
  heldBack_.fetch_add(heldBack, std::memory_order_relaxed);
  added_.fetch_add(added, std::memory_order_relaxed);
  if (written.empty()) return;
  const std::lock_guard<std::mutex> lock(writtenLock_);
  written_.merge(written);
  written.clear();
}

void HeldPrices::HoldWritten() {
  for (const std::string& name : written_) names_.Insert(NameOf(name));
  written_.clear();
}

}  // namespace engine
