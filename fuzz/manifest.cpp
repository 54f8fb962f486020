// An installation's manifest: any bytes are read or refused; what is read names only the
// installer's own files, each once, and reads back the same once written.
#include <cstdint>
#include <iterator>
#include <string>

#include "fuzz/fuzz_lines.h"
#include "installer/installation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  installation::Manifest manifest;
  if (!installation::ParseManifest(text, manifest)) return 0;
  fuzz::Require(manifest.files.size() <= std::size(installation::kFiles));
  for (const installation::InstalledFile& file : manifest.files) {
    bool known = false;
    for (const char* name : installation::kFiles) known = known || file.name == name;
    fuzz::Require(known && manifest.Find(file.name) == &file);
    fuzz::Require(file.digest.size() == 64);
  }
  installation::Manifest again;
  fuzz::Require(installation::ParseManifest(installation::ManifestText(manifest), again));
  fuzz::Require(installation::ManifestText(again) == installation::ManifestText(manifest));
  return 0;
}
