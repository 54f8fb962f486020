// The programs' shell front; see shell_front.h.
#include "common/shell_front.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/kernel/file.h"
#include "platform/kernel/text.h"

bool ReadOptions::Has(std::string_view name) const { return ValueOf(name) != nullptr; }

// The pointer leads into `given`, so it holds only until ReadOptionWord appends another option and
// the vector may move. An option without a value gives a pointer to "", and only an absent one
// gives nullptr.
const std::string* ReadOptions::ValueOf(std::string_view name) const {
  for (const auto& [given, value] : given)
    if (given == name) return &value;
  return nullptr;
}

std::string ShownAsText(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    if (!win16::IsControlCharacter(c)) {
      shown += c;
    } else {
      char escaped[8];
      // Going through unsigned char keeps the number within two digits, where a negative char
      // would widen to eight. Byte 27 becomes \x1B.
      std::snprintf(escaped, sizeof escaped, "\\x%02X", unsigned(static_cast<unsigned char>(c)));
      shown += escaped;
    }
  }
  return shown;
}

int AnswerShellQuestion(const ShellFront& front, const std::vector<std::string>& arguments) {
  // A question beside other words is left to ReadOptionWord, which refuses the long forms.
  if (arguments.size() != 1) return -1;
  const std::string& question = arguments[0];
  if (question == "--help" || question == "-h")
    front.printUsage();
  else if (question == "--version" || question == "-V")
    std::printf("%s (Pricemill) %s\n", front.program, kPricemillVersion);
  else
    return -1;
  // An answer that could not be written (a full disk, a closed pipe, standard output closed
  // when the program started) is a failure.
  if (!win16::StandardOutputUsable()) {
    std::fprintf(stderr, "%s: could not write the answer: standard output is closed\n", front.caption);
    return 1;
  }
  // printf may only have filled the buffer, so a full disk can first show at the flush; ferror
  // also catches a write that failed earlier.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "%s: could not write the answer: %s\n", front.caption, std::strerror(errno));
    return 1;
  }
  return 0;
}

std::string OptionError(const ShellFront& front, std::string_view word, std::string_view why) {
  std::string error = front.caption;
  return error.append(": ").append(ShownAsText(word)).append(": ").append(why);
}

bool ReadOptionWord(const ShellFront& front, const std::string& word, std::span<const OptionSpec> known,
                    ReadOptions& options, std::string& error) {
  const auto refuse = [&](const std::string& why) {
    error = OptionError(front, word, why);
    return false;
  };
  // The first '=' divides the word: "--to=a=b" gives the name "--to" and the value "a=b". Without
  // one, `equals` is npos and substr takes the whole word as the name.
  const size_t equals = word.find('=');
  const std::string name = word.substr(0, equals);
  if (word == "--help" || word == "--version")
    return refuse(std::string("ask it alone: ") + front.program + " " + word);
  const auto spec =
      std::find_if(known.begin(), known.end(), [&](const OptionSpec& s) { return name == s.name; });
  if (spec == known.end()) return refuse(std::string("no such option (see ") + front.program + " --help)");
  // "--to=" passes here, with the empty text as its value.
  if (spec->example && equals == std::string::npos)
    return refuse(std::string("the option needs a value, as in ") + spec->example);
  if (!spec->example && equals != std::string::npos) return refuse("the option takes no value");
  // Names are compared without their values, so "--to=a" followed by "--to=b" is refused. Every
  // check comes before the append, so a refused word leaves `options` as it was.
  if (options.Has(name)) return refuse("given twice; give each option once");
  options.given.emplace_back(name, equals == std::string::npos ? "" : word.substr(equals + 1));
  return true;
}

int RefuseCommandLine(const std::string& error) {
  std::fprintf(stderr, "%s\n", error.c_str());
  return kUsageErrorStatus;
}
