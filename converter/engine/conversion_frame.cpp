// The frame's checks before a conversion, and the name it reports after; see
// conversion_frame.h.
#include "converter/engine/conversion_frame.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace engine {
namespace {

// What a journal may hold to be read whole for its prices: far more than any book of prices.
constexpr size_t kLargestJournal = size_t(16) << 30;

}  // namespace

void JournalToAddTo::DoneReading() {
  if (readers.fetch_sub(1) == 1) journal.Release();
}

bool JournalToAddTo::Finish() {
  if (copy.joinable()) copy.join();
  return copied;
}

std::unique_ptr<JournalToAddTo> OpenJournalToAddTo(const std::string& into, const RecordStyle& style,
                                                   CalendarDate date, bool dryRun) {
  auto opened = std::make_unique<JournalToAddTo>();
  std::string host;
  const win16::PathLookup found = win16::ResolveDosPath(into, host);
  if (found != win16::PathLookup::Found && found != win16::PathLookup::Missing) {
    opened->failure = win16::PathLookupFailure(found);
    return opened;
  }
  if (found == win16::PathLookup::Found) {
    host = win16::FollowLinks(host);
    if (!win16::MapPlainFile(host, kLargestJournal, opened->journal)) {
      opened->failure = WithFileError("it could not be read");
      return opened;
    }
  }
  const std::string_view text = opened->journal.bytes();
  if (dryRun) {
    opened->held = std::make_unique<HeldPrices>(text, style.form, date);
    // The records are counted, and go nowhere: nothing is copied or written.
    opened->journal.Release();
    opened->output = win16::CreateOutput("/dev/null");
    opened->copied = opened->output != HFILE_ERROR;
    if (!opened->copied) opened->failure = win16::LastFileError();
    return opened;
  }
  const HFILE output = win16::CreateReplacement(host.c_str());
  if (output == HFILE_ERROR) {
    opened->failure = win16::LastFileError();
    return opened;
  }
  // The records go after the journal's bytes, which are copied in beside the conversion.
  const bool lineEnd = !text.empty() && text.back() != '\n';
  if (!win16::SeekFileTo(output, text.size() + lineEnd)) {
    opened->failure = WithFileError("it could not be written");
    _lclose(output);  // removes the new file
    return opened;
  }
  opened->output = output;
  JournalToAddTo* const journal = opened.get();
  const auto copyJournal = [journal, text, lineEnd] {
    // In pieces, so that the records written meanwhile wait for no more than one of them;
    // the mapping goes as soon as it is copied and read, while the conversion still runs.
    constexpr size_t kPiece = size_t(4) << 20;
    bool copied = true;
    for (size_t at = 0; copied && at < text.size(); at += kPiece)
      copied = win16::WriteFileAt(journal->output, at, text.data() + at, std::min(kPiece, text.size() - at));
    copied = copied && (!lineEnd || win16::WriteFileAt(journal->output, text.size(), "\n", 1));
    if (!copied) journal->failure = std::string("it could not be written: ") + std::strerror(errno);
    journal->copied = copied;
    journal->DoneReading();
  };
  // The copy begins at once: it needs nothing of the prices the journal holds, which are
  // read meanwhile.
  try {
    opened->copy = std::thread(copyJournal);
  } catch (const std::system_error&) {
    copyJournal();  // no thread to be had: here
  }
  opened->held = std::make_unique<HeldPrices>(text, style.form, date);
  opened->DoneReading();
  return opened;
}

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
