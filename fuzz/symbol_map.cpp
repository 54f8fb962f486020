// The symbol map on any bytes: a map read names only commodities its form takes, and a
// record of a mapped ticker is one line that names the commodity.
#include <memory>
#include <string>
#include <string_view>

#include "converter/engine/record_writer.h"
#include "converter/engine/symbol_map.h"
#include "fuzz/fuzz_lines.h"
#include "platform/kernel/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const engine::OutputForm form :
       {engine::OutputForm::GnuCash, engine::OutputForm::Ledger, engine::OutputForm::Beancount}) {
    auto map = std::make_shared<engine::SymbolMap>();
    std::string error;
    if (!engine::SymbolMap::Read(text, form, *map, error)) {
      fuzz::Require(!error.empty());
      continue;
    }
    // The first line's ticker, when it maps.
    const std::vector<std::string> words = win16::SplitAtSpaces(std::string(text.substr(0, text.find('\n'))));
    if (words.empty()) continue;
    const engine::MappedSymbol* mapped = map->Find(words[0]);
    if (!mapped) continue;
    fuzz::Require(engine::FormTakesCommodity(form, mapped->commodity));
    engine::RecordStyle style;
    style.form = form;
    style.symbols = map;
    engine::RecordWriter writer(style, {1, 15, 1996});
    engine::WritePriceRecord(writer, words[0], 1.5);
    std::string line;
    for (const engine::RecordPiece& piece : writer.TakePieces()) line.append(piece.text.get(), piece.length);
    std::string named = mapped->commodity;  // as the form writes it: GnuCash's a field
    if (form == engine::OutputForm::GnuCash)
      named.clear(), engine::AppendGnuCashField(named, mapped->commodity);
    fuzz::Require(line.find('\n') == line.size() - 1 && line.find(named) != std::string::npos);
  }
  return 0;
}
