// The frame that every conversion runs in, whatever its reader.
//
// In order: name the output (MakeOutputPath), open the source, refuse a file that looks like
// another service's, create the output, the reader's prologue, every source line through the
// reader with a record written for each line it takes, then close the source and the
// output. The output is a new file that replaces the CSV of that name only when everything
// was read and written and at least one price was found; a conversion that fails leaves no
// output and an earlier CSV untouched. A reader supplies three calls:
//   bool Prologue(SourceText&)                  false ends the conversion as failed
//   bool Take(SourceLine, PriceRecord&)          true when the line yields a record
//   bool LinesAreIndependent() const             true once what Take makes of a line no
//                                                longer depends on the lines before it
//
// A large price file is converted by several threads at once: once the reader's lines are
// independent, the rest of the file is cut into blocks of whole lines by a thread of its
// own, each block is read from the file and line by line by a copy of the reader on one of
// a fixed pool of workers, and the caller's thread only writes the blocks' records in the
// order of the file (block_pipeline.h). The CSV is the same byte for byte as when one
// thread reads every line; only the time differs.
#pragma once

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "converter/engine/block_pipeline.h"
#include "converter/engine/calendar.h"
#include "converter/engine/conversion_result.h"
#include "converter/engine/csv_path.h"
#include "converter/engine/file_kind.h"
#include "converter/engine/journal.h"
#include "converter/engine/record_writer.h"
#include "converter/engine/source_text.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/file.h"

namespace engine {

// What a reader takes out of one source line. The ticker points into the line.
struct PriceRecord {
  std::string_view ticker;
  Price price;
};

// The longest name of a file that the file systems hold, in bytes.
inline constexpr size_t kLongestFileName = 255;

// How a conversion shares its work between threads.
struct ConversionPlan {
  // Threads converting blocks at once, as many as the CPUs the process may use, at most 8;
  // 1 reads every line on the caller's thread.
  unsigned workers = std::clamp(UsableCpus(), 1u, 8u);
  size_t blockSize = size_t(2) << 20;  // characters of source per block, about
  // The rest of the source, in characters, from which the workers take part: smaller
  // files gain nothing from threads. (More than the source's buffer holds always counts.)
  size_t parallelFrom = size_t(1) << 20;
};

// How the reader wants its lines' ends (source_text.h): as one newline unless it says.
template <class Reader>
constexpr LineEnd LineEndOf() {
  if constexpr (requires { Reader::kLineEnd; })
    return Reader::kLineEnd;
  else
    return LineEnd::Newline;
}

// A record's ticker that lies in its line has the source buffer's room after it.
inline bool TickerInLine(const PriceRecord& record, const SourceLine& line) {
  return record.ticker.data() >= line.text && record.ticker.data() < line.text + line.length;
}

// What a reader's first look at a line (its Look, where it has one, for lines once they are
// independent) decided: the line's record, that it has none, or that the reader's general
// reading must decide (TakeOther).
enum class FirstLook { Record, NoRecord, Other };

namespace detail {

// Every line of the text, each looked for and looked at with the vectors V (vectors.h).
template <class Reader, Vectors V>
[[gnu::always_inline]] inline void ConvertLinesWith(SourceText& text, Reader& reader, RecordWriter& writer) {
  constexpr LineEnd kEnd = LineEndOf<Reader>();
  SourceLine line;
  PriceRecord record;
  if constexpr (requires { reader.Look(line, record); }) {
    // Once the lines are independent (and they stay so), each is looked at first; the first
    // look's records go straight into a run of CSV records, and its record is a local of
    // its own, whose fields therefore stay in registers.
    RecordWriter::CsvRun run;
    if (reader.LinesAreIndependent() && writer.StartCsvRun(run)) {
      while (ReadSourceLine<kEnd, V>(text, line)) {
        PriceRecord common;
        const FirstLook look = reader.template Look<V>(line, common);
        if (look == FirstLook::Record) {
          run.Put(common.ticker, common.price);
        } else if (look == FirstLook::Other && reader.TakeOther(line, record)) {
          run.Pause();
          WritePriceRecord(writer, record.ticker, record.price, TickerInLine(record, line));
          run.Resume();
        }
      }
      run.Pause();
      return;
    }
  }
  while (ReadSourceLine<kEnd, V>(text, line)) {
    if (reader.Take(line, record))
      WritePriceRecord(writer, record.ticker, record.price, TickerInLine(record, line));
  }
}

template <class Reader>
void ConvertLinesSse2(SourceText& text, Reader& reader, RecordWriter& writer) {
  ConvertLinesWith<Reader, Vectors::Sse2>(text, reader, writer);
}

#if defined(PRICEMILL_AVX2)
template <class Reader>
[[PRICEMILL_AVX2_LOOP]] void ConvertLinesAvx2(SourceText& text, Reader& reader, RecordWriter& writer) {
  ConvertLinesWith<Reader, Vectors::Avx2>(text, reader, writer);
}
#endif

}  // namespace detail

// Every line of the text, with the vectors `vectors` (the widest the processor has unless a
// test says).
template <class Reader>
void ConvertLines(SourceText& text, Reader& reader, RecordWriter& writer, Vectors vectors = BestVectors()) {
#if defined(PRICEMILL_AVX2)
  if (vectors == Vectors::Avx2) return detail::ConvertLinesAvx2(text, reader, writer);
#endif
  (void)vectors;
  detail::ConvertLinesSse2(text, reader, writer);
}

template <class Reader>
RecordPieces ConvertBlock(const LineBlock& block, Reader reader, const RecordWriter& writer,
                          RecordPieces& spent, Vectors vectors = BestVectors()) {
  SourceText text(block.text.get(), block.length);
  RecordWriter records(writer.style(), writer.date(), writer.held());
  records.Reuse(spent);
  ConvertLines(text, reader, records, vectors);
  return records.TakePieces();
}

namespace detail {

// The reader's prologue, then every line of the text: the lines that depend on those
// before them here, the rest by `runBlocks` where the plan says so (RunBlockPipeline), with
// the vectors `vectors`.
template <class Reader>
bool ConvertSource(SourceText& text, Reader& reader, const ConversionPlan& plan, RecordWriter& writer,
                   BlockRunner runBlocks, Vectors vectors = BestVectors()) {
  if (!reader.Prologue(text)) return false;
  SourceLine line;
  PriceRecord record;
  while (!reader.LinesAreIndependent() && ReadSourceLine<LineEndOf<Reader>()>(text, line)) {
    if (reader.Take(line, record)) WritePriceRecord(writer, record.ticker, record.price);
  }
  if (plan.workers > 1 && text.HasAtLeast(plan.parallelFrom)) {
    const BlockConverter convert = [&reader, &writer, vectors](const LineBlock& block, RecordPieces& spent) {
      return ConvertBlock(block, reader, writer, spent, vectors);  // a copy of the reader for each block
    };
    runBlocks(text, plan.blockSize, plan.workers, convert, writer);
  } else {
    ConvertLines(text, reader, writer, vectors);
  }
  return true;
}

}  // namespace detail

// The reader's prologue, then every line of the text, on threads where the plan says so and
// once the reader's lines are independent; false when the prologue failed.
template <class Reader>
bool ConvertSource(SourceText& text, Reader& reader, const ConversionPlan& plan, RecordWriter& writer) {
  return detail::ConvertSource(text, reader, plan, writer, RunBlockPipeline);
}

// The reader's kind of file, by which a file of another service is told: none for a reader
// that a test makes up.
template <class Reader>
constexpr FileKind KindOfReader() {
  if constexpr (requires { Reader::kKind; })
    return Reader::kKind;
  else
    return FileKind::Unknown;
}

// Why a conversion from `input` cannot begin: a file of another kind, or standard output
// that is closed or is the source itself; empty when it can.
std::string RefusalBeforeConverting(HFILE input, FileKind own, bool toStandardOutput);

// `what` and, after a colon, why the last file call failed: "it could not be written: No
// space left on device".
std::string WithFileError(const char* what);

// The path written, its last component as the file's name stands on the disk.
std::string WrittenPath(const std::string& outputPath);

// A journal opened to add to (ConversionOutput::into): the replacement of its file (of a
// link's target), positioned after the journal's bytes, which a thread of its own copies
// into the replacement meanwhile (with a line end after a last line that had none), from
// the moment it is opened; and the prices it holds on the conversion's date.
struct JournalToAddTo {
  HFILE output = HFILE_ERROR;
  std::unique_ptr<HeldPrices> held;
  win16::MappedFile journal;
  std::thread copy;
  bool copied = false;  // the copy's outcome, once joined
  std::string failure;  // why it could not be opened, or copied
  // The copy and the reading of the held prices: the last of them to be done with the
  // journal's bytes gives the mapping back.
  std::atomic<int> readers{2};
  void DoneReading();
  // Waits for the copy; true when every byte of the journal was written.
  bool Finish();
  ~JournalToAddTo() { Finish(); }
};

// Opens the journal at `into` to add records of `style` and `date` to: `output` is
// HFILE_ERROR, with why in `failure`, for a path that names no plain file or cannot be
// read or replaced. On a dry run the journal is only read, and `output` is a stream that
// takes the records and keeps nothing.
std::unique_ptr<JournalToAddTo> OpenJournalToAddTo(const std::string& into, const RecordStyle& style,
                                                   CalendarDate date, bool dryRun);

// The conversion of the files at `sources` by `reader`, in order, with the price date
// `date` (its full year; the CSV record folds it), written where and in the form that `to`
// says: one file beside one source, or all of them into one output or journal, written only
// when every file converted. The result names the first file that failed and why.
template <class Reader>
ConversionResult RunConversions(std::span<const std::string_view> sources, CalendarDate date, Reader reader,
                                const ConversionOutput& to = {}, const ConversionPlan& plan = {}) {
  if (sources.empty() || sources.front().empty()) return ConversionFailed("", "no price file was named");
  for (const std::string_view sourcePath : sources)
    if (sourcePath.size() >= win16::kPathCapacity)
      return ConversionFailed(sourcePath.substr(0, 60), "the path is too long (more than 1023 bytes)");
  const bool keep = to.keepRecords;
  const bool intoJournal = !to.into.empty() && !keep;
  if (sources.size() > 1 && to.path.empty() && !intoJournal && !keep)
    return ConversionFailed("", "several price files are converted into one output or journal");
  std::optional<std::string> outputPath =
      intoJournal || keep ? std::optional(to.into)
      : to.path.empty()   ? MakeOutputPath(sources.front(), InfoOf(to.style.form).extension)
                          : std::optional(to.path);
  if (!outputPath) return ConversionFailed(sources.front(), "the path is too short to be a file's");
  const bool toStandardOutput = *outputPath == "-";
  std::vector<HFILE> inputs;
  const auto closeInputs = [&inputs] {
    for (const HFILE input : inputs) _lclose(input);
    inputs.clear();
  };
  for (const std::string_view sourcePath : sources) {
    const std::string source(sourcePath);
    // Deny-write keeps anyone, this conversion included, from creating over the source.
    const HFILE input = _lopen(source.c_str(), OF_READ | OF_SHARE_DENY_WRITE);
    if (input == HFILE_ERROR) {
      ConversionResult failed = ConversionFailed(source, win16::LastFileError());
      closeInputs();
      return failed;
    }
    inputs.push_back(input);
    if (std::string refusal = RefusalBeforeConverting(input, KindOfReader<Reader>(), toStandardOutput);
        !refusal.empty()) {
      closeInputs();
      return ConversionFailed(source, std::move(refusal));
    }
    // A ".csv" source would be replaced by its own output, and lost: refuse it, under any
    // spelling of the same file.
    if (!toStandardOutput && win16::IsOpenFileAt(input, outputPath->c_str())) {
      closeInputs();
      return ConversionFailed(source, "the output would be the price file itself");
    }
  }
  // A name the file systems cannot hold (255 bytes), as a long source's name with a form's
  // longer extension can be, is refused as what it is, not as the system's error.
  if (const size_t name = outputPath->find_last_of("\\/");
      outputPath->size() - (name + 1) > kLongestFileName) {
    closeInputs();
    return ConversionFailed(*outputPath, "the name is too long (more than 255 bytes)");
  }
  // A file is written whole or not at all: into a new file that takes the output's name only
  // once the conversion has succeeded, so that a failed run leaves an earlier file as it
  // was. Standard output, a FIFO or a device cannot be undone: what was written stays, and a
  // failure shows only in the result.
  // An output named by the caller may be a FIFO or a device, written as a stream; the file
  // beside the source is always a file of its own, and a link at its name is replaced.
  const std::unique_ptr<JournalToAddTo> journal =
      intoJournal ? OpenJournalToAddTo(*outputPath, to.style, date, to.dryRun) : nullptr;
  HeldPrices* const held = journal ? journal->held.get() : nullptr;
  const HFILE output = keep               ? HFILE_ERROR
                       : intoJournal      ? journal->output
                       : toStandardOutput ? win16::kStandardOutput
                       : to.path.empty()  ? win16::CreateReplacement(outputPath->c_str())
                                          : win16::CreateOutput(outputPath->c_str());
  if (output == HFILE_ERROR && !keep) {
    closeInputs();
    return ConversionFailed(*outputPath, intoJournal ? journal->failure : win16::LastFileError());
  }
  const bool stream = toStandardOutput || win16::IsStream(output);
  if (stream) win16::ReadyStreamForWriting(output);

  RecordWriter csv = keep ? RecordWriter(to.style, date) : RecordWriter(output, to.style, date, held);
  ConversionResult result;
  for (size_t i = 0; i < inputs.size() && result.failure.empty(); ++i) {
    const std::uint64_t before = csv.RecordBytes(), heldBefore = held ? held->heldBack() : 0;
    SourceText text(inputs[i]);
    Reader copy = reader;  // each file from the reader's start
    if (held) held->SetNoting(i + 1 < inputs.size());
    const bool read = ConvertSource(text, copy, plan, csv);
    csv.CountHeld();
    if (held) held->HoldWritten();  // the next file adds no second price of these
    const bool none = csv.RecordBytes() == before && !(held && held->heldBack() > heldBefore);
    if (text.failed())  // a read error must not pass for the end of the file
      result = ConversionFailed(sources[i], WithFileError("it could not be read to its end"));
    else if (!read || none)
      result = ConversionFailed(sources[i], "no prices found");
  }
  closeInputs();
  if (keep) {
    if (!result.failure.empty()) return result;
    for (const RecordPiece& piece : csv.TakePieces()) result.records.append(piece.text.get(), piece.length);
    result.path = *outputPath;
    return result;
  }
  // The journal's own bytes are in before anything is decided: the copy writes to the output.
  const bool journalCopied = !journal || journal->Finish();
  // A failed write must not pass for a saved file. With no record, nothing at all is
  // written, not even a form's header line.
  if (!result.failure.empty()) {
    csv.Discard();
  } else if (!csv.Finish()) {
    result = ConversionFailed(*outputPath, WithFileError("it could not be written"));
  } else if (!journalCopied) {
    result = ConversionFailed(*outputPath, journal->failure);
  }
  if (output == win16::kStandardOutput) {
    if (result.failure.empty()) result.path = *outputPath;  // "-"
    return result;
  }
  if (stream) {
    if (_lclose(output) != 0 && result.failure.empty())
      result = ConversionFailed(*outputPath, WithFileError("it could not be written"));
  } else if (!result.failure.empty()) {
    _lclose(output);  // removes the new file
  } else if (!win16::CommitReplacementFile(output)) {
    result = ConversionFailed(*outputPath, WithFileError("it could not be saved"));
  }
  if (result.failure.empty()) result.path = stream || intoJournal ? *outputPath : WrittenPath(*outputPath);
  if (held) result.added = held->added(), result.alreadyHeld = held->heldBack();
  return result;
}

// The conversion of the one file at `sourcePath` (RunConversions).
template <class Reader>
ConversionResult RunConversion(std::string_view sourcePath, CalendarDate date, Reader reader,
                               const ConversionOutput& to = {}, const ConversionPlan& plan = {}) {
  return RunConversions(std::span<const std::string_view>(&sourcePath, 1), date, std::move(reader), to, plan);
}

}  // namespace engine
