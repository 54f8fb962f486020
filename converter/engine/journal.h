// The prices that a Ledger journal or a Beancount file already holds, so that a conversion
// into it (--into) adds only the others: a price is held when a price line of the file
// itself (not of the files it includes) names the same commodity on the same date.
//
//   Ledger, hledger   P 1996-01-15 IBM 150.625 USD      P 1996/01/15 10:00:00 "BRK A" 32100 USD
//   Beancount         1996-01-15 price IBM 150.625 USD
//
// The date may be written with '-' or '/', with or without leading zeros and a time; the
// commodity quoted or bare. The set is read once and then only looked in, by every thread
// of a conversion at once; what the writers held back and added is counted for the end.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "converter/engine/calendar.h"
#include "converter/engine/output_form.h"

namespace engine {

class HeldPrices {
 public:
  // The commodities that `text`'s price lines of `form` (Ledger or Beancount) price on
  // `date`.
  HeldPrices(std::string_view text, OutputForm form, CalendarDate date);

  // Whether the file holds a price of `symbol` (as the form writes it: Ledger's quotes, if
  // any, included) on the date.
  bool Holds(std::string_view symbol) const;
  size_t size() const { return names_.size(); }

  // What the conversion's writers did: records held back and records written, and the
  // names they wrote, which the file holds once the conversion of this source is done.
  void Count(std::uint64_t heldBack, std::uint64_t added, std::unordered_set<std::string>& written) const;
  // The names written by the conversion of a source so far become held, for the next source
  // of the same run: a price is added once. Called between sources, no writer running.
  void HoldWritten();
  // Whether the writers note the names they write: only when another source follows.
  bool noting() const { return noting_; }
  void SetNoting(bool noting) { noting_ = noting; }
  std::uint64_t heldBack() const { return heldBack_.load(); }
  std::uint64_t added() const { return added_.load(); }

 private:
  // A symbol's hash from its length and its first and last eight bytes: symbols are short,
  // and this is asked once a record.
  static size_t QuickHash(std::string_view s) {
    std::uint64_t front = 0, back = 0;
    std::memcpy(&front, s.data(), std::min<size_t>(s.size(), 8));
    if (s.size() > 8) std::memcpy(&back, s.data() + s.size() - 8, 8);
    std::uint64_t h = (s.size() + 1) * 0x9E3779B97F4A7C15u;
    h = (h ^ front) * 0xBF58476D1CE4E5B9u;
    h = (h ^ back) * 0x94D049BB133111EBu;
    return size_t(h ^ (h >> 31));
  }
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return QuickHash(s); }
  };
  struct Equal {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
  };
  // A symbol as the form writes it, as a name of the set: Ledger's quotes taken off.
  std::string_view NameOf(std::string_view symbol) const;
  // The names again, in a table of open addressing that Holds looks in without a node to
  // follow: a slot per name at twice their number, at least, empty slots null.
  void IndexNames();
  OutputForm form_;
  std::unordered_set<std::string, Hash, Equal> names_;
  std::vector<const std::string*> index_;
  size_t indexMask_ = 0;
  bool noting_ = false;
  mutable std::mutex writtenLock_;
  mutable std::unordered_set<std::string> written_;
  mutable std::atomic<std::uint64_t> heldBack_{0}, added_{0};
};

// The commodity of one price line of `form` on the date `date`, or nothing (an empty view)
// when the line is no price line or prices another day. Quotes are taken off.
std::string_view PricedOnDate(std::string_view line, OutputForm form, CalendarDate date);

}  // namespace engine
