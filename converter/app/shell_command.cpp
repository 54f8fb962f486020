// The shell's words, the options and the questions; see shell_command.h.
#include "converter/app/shell_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "converter/app/program.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/module.h"
#include "platform/kernel/profile.h"

namespace {

std::vector<std::string> CutAtBlanks(std::string_view text) {
  std::vector<std::string> words;
  for (size_t at = 0; at < text.size();) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    const size_t end = std::min(text.find(' ', at), text.size());
    words.emplace_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

// One option word ("--to=ledger") into `output`; false with `error` saying what is wrong.
bool ReadOption(const std::string& word, engine::ConversionOutput& output, std::string& error) {
  const auto Refuse = [&](const char* why) {
    error = "prcmil: " + word + ": " + why;
    return false;
  };
  const size_t equals = word.find('=');
  const std::string name = word.substr(0, equals);
  if (word == "--help" || word == "--version") return Refuse(("ask it alone: prcmil " + word).c_str());
  const bool known = name == "--to" || name == "--currency" || name == "--namespace" || name == "--output";
  if (!known) return Refuse("no such option (see prcmil --help)");
  if (equals == std::string::npos) return Refuse("the option needs a value, as in --to=ledger");
  const std::string value = word.substr(equals + 1);
  if (name == "--to") {
    const engine::OutputFormInfo* form = engine::FindOutputForm(value);
    if (!form) return Refuse("no such form; the forms are csv, gnucash, ledger and beancount");
    output.style.form = form->form;
  } else if (name == "--currency") {
    if (!engine::ReadCurrencyCode(value, output.style.currency))
      return Refuse("a currency is a code of three letters, such as USD");
  } else if (name == "--namespace") {
    if (!engine::IsNamespaceName(value))
      return Refuse("a namespace is 1 to 40 characters of text, such as NYSE");
    output.style.gnucashNamespace = value;
  } else {
    if (value.empty()) return Refuse("give a path to write, or - for standard output");
    output.path = value;
  }
  return true;
}

}  // namespace

bool ReadShellCommand(const char* commandLine, ShellCommand& command) {
  const std::string text = commandLine ? commandLine : "";
  command = ShellCommand{};
  const std::vector<std::string>& arguments = win16::ProgramArguments();
  std::string joined;
  for (size_t i = 0; i < arguments.size(); ++i) joined += (i ? " " : "") + arguments[i];
  command.fromArguments = !arguments.empty() && joined == text;
  command.words = command.fromArguments ? arguments : CutAtBlanks(text);

  // The options are the words at the start that begin with "--"; the text after them is
  // found by walking past each of them (and the blanks that follow) in the text itself.
  size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  while (command.optionWords < command.words.size() &&
         command.words[command.optionWords].rfind("--", 0) == 0) {
    const std::string& word = command.words[command.optionWords];
    if (!ReadOption(word, command.output, command.error)) return false;
    at += word.size();
    while (at < text.size() && text[at] == ' ') ++at;
    ++command.optionWords;
  }
  command.rest = text.substr(std::min(at, text.size()));
  if (command.optionWords > 0 && command.rest.empty()) {
    command.error = "prcmil: " + command.words.back() +
                    ": the options need a conversion after them: FORMAT MONTH DAY YEAR FILE";
    return false;
  }
  if (command.fromArguments && command.words.size() >= command.optionWords + 5)
    command.wholePath = command.words[command.optionWords + 4];
  return true;
}

void PrintUsage() {
  std::fputs(
      "Usage: prcmil [OPTION...] [FORMAT MONTH DAY YEAR FILE]\n"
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
      "Options, before FORMAT:\n"
      "  --to=FORM        the form to write: csv (the default), gnucash (GnuCash's price\n"
      "                   importer), ledger (Ledger and hledger), beancount\n"
      "  --currency=CODE  the prices' currency in the other forms (default USD)\n"
      "  --namespace=NAME the exchange GnuCash keeps the securities under (default NYSE)\n"
      "  --output=PATH    write there instead of beside FILE; - is standard output\n"
      "  -h, --help       show this summary and end\n"
      "  -V, --version    show the program's version and end\n"
      "\n"
      "A conversion that succeeds prints nothing and ends with status 0. Anything wrong\n"
      "shows one message and then the window; with no display the message is one line\n"
      "on standard error and the status is 1. A wrong option is one line on standard\n"
      "error, and the status is 2.\n"
      "\n"
      "Examples:\n"
      "  prcmil aol 1 15 1996 ~/waol/prices.txt\n"
      "  prcmil dow 1 15 96 'c:\\djones\\prices.txt'\n"
      "  prcmil --to=ledger --output=- cis 1 15 1996 ~/cserve/prices.txt\n"
      "\n",
      stdout);
  std::printf("Settings file: %s\n", win16::ProfilePath(kSettingsFile).c_str());
  char folder[sizeof HelpDirectory];
  FindHelpDirectory(folder);
  std::string help;
  if (win16::ResolveDosPath(win16::JoinDosPath(folder, "prcmil.hlp"), help) == win16::PathLookup::Found)
    std::printf("Help file:     %s\n", help.c_str());
  else
    std::printf("Help file:     none found (looked for %s)\n",
                win16::JoinDosPath(folder, "prcmil.hlp").c_str());
}

int AnswerShellQuestion(const char* commandLine) {
  if (!commandLine) return -1;
  const std::string question = commandLine;
  if (question == "--help" || question == "-h") {
    PrintUsage();
  } else if (question == "--version" || question == "-V") {
    std::printf("prcmil (Pricemill) %s\n", kProgramVersion);
  } else {
    return -1;
  }
  // An answer that could not be written (a full disk, a closed pipe) is a failure.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "prcmil: could not write the answer: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}
