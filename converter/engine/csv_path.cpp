#include "converter/engine/csv_path.h"

namespace engine {

std::optional<std::string> MakeCsvPath(std::string_view sourcePath) {
  return MakeOutputPath(sourcePath, ".csv");
}

std::optional<std::string> MakeOutputPath(std::string_view sourcePath, std::string_view extension) {
  const size_t length = sourcePath.size();
  if (length < 5 || length > 48) return std::nullopt;
  size_t stem = length;
  for (size_t i = length; i > length - 4; --i) {
    if (sourcePath[i - 1] == '.') {
      stem = i - 1;
      break;
    }
  }
  std::string path(sourcePath.substr(0, stem));
  path += extension;
  return path;
}

}  // namespace engine
