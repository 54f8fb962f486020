// The converter's command-line reader on any text: fields stay within their capacities.
#include <cstring>
#include <string>

#include "converter/app/command_line.h"
#include "fuzz/fuzz_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size < 300 ? size : 300);
  text = text.c_str();  // as the platform hands it over: up to the first NUL
  CommandLineFields fields;
  std::memset(&fields, 0x55, sizeof fields);
  const int count = ReadCommandLineFields(text.c_str(), fields);
  fuzz::Require(count >= 0 && count <= 5);
  if (count >= 1) fuzz::Require(std::strlen(fields.typeWord) < sizeof fields.typeWord);
  if (count == 5) fuzz::Require(std::strlen(fields.sourcePath) <= text.size());
  return 0;
}
