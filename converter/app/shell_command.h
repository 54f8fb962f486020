// The converter's command line as a shell user writes it: the words the shell gave, the
// options that may stand before the format word, and the questions --help and --version.
//
//   prcmil [--to=FORM] [--currency=CODE] [--namespace=NAME] [--output=PATH | --into=JOURNAL]
//          FORMAT M D Y FILE [FILE...]
//
// The options may stand anywhere before the file, each once; "--" ends them, and a word
// after the file that looks like one is refused rather than ignored. With options, every
// word after the year is a file to convert. A word that begins with
// "--" but is no option and names a format ("--aol", "--dowjones") is a format word, as it
// always was: a command line without options means what it always meant, and the options
// only add output forms (output_form.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/shell_front.h"
#include "converter/engine/output_form.h"

struct ShellCommand {
  std::vector<std::string> words;   // the program's arguments
  size_t optionWords = 0;           // how many of the words are options ("--" among them)
  engine::ConversionOutput output;  // what the options chose: the CSV beside the source by default
  std::string rest;  // the other words up to the file, joined by blanks: the documented command line
  // The source path as the shell gave it, blanks included: the fifth of the other words.
  std::string wholePath;
  // The words after the file, which a command line without options ignores, as shown on
  // standard error; empty when there are none.
  std::string ignored;
  // With options, the files after the first, to convert too.
  std::vector<std::string> moreFiles;
  std::string error;  // when the command line cannot be taken: the line that says why
};

// Reads the program's arguments. False, with `error` set to one line that names the
// option that is wrong (unknown, without its value, with a value it cannot take, given twice,
// after the file, or options with no conversion or with more than one file); the program
// then says it on standard error and ends with status 2, having written nothing.
bool ReadShellCommand(const std::vector<std::string>& arguments, ShellCommand& command);

// The summary that --help prints, with the settings file and the help file found.
void PrintConverterUsage();

// The converter's shell front (common/shell_front.h): "prcmil", its lines begin "Pricemill".
inline constexpr ShellFront kShellFront{"prcmil", "Pricemill", PrintConverterUsage};
