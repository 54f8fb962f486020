// A journal's price lines on any bytes, and the converter's own lines read back: every line
// the writer makes for a symbol is found to hold that symbol, so that a file converted into
// a journal twice adds nothing the second time.
#include <string>
#include <string_view>

#include "converter/engine/journal.h"
#include "converter/engine/record_writer.h"
#include "fuzz/fuzz_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  constexpr engine::CalendarDate kDate{1, 15, 1996};
  for (const engine::OutputForm form : {engine::OutputForm::Ledger, engine::OutputForm::Beancount}) {
    const engine::HeldPrices held(text, form, kDate);
    for (size_t at = 0; at < text.size();) {
      const size_t end = std::min(text.find('\n', at), text.size());
      const std::string_view name = engine::PricedOnDate(text.substr(at, end - at), form, kDate);
      fuzz::Require(name.empty() || held.Holds(name));
      at = end + 1;
    }
    engine::RecordStyle style;
    style.form = form;
    const std::string_view ticker = text.substr(0, 40);
    if (ticker.empty()) continue;  // no reader makes an empty ticker
    engine::RecordWriter writer(style, kDate);
    engine::WritePriceRecord(writer, ticker, 1.5);
    std::string line;
    for (const engine::RecordPiece& piece : writer.TakePieces()) line.append(piece.text.get(), piece.length);
    std::string spelled;
    const std::string_view symbol = engine::SymbolIn(style, ticker, spelled);
    const engine::HeldPrices again(line, form, kDate);
    fuzz::Require(again.Holds(symbol) && again.size() == 1);
  }
  return 0;
}
