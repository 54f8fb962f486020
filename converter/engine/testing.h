// What the engine offers its tests and fuzz targets and nothing else: a large conversion's
// blocks cut and converted exactly as the workers get them, but one after another on the
// caller's thread, so that a fuzz target checks the cutting thousands of times a second.
// The converter never calls these.
#pragma once

#include "converter/engine/block_pipeline.h"
#include "converter/engine/conversion_frame.h"

namespace engine {

// RunBlockPipeline's work on this thread alone: every block cut, converted and written in
// turn (`workers` is not used).
void RunBlocksInTurn(SourceText& text, size_t blockSize, unsigned workers, const BlockConverter& convert,
                     RecordWriter& writer);

// ConvertSource with its blocks converted in turn on this thread (RunBlocksInTurn), its lines
// looked at with the vectors given.
template <class Reader>
bool ConvertSourceInTurn(SourceText& text, Reader& reader, const ConversionPlan& plan, RecordWriter& writer,
                         Vectors vectors = BestVectors()) {
  return detail::ConvertSource(text, reader, plan, writer, RunBlocksInTurn, vectors);
}

}  // namespace engine
