// What a file's first bytes say it is: any bytes give a set of known kinds, only the first
// bytes count, and a reader's own signature always lets it read the file.
#include <cstdint>
#include <string>

#include "converter/engine/file_kind.h"
#include "fuzz/fuzz_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string head(reinterpret_cast<const char*>(data), size);
  const unsigned kinds = engine::RecogniseFileKinds(head);
  fuzz::Require(kinds < (1u << (unsigned(engine::FileKind::Document) + 1)));
  fuzz::Require((kinds & 1u) == 0);  // Unknown is no signature
  // What lies past the window plays no part.
  fuzz::Require(engine::RecogniseFileKinds(head + std::string(engine::kSignatureWindow, 'x')) == kinds ||
                head.size() < engine::kSignatureWindow);
  for (const engine::FileKind own :
       {engine::FileKind::AmericaOnline, engine::FileKind::CompuServe, engine::FileKind::DowJones}) {
    const engine::FileKind foreign = engine::ForeignKind(kinds, own);
    fuzz::Require(foreign != own);
    if (kinds & (1u << unsigned(own))) fuzz::Require(foreign == engine::FileKind::Unknown);
    if (foreign != engine::FileKind::Unknown) fuzz::Require((kinds & (1u << unsigned(foreign))) != 0);
  }
  return 0;
}
