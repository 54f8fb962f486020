// The shell's words, the options and the questions; see shell_command.h.
#include "converter/app/shell_command.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "converter/app/program.h"
#include "converter/engine/symbol_map.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/file.h"
#include "platform/kernel/module.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/text.h"

namespace {

// The options, each taken once, and what each one's value looks like.
constexpr OptionSpec kOptions[] = {
    {"--to", "--to=ledger"},    {"--currency", "--currency=EUR"},   {"--namespace", "--namespace=NYSE"},
    {"--output", "--output=-"}, {"--into", "--into=prices.ledger"}, {"--symbols", "--symbols=symbols.txt"},
    {"--dry-run", nullptr}};

// Compares the whole name, letter case included: "--to" is known, "--TO" and "--t" are not.
bool IsOptionName(std::string_view name) {
  for (const OptionSpec& known : kOptions)
    if (name == known.name) return true;
  return false;
}

// A word that begins with "--", is no option and names a format ("--aol", "--dowjones") is
// a format word, as the documented command line takes any word that contains AOL, CIS or DOW.
bool IsFormatWordLikeAnOption(const std::string& word) {
  // Only the part before "=" is looked up, so "--output=aol.csv" stays an option although its
  // value contains AOL. Without "=", find gives npos and substr takes the whole word.
  const std::string name = word.substr(0, word.find('='));
  if (IsOptionName(name) || word == "--help" || word == "--version") return false;
  const std::string upper = win16::AsciiUppered(word);
  return upper.find("AOL") != std::string::npos || upper.find("CIS") != std::string::npos ||
         upper.find("DOW") != std::string::npos;
}

// One option word ("--to=ledger") into `output`; false with `error` saying what is wrong.
bool ReadOption(const std::string& word, ReadOptions& seen, engine::ConversionOutput& output,
                std::string& error) {
  if (!ReadOptionWord(kShellFront, word, kOptions, seen, error)) return false;
  const auto refuse = [&](const char* why) {
    error = OptionError(kShellFront, word, why);
    return false;
  };
  // The option just accepted is the last one in `seen.given`; the chain below checks its value and
  // stores it.
  const auto& [name, value] = seen.given.back();
  if (name == "--to") {
    const engine::OutputFormInfo* form = engine::FindOutputForm(value);
    if (!form) return refuse("no such form; the forms are csv, gnucash, ledger and beancount");
    output.style.form = form->form;
  } else if (name == "--currency") {
    if (!engine::ReadCurrencyCode(value, output.style.currency))
      return refuse("a currency is a code of three letters, such as USD");
  } else if (name == "--namespace") {
    if (!engine::IsNamespaceName(value))
      return refuse("a namespace is 1 to 40 characters of text, such as NYSE");
    output.style.gnucashNamespace = value;
  } else if (name == "--output") {
    if (value.empty()) return refuse("give a path to write, or - for standard output");
    // "-" is stored like any other path here.
    output.path = value;
  } else if (name == "--into") {
    if (value.empty()) return refuse("give the book or journal to add the prices to");
    output.into = value;
  } else if (name == "--dry-run") {
    output.dryRun = true;
  } else if (value.empty()) {
    // Only --symbols is left at this point, and only an empty value is refused. Its file is read
    // after the last option, because the map depends on the form and --to may come after
    // --symbols.
    return refuse("give the file of symbols");
  }
  return true;
}

// The symbol map that --symbols names, read for the form chosen; false with `error`.
bool ReadSymbols(const std::string& path, engine::ConversionOutput& output, std::string& error) {
  const std::string word = "--symbols=" + path;
  // Csv is also the form when --to is not given, so --symbols alone is refused as well.
  if (output.style.form == engine::OutputForm::Csv) {
    error = OptionError(kShellFront, word, "the symbols name commodities of the other forms: give --to=");
    return false;
  }
  std::string host, text;
  const win16::PathLookup found = win16::ResolveDosPath(path, host);
  // `host` is read only when the lookup succeeded. In the error branch, Found therefore means that
  // the reading failed and the file error tells why; any other result is explained by the lookup
  // itself.
  if (found != win16::PathLookup::Found || !win16::ReadPlainFile(host, size_t(1) << 20, text)) {
    error = OptionError(kShellFront, word,
                        found == win16::PathLookup::Found ? win16::LastFileError()
                                                          : std::string(win16::PathLookupFailure(found)));
    return false;
  }
  auto map = std::make_shared<engine::SymbolMap>();
  std::string why;
  if (!engine::SymbolMap::Read(text, output.style.form, *map, why)) {
    error = "Pricemill: " + ShownAsText(path) + ":" + ShownAsText(why);
    return false;
  }
  // Handed over only after the whole map was read, so a failure leaves `output` without a
  // half-filled one.
  output.style.symbols = std::move(map);
  return true;
}

// Options that cannot go together; false with `error` saying so.
bool OptionsAgree(const ReadOptions& seen, const engine::ConversionOutput& output, std::string& error) {
  // Asks `seen` rather than `output`, because what matters is whether the option was given at all.
  if (seen.Has("--dry-run") && !seen.Has("--into")) {
    error = OptionError(kShellFront, "--dry-run", "it says what --into would add: give --into=BOOK");
    return false;
  }
  // The remaining rules concern --into alone.
  if (!seen.Has("--into")) return true;
  const std::string word = "--into=" + output.into;
  if (seen.Has("--output")) {
    error = OptionError(kShellFront, word, "--into and --output name two places to write; give one");
    return false;
  }
  // Judges the final form, so it can run only after all the options are read: in "--into=book
  // --to=ledger" the form is still csv when --into is met.
  if (output.style.form == engine::OutputForm::Csv) {
    error = OptionError(kShellFront, word,
                        "--into adds to a GnuCash book (--to=gnucash), a Ledger journal (--to=ledger) or a "
                        "Beancount file (--to=beancount)");
    return false;
  }
  return true;
}

}  // namespace

// Sorts the words into options, which go to `command.output`, and fields, then checks the options
// together and shares out the fields. False leaves the reason in `command.error`. No words at all
// is a success with everything empty.
bool ReadShellCommand(const std::vector<std::string>& arguments, ShellCommand& command) {
  // Clears what an earlier reading left, since the code below appends to several members.
  command = ShellCommand{};
  command.words = arguments;

  // Options stand anywhere before the file, the fifth of the other words; "--" ends them.
  std::vector<std::string> fields;
  ReadOptions seen;
  bool optionsEnded = false;
  for (const std::string& word : command.words) {
    // rfind with position 0 tests only the start of the word. After "--" every word is a field, so
    // a file whose name begins with "--" can still be given.
    const bool looksLikeOption = !optionsEnded && word.rfind("--", 0) == 0 && !IsFormatWordLikeAnOption(word);
    if (looksLikeOption && word == "--") {
      optionsEnded = true;
      // "--" counts as an option word, so it alone makes the words after the year files to
      // convert: "-- aol 1 15 1996 a.txt b.txt" puts b.txt in `moreFiles`, while the same line
      // without "--" ignores it.
      ++command.optionWords;
      continue;
    }
    if (!looksLikeOption) {
      fields.push_back(word);
      continue;
    }
    // Five fields mean that the file has been read: "aol 1 15 1996 a.txt --to=ledger" is refused
    // instead of taking the option for a further file.
    if (fields.size() >= 5) {
      command.error =
          "Pricemill: " + ShownAsText(word) + ": options come before the file: FORMAT MONTH DAY YEAR FILE";
      return false;
    }
    if (!ReadOption(word, seen, command.output, command.error)) return false;
    ++command.optionWords;
  }
  // The order matters: the options must agree before the symbol file is opened, and ReadSymbols
  // needs the final form.
  if (!OptionsAgree(seen, command.output, command.error)) return false;
  if (const std::string* symbols = seen.ValueOf("--symbols");
      symbols && !ReadSymbols(*symbols, command.output, command.error))
    return false;
  // Only a complete lack of fields is refused here. One to four fields pass and end up in `rest`,
  // with `wholePath` left empty.
  if (command.optionWords > 0 && fields.empty()) {
    command.error = "Pricemill: " + ShownAsText(command.words.back()) +
                    ": the options need a conversion after them: FORMAT MONTH DAY YEAR FILE";
    return false;
  }
  // With "--to=ledger aol 1 15 1996 a b c" there are seven fields: a becomes `wholePath`, and b
  // and c become `moreFiles`. The files keep their words unchanged; only the text for `ignored`
  // goes through ShownAsText.
  if (fields.size() > 5) {
    std::string after;
    for (size_t i = 5; i < fields.size(); ++i) {
      if (i > 5) after += ' ';
      after += ShownAsText(fields[i]);
    }
    // With options the command line is a shell user's, whose words after the year are all
    // files to convert; without, the documented command line takes one and ignores the rest.
    if (command.optionWords > 0)
      command.moreFiles.assign(fields.begin() + 5, fields.end());
    else
      command.ignored = after;
  }
  // The documented command line: the words other than options, as the program is given them,
  // up to the file; the words after it have been named and play no part.
  for (size_t i = 0; i < fields.size() && i < 5; ++i) {
    // Joining with blanks loses where a word began and ended: a file "my prices.txt" would read
    // back as two fields.
    if (i) command.rest += ' ';
    command.rest += fields[i];
  }
  // Keeps the file as the one word the shell passed, blanks included, to stand in for the fifth
  // field of `rest`.
  if (fields.size() >= 5) command.wholePath = fields[4];
  return true;
}

// Prints the fixed summary, then two lines worked out for this machine: where the settings are
// kept and which help file would be used.
void PrintConverterUsage() {
  std::fputs(
      "Usage: prcmil [OPTION...] [FORMAT MONTH DAY YEAR FILE...]\n"
      "Turns a price file saved from America Online, CompuServe or Dow Jones into a CSV\n"
      "price file beside it (FILE with the extension .csv), which a personal-finance\n"
      "program imports as price history. Without arguments it opens its window.\n"
      "\n"
      "  FORMAT          a word containing AOL (America Online), CIS (CompuServe) or\n"
      "                  DOW (Dow Jones), in any letter case\n"
      "  MONTH DAY YEAR  the price date; the year in full (1996, 2000) or short (96)\n"
      "  FILE            the price file: a path of this machine, or a DOS path, where\n"
      "                  C: is your home directory and Z: the root\n"
      "\n"
      "Options, anywhere before FILE, each once (-- ends them); with options every\n"
      "word after YEAR is a FILE, each converted beside itself or all into one output:\n"
      "  --to=FORM        the form to write: csv (the default), gnucash (GnuCash's price\n"
      "                   importer), ledger (Ledger and hledger), beancount\n"
      "  --currency=CODE  the prices' currency in the other forms (default USD)\n"
      "  --namespace=NAME the exchange GnuCash keeps the securities under (default NYSE)\n"
      "  --output=PATH    write there instead of beside FILE; - is standard output\n"
      "  --into=BOOK      add the prices that a GnuCash book (XML or SQLite), a Ledger\n"
      "                   journal or a Beancount file does not hold yet to it (with\n"
      "                   --to=gnucash, ledger or beancount)\n"
      "  --dry-run        with --into: say what would be added, and write nothing\n"
      "  --symbols=FILE   the commodity (and GnuCash namespace) of each ticker:\n"
      "                   lines of TICKER COMMODITY [NAMESPACE], # for comments\n"
      "  -h, --help       show this summary and end\n"
      "  -V, --version    show the program's version and end\n"
      "\n"
      "A conversion that succeeds prints nothing and ends with status 0. Anything wrong\n"
      "shows one message (a failed conversion names the file and why) and then the\n"
      "window; with no display the message goes to standard error. Either way the\n"
      "status is 1. A wrong option is one line on standard error, and the status is 2.\n"
      "\n"
      "Examples:\n"
      "  prcmil aol 1 15 1996 ~/waol/prices.txt\n"
      "  prcmil dow 1 15 96 'c:\\djones\\prices.txt'\n"
      "  prcmil --to=ledger --output=- cis 1 15 1996 ~/cserve/prices.txt\n"
      "\n",
      stdout);
  std::printf("Settings file: %s\n", win16::ProfilePath(kSettingsFile).c_str());
  // A buffer of its own, as large as FindHelpDirectory demands, leaves the program's HelpDirectory
  // untouched; that one is filled only when the main window is created.
  char folder[sizeof HelpDirectory];
  FindHelpDirectory(folder);
  std::string help;
  // A file that was found is shown by its path on this machine, a missing one by the DOS path that
  // was tried.
  if (win16::ResolveDosPath(win16::JoinDosPath(folder, "prcmil.hlp"), help) == win16::PathLookup::Found)
    std::printf("Help file:     %s\n", help.c_str());
  else
    std::printf("Help file:     none found (looked for %s)\n",
                win16::JoinDosPath(folder, "prcmil.hlp").c_str());
}
