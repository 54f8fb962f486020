// The output forms on any symbol, and the shell's options on any command line: every
// Beancount commodity follows the commodity rule, every Ledger and GnuCash symbol is UTF-8
// (Ledger's quoted whenever it is not capitals, with nothing in it that ends a line or
// begins a comment), the writer's shortcut for a symbol written
// as it stands gives what the spellings give, each record is one line, and the options'
// reader takes words only from the text it was given.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "converter/app/shell_command.h"
#include "converter/engine/output_form.h"
#include "converter/engine/record_writer.h"
#include "fuzz/fuzz_lines.h"
#include "platform/kernel/text.h"

namespace {

bool IsCommodity(std::string_view name) {
  if (name.size() < 2 || name.size() > 24 || !win16::IsAsciiCapital(name.front())) return false;
  const auto alnum = [](char c) { return win16::IsAsciiCapital(c) || win16::IsAsciiDigit(c); };
  if (!alnum(name.back())) return false;
  for (const char c : name)
    if (!alnum(c) && c != '\'' && c != '.' && c != '_' && c != '-') return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size < 400 ? size : 400);
  const std::string_view ticker = std::string_view(input).substr(0, 64);

  std::string commodity;
  engine::AppendBeancountCommodity(commodity, ticker);
  fuzz::Require(IsCommodity(commodity));
  std::string ledger;
  engine::AppendLedgerCommodity(ledger, ticker, "USD");
  // One name every reader takes: UTF-8, no character that ends a line or begins a comment.
  fuzz::Require(win16::IsValidUtf8(ledger) && !win16::HasControlCharacter(ledger) &&
                ledger.find(';') == std::string::npos);
  if (ledger.front() == '"')
    fuzz::Require(ledger.size() >= 2 && ledger.back() == '"' && ledger.find('"', 1) == ledger.size() - 1);

  std::string field;
  engine::AppendGnuCashField(field, win16::AsciiUppered(ticker));
  const struct {
    engine::OutputForm form;
    std::string spelled;
  } spellings[] = {{engine::OutputForm::GnuCash, field.substr(1, field.size() - 2)},
                   {engine::OutputForm::Ledger, ledger},
                   {engine::OutputForm::Beancount, commodity}};
  for (const auto& [form, spelled] : spellings) {
    engine::RecordStyle style;
    style.form = form;
    std::string scratch;
    fuzz::Require(engine::SymbolIn(style, ticker, scratch) == spelled);
    if (engine::WrittenAsItIs(style, ticker)) fuzz::Require(spelled == ticker);
  }

  for (const engine::OutputForm form :
       {engine::OutputForm::GnuCash, engine::OutputForm::Ledger, engine::OutputForm::Beancount}) {
    engine::RecordStyle style;
    style.form = form;
    engine::RecordWriter output(style, {1, 15, 1996});
    engine::WritePriceRecord(output, ticker, 1.5);
    std::string text;
    for (const engine::RecordPiece& piece : output.TakePieces()) text.append(piece.text.get(), piece.length);
    fuzz::Require((!text.empty() && text.back() == '\n' && text.find('\n') == text.size() - 1) ||
                  ticker.find('\n') != std::string_view::npos);
    if (form != engine::OutputForm::Beancount) fuzz::Require(win16::IsValidUtf8(text));
  }

  std::string code;
  if (engine::ReadCurrencyCode(ticker, code)) fuzz::Require(code.size() == 3);

  // Arguments as a shell gives them: no NUL inside, none empty here.
  const std::vector<std::string> arguments = win16::SplitAtSpaces(input.c_str());
  ShellCommand command;
  if (ReadShellCommand(arguments, command)) {
    fuzz::Require(command.optionWords <= command.words.size());
    // The documented command line is made of the words that are no options, in their order.
    size_t next = 0;
    for (size_t at = 0; at < command.rest.size();) {
      const size_t end = std::min(command.rest.find(' ', at), command.rest.size());
      const std::string word = command.rest.substr(at, end - at);
      while (next < command.words.size() && command.words[next] != word) ++next;
      fuzz::Require(next < command.words.size());
      ++next;
      at = end + 1;
    }
  } else {
    // One line that names what is wrong, which no byte of the input can break or colour.
    fuzz::Require(command.error.rfind("Pricemill: ", 0) == 0);
    fuzz::Require(!win16::HasControlCharacter(command.error));
  }
  return 0;
}
