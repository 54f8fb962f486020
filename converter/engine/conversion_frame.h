// The frame that every conversion runs in, whatever its reader.
//
// In order: name the output (MakeCsvPath), open the source, create the output, the reader's
// prologue, every source line through the reader with a record written for each line it
// takes, then close the source and the output. A reader supplies two calls:
//   bool Prologue(SourceText&)                  false ends the conversion as failed
//   bool Take(SourceLine, PriceRecord&)          true when the line yields a record
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "converter/engine/calendar.h"
#include "converter/engine/csv_output.h"
#include "converter/engine/csv_path.h"
#include "converter/engine/source_text.h"
#include "platform/kernel/file.h"

namespace engine {

// What a reader takes out of one source line. The ticker points into the line.
struct PriceRecord {
  std::string_view ticker;
  Price price;
};

template <class Reader>
std::optional<std::string> RunConversion(std::string_view sourcePath, CalendarDate date,
                                         Reader reader) {
  std::optional<std::string> outputPath = MakeCsvPath(sourcePath);
  if (!outputPath) return std::nullopt;
  const std::string source(sourcePath);
  // Deny-write keeps anyone, this conversion included, from creating over the source.
  const HFILE input = _lopen(source.c_str(), OF_READ | OF_SHARE_DENY_WRITE);
  if (input == HFILE_ERROR) return std::nullopt;
  // A ".csv" source would be emptied by its own output before it is read: refuse it, under
  // any spelling of the same file.
  if (win16::IsOpenFileAt(input, outputPath->c_str())) {
    _lclose(input);
    return std::nullopt;
  }
  const HFILE output = _lcreat(outputPath->c_str(), 0);
  if (output == HFILE_ERROR) {
    _lclose(input);
    return std::nullopt;
  }

  SourceText text(input);
  CsvOutput csv(output);
  bool ok = reader.Prologue(text);
  if (ok) {
    SourceLine line;
    PriceRecord record;
    while (ReadSourceLine(text, line)) {
      if (reader.Take(line, record)) WritePriceRecord(csv, record.ticker, record.price, date);
    }
  }
  // A read error must not pass for the end of the file, nor a failed write for a saved file.
  ok = ok && !text.failed();
  _lclose(input);
  ok = csv.Close() && ok;
  if (!ok) return std::nullopt;
  return outputPath;
}

}  // namespace engine
