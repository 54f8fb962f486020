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
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "converter/engine/calendar.h"
#include "converter/engine/output_form.h"

namespace engine {

// A set of names, looked in once a record by every thread at once: open addressing in a
// table of twice as many slots as names at least. A slot keeps its name's length and first
// sixteen bytes, which tell a name of that length or shorter (a symbol, nearly always)
// without comparing its bytes, and from which the hash is made.
class NameSet {
 public:
  NameSet() : slots_(16) {}
  NameSet(NameSet&&) = default;
  NameSet& operator=(NameSet&&) = default;
  bool Contains(std::string_view name) const {
    const Key key(name);
    for (size_t slot = key.Hash() & mask(); slots_[slot].name; slot = (slot + 1) & mask())
      if (slots_[slot].key == key && (name.size() <= Key::kBytes || *slots_[slot].name == name)) return true;
    return false;
  }
  void Insert(std::string_view name);
  // Every name of `other` into this set.
  void Merge(const NameSet& other) {
    for (const std::string& name : other.names_) Insert(name);
  }
  size_t size() const { return names_.size(); }

 private:
  // A name's length and two words that, for a name of up to 16 bytes, hold every one of its
  // bytes (loaded by a few fixed-size reads that overlap, inside the name): two names of
  // that length are equal when their keys are. A longer name's key holds its ends.
  struct Key {
    static constexpr size_t kBytes = 16;
    explicit Key(std::string_view s) : length(s.size()) {
      const char* p = s.data();
      const size_t n = s.size();
      if (n >= 8) {
        bytes[0] = Load<std::uint64_t>(p), bytes[1] = Load<std::uint64_t>(p + n - 8);
      } else if (n >= 4) {
        bytes[0] = Load<std::uint32_t>(p), bytes[1] = Load<std::uint32_t>(p + n - 4);
      } else if (n > 0) {
        bytes[0] = std::uint64_t(std::uint8_t(p[0])) | std::uint64_t(std::uint8_t(p[n / 2])) << 8 |
                   std::uint64_t(std::uint8_t(p[n - 1])) << 16;
      }
    }
    template <class Word>
    static std::uint64_t Load(const char* p) {
      Word word;
      std::memcpy(&word, p, sizeof word);
      return word;
    }
    Key() = default;
    size_t Hash() const {
      std::uint64_t h = (length + 1) * 0x9E3779B97F4A7C15u;
      h = (h ^ bytes[0]) * 0xBF58476D1CE4E5B9u;
      h = (h ^ bytes[1]) * 0x94D049BB133111EBu;
      return size_t(h ^ (h >> 31));
    }
    friend bool operator==(const Key&, const Key&) = default;
    std::uint64_t length = 0;
    std::uint64_t bytes[2] = {0, 0};
  };
  struct Slot {
    Key key;
    const std::string* name = nullptr;  // none: the slot is free
  };
  size_t mask() const { return slots_.size() - 1; }
  void Put(const std::string& name);
  std::deque<std::string> names_;  // where the slots point: a deque keeps them in place
  std::vector<Slot> slots_;
};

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
  // A symbol as the form writes it, as a name of the set: Ledger's quotes taken off.
  std::string_view NameOf(std::string_view symbol) const;
  OutputForm form_;
  NameSet names_;
  bool noting_ = false;
  mutable std::mutex writtenLock_;
  mutable std::unordered_set<std::string> written_;
  mutable std::atomic<std::uint64_t> heldBack_{0}, added_{0};
};

// The commodity of one price line of `form` on the date `date`, or nothing (an empty view)
// when the line is no price line or prices another day. Quotes are taken off.
std::string_view PricedOnDate(std::string_view line, OutputForm form, CalendarDate date);

}  // namespace engine
