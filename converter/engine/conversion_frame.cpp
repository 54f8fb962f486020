// The frame's checks before a conversion, and the name it reports after; see
// conversion_frame.h.
#include "converter/engine/conversion_frame.h"

namespace engine {

std::string RefusalBeforeConverting(HFILE input, FileKind own, bool toStandardOutput) {
  if (toStandardOutput) {
    if (!win16::StandardOutputUsable()) return "standard output is closed";
    // "prcmil … --output=- >> prices.txt" would read what it writes, without end.
    if (win16::IsSameOpenFile(win16::kStandardOutput, input))
      return "standard output is the price file itself";
  }
  char head[kSignatureWindow];
  const long long got = win16::ReadFileAt(input, 0, head, sizeof head);
  // A negative count is a failed read and must leave here, before the cast to size_t below would
  // turn it into a huge length; a short file only gives a shorter head.
  if (got < 0) return WithFileError("it could not be read");
  const FileKind foreign = ForeignKind(RecogniseFileKinds(std::string_view(head, size_t(got))), own);
  if (foreign == FileKind::Unknown) return {};
  std::string why = "it looks like ";
  why.append(DescribeFileKind(foreign));
  return why;
}

// Call this right after the failing call, before closing a handle, because the reason is taken
// from the last file error at that moment.
std::string WithFileError(const char* what) {
  std::string text = what;
  text.append(": ").append(win16::LastFileError());
  return text;
}

std::string WrittenPath(const std::string& outputPath) {
  const std::string name = win16::NameOnDisk(outputPath.c_str());
  if (name.empty()) return outputPath;
  const size_t separator = outputPath.find_last_of("\\/");
  // For "data/AOL.csv" the slash is at 4, so start is 5 and "data/" is kept; "c:aol.csv" has no
  // separator, and start 2 keeps the drive.
  const size_t start = separator == std::string::npos
                           ? (outputPath.size() >= 2 && outputPath[1] == ':' ? 2 : 0)
                           : separator + 1;
  std::string path = outputPath.substr(0, start);
  path.append(name);
  return path;
}

}  // namespace engine
