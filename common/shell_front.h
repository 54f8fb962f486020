// What both programs answer a shell user before anything starts: "--help" and "--version"
// asked alone, and their options, each of them "--name" or "--name=value" and given once.
// A wrong option is one line on standard error that names it, and the usage error's status.
//
//   prcmil --version      prcmil (Pricemill) 1.6
//   install --version     install (Pricemill) 1.6
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kPricemillVersion = "1.6";

// The exit status of a command line that cannot be taken.
inline constexpr int kUsageErrorStatus = 2;

struct ShellFront {
  const char* program;  // as the user types it: "prcmil", "install"
  const char* caption;  // what the lines on standard error begin with: "Pricemill"
  void (*printUsage)();
};

// A program's arguments when they ask "--help"/"-h" (the usage summary on standard output)
// or "--version"/"-V" (its name and version), and nothing else: the exit status, 0 once
// answered, 1 when the answer could not be written. -1 when they ask neither: a single such
// word is never anything else, so no command line changes meaning.
int AnswerShellQuestion(const ShellFront& front, const std::vector<std::string>& arguments);

// An option of a program's table: "--to", with a value or without one ("--yes").
struct OptionSpec {
  const char* name;
  const char* example;  // of the option with a value, for the line that asks for one: "--to=ledger"
};

// The options read so far, by name, and their values ("" for one without a value).
struct ReadOptions {
  std::vector<std::pair<std::string, std::string>> given;
  bool Has(std::string_view name) const;
  const std::string* ValueOf(std::string_view name) const;
};

// Reads one option word against `known` into `options`: false, with `error` the line that
// says what is wrong ("install: --yes=1: the option takes no value"), for an unknown option,
// one given twice, a value missing or not wanted, or a question asked beside other words.
bool ReadOptionWord(const ShellFront& front, const std::string& word, std::span<const OptionSpec> known,
                    ReadOptions& options, std::string& error);

// "caption: WORD: why", the word as text (ShownAsText).
std::string OptionError(const ShellFront& front, std::string_view word, std::string_view why);

// Says `error` on standard error; gives kUsageErrorStatus.
int RefuseCommandLine(const std::string& error);

// `text` as a message shows it: a control character or DEL as \xNN, so that a name cannot
// break a line or move the terminal's cursor.
std::string ShownAsText(std::string_view text);
