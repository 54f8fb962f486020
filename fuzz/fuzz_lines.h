// Shared by the reader targets: cuts fuzz input into source lines the way the source text
// does for the readers (a line ends at its CR LF's carriage return or at a line feed, Ctrl-Z
// ends, at most 124 characters a line) and hands each line, in a buffer of its own, to the
// reader's line step.
#pragma once

#include <algorithm>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "converter/engine/conversion_frame.h"

namespace fuzz {

// Aborts, so that the fuzzer reports the input, when a condition the readers promise fails.
inline void Require(bool condition) {
  if (!condition) std::abort();
}

template <class Step>
void ForEachSourceLine(const std::uint8_t* data, size_t size, Step step) {
  char line[engine::kSourceLineLimit];
  size_t length = 0;
  const auto deliver = [&] {
    // A copy as long as the line and the room a source buffer keeps after it, so that the
    // sanitizer sees any read past that room; the room holds blanks and digits, which a
    // reader that took them for part of the line would make a number of.
    char* exact = static_cast<char*>(std::malloc(length + engine::kSourceSlack));
    std::memcpy(exact, line, length);
    for (size_t i = 0; i < engine::kSourceSlack; ++i) exact[length + i] = i % 2 ? '7' : ' ';
    step(engine::SourceLine{exact, length});
    std::free(exact);
    length = 0;
  };
  for (size_t i = 0; i < size; ++i) {
    const char c = char(data[i]);
    if (c == 26) break;
    // A carriage return and line feed end the line at the carriage return, as the readers
    // take their lines (LineEnd::AsInFile).
    const bool crlf = c == '\r' && i + 1 < size && data[i + 1] == '\n';
    i += crlf;
    line[length++] = c;
    if (crlf || c == '\n' || length == engine::kSourceLineLimit) deliver();
  }
  if (length) deliver();
}

// The record must lie in the line (or be one of the reader's fixed texts), within its limit,
// and be a finite number.
inline void CheckRecord(const engine::PriceRecord& record, engine::SourceLine line, size_t limit,
                        bool mayBeFixedText = false) {
  Require(!record.ticker.empty() && record.ticker.size() <= limit);
  const char* begin = record.ticker.data();
  const bool inLine = begin >= line.text && begin + record.ticker.size() <= line.text + line.length;
  Require(inLine || mayBeFixedText);
  Require(record.price.exact || std::isfinite(record.price.value));
  char text[engine::kMaxPriceText];
  Require(engine::FormatPrice(record.price, text) - text <= engine::kMaxPriceText);
  // The price as stated: a sign, digits, a point and at least three decimals.
  const char* const end = engine::FormatStatedPrice(record.price, text);
  Require(end - text <= engine::kMaxPriceText);
  const char* p = text + (*text == '-');
  const char* const point = std::find(p, end, '.');
  Require(point > p && end - point >= 4 && std::all_of(p, point, engine::IsDigit) &&
          std::all_of(point + 1, end, engine::IsDigit));
}

// Takes `line` with `take` and a copy of it, whose room after the line holds blanks, with
// `takeCopy`, and requires the same record of both: what a reader takes of a line must not
// depend on the bytes after it, which a reader that looks at a line's first bytes at once
// loads. Gives whether `take` took a record.
template <class Take, class TakeCopy>
bool TakeWithEitherRoom(engine::SourceLine line, engine::PriceRecord& record, Take take, TakeCopy takeCopy) {
  std::string blanks(line.text, line.length);
  blanks.append(engine::kSourceSlack, ' ');
  engine::PriceRecord other;
  const bool took = take(line, record);
  Require(takeCopy(engine::SourceLine{blanks.data(), line.length}, other) == took);
  if (took) {
    Require(record.ticker == other.ticker);
    char text[engine::kMaxPriceText], otherText[engine::kMaxPriceText];
    Require(std::string_view(text, engine::FormatPrice(record.price, text)) ==
            std::string_view(otherText, engine::FormatPrice(other.price, otherText)));
  }
  return took;
}

// Takes `text` as a line (with the room after it) with `take` and requires the record that
// `expected` says `take` took of another line (or none): for a line changed in a way its
// reader must not notice, such as blanks where the reader skips them, which moves a common
// line's fields past the bytes a first look takes in, so that the general reading decides it.
template <class Take>
void RequireTheSameRecord(std::string text, bool expectedTook, const engine::PriceRecord& expected,
                          Take take) {
  const size_t length = text.size();
  text.append(engine::kSourceSlack, ' ');
  engine::PriceRecord record;
  Require(take(engine::SourceLine{text.data(), length}, record) == expectedTook);
  if (!expectedTook) return;
  Require(record.ticker == expected.ticker);
  char a[engine::kMaxPriceText], b[engine::kMaxPriceText];
  Require(std::string_view(a, engine::FormatPrice(record.price, a)) ==
          std::string_view(b, engine::FormatPrice(expected.price, b)));
}

}  // namespace fuzz
