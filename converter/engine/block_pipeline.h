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

#include "converter/engine/record_writer.h"
#include "converter/engine/source_text.h"

namespace engine {

// The CPUs this process may run on (its affinity, as taskset sets it), at least 1.
unsigned UsableCpus();

// Converts one block into records in memory; `spent` holds pieces already written, whose
// buffers it may use again (RecordWriter::Reuse).
using BlockConverter = std::function<RecordPieces(const LineBlock& block, RecordPieces& spent)>;

// Converts the rest of `text` in blocks of about `blockSize` characters with `convert` on
// `workers` threads (at least 1), and writes the records to `writer` in file order.
void RunBlockPipeline(SourceText& text, size_t blockSize, unsigned workers, const BlockConverter& convert,
                      RecordWriter& writer);
using BlockRunner = void (*)(SourceText& text, size_t blockSize, unsigned workers,
                             const BlockConverter& convert, RecordWriter& writer);

}  // namespace engine
