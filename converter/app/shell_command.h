// The converter's command line as a shell user writes it: the words the shell gave, the
// options that may stand before the format word, and the questions --help and --version.
//
//   prcmil [--to=FORM] [--currency=CODE] [--namespace=NAME] [--output=PATH] FORMAT M D Y FILE
//
// The options may stand anywhere before the file, each once; "--" ends them, and a word
// after the file that looks like one is refused rather than ignored. A word that begins with
// "--" but is no option and names a format ("--aol", "--dowjones") is a format word, as it
// always was: a command line without options means what it always meant, and the options
// only add output forms (output_form.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "converter/engine/output_form.h"

struct ShellCommand {
  // The program's arguments when `commandLine` is theirs joined by blanks (the program
  // entry's), else the text cut at blanks (a program run inside a test).
  std::vector<std::string> words;
  bool fromArguments = false;
  size_t optionWords = 0;           // how many of the words are options ("--" among them)
  engine::ConversionOutput output;  // what the options chose: the CSV beside the source by default
  std::string rest;  // the other words up to the file, joined by blanks: the documented command line
  // The source path as the shell gave it, blanks included: the fifth of the other words,
  // when the words are the program's arguments; else empty, and the path is the fifth word
  // of the text.
  std::string wholePath;
  // The words after the file, which a command line without options ignores, as shown on
  // standard error; empty when there are none.
  std::string ignored;
  std::string error;  // when the command line cannot be taken: the line that says why
};

// Reads `commandLine` (null for none). False, with `error` set to one line that names the
// option that is wrong (unknown, without its value, with a value it cannot take, given twice,
// after the file, or options with no conversion or with more than one file); the program
// then says it on standard error and ends with status 2, having written nothing.
bool ReadShellCommand(const char* commandLine, ShellCommand& command);

// `text` as a message shows it: a control character or DEL as \xNN, so that a name cannot
// break a line or move the terminal's cursor.
std::string ShownAsText(std::string_view text);

// The summary that --help prints, with the settings file and the help file found.
void PrintUsage();

// A shell user's questions, asked as the only argument: "--help" or "-h" prints the usage
// summary on standard output, "--version" or "-V" the program's name and version. Gives -1
// when `commandLine` is none of them; else the program's exit status, 0 once answered, 1
// when the answer could not be written; the program then ends without a window. A single
// word is never a conversion, so no command line changes meaning.
int AnswerShellQuestion(const char* commandLine);
