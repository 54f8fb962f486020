// Converting a large price file on several threads while the caller's thread only writes.
//
// One thread cuts the rest of the source text into blocks of whole lines (LineBlocks), which
// costs it a newline search near each block's end; a fixed pool of workers reads the blocks
// from the file, each its own, and converts them, each into records of its own; the caller's
// thread writes the records out in the order of the file, up to the block where the text
// ends. So reading, converting and writing overlap, and the thread that writes the CSV does
// nothing else. Memory stays bounded: a few more blocks than there are workers are in
// flight at a time, and their buffers serve the blocks after them.
#pragma once

#include <functional>

#include "converter/engine/csv_output.h"
#include "converter/engine/source_text.h"

namespace engine {

// The CPUs this process may run on (its affinity, as taskset sets it), at least 1.
unsigned UsableCpus();

// Converts one block into records in memory; `spent` holds pieces already written, whose
// buffers it may use again (CsvOutput::Reuse).
using BlockConverter = std::function<CsvPieces(const LineBlock& block, CsvPieces& spent)>;

// Converts the rest of `text` in blocks of about `blockSize` characters with `convert` on
// `workers` threads (at least 1), and writes the records to `csv` in file order. With
// `onThreads` false every block is cut, converted and written in turn on this thread.
void RunBlockPipeline(SourceText& text, size_t blockSize, unsigned workers, bool onThreads,
                      const BlockConverter& convert, CsvOutput& csv);

}  // namespace engine
