#include "converter/engine/csv_path.h"

#include "platform/kernel/dospath.h"

namespace engine {

std::optional<std::string> MakeCsvPath(std::string_view sourcePath) {
  return MakeOutputPath(sourcePath, ".csv");
}

std::optional<std::string> MakeOutputPath(std::string_view sourcePath, std::string_view extension) {
  const size_t length = sourcePath.size();
  if (length < 5 || length >= win16::kPathCapacity) return std::nullopt;
  // The dot must lie in the file's own name: "q.d/p" is the file p in the folder q.d.
  const size_t separator = sourcePath.find_last_of("\\/");
  const size_t nameStart = separator == std::string_view::npos ? 0 : separator + 1;
  size_t stem = length;
  for (size_t i = length; i > length - 4 && i > nameStart; --i) {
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
