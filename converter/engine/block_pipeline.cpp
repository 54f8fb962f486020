// The block pipeline; see block_pipeline.h.
#include "converter/engine/block_pipeline.h"

#include <sched.h>

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "converter/engine/testing.h"

namespace engine {
namespace {

// A block on its way: cut (its place known), read and converted, written, then free again
// for the next block, to which it lends its buffer and the buffers of its records.
struct Slot {
  enum State { Free, Cut, Converting, Converted } state = Free;
  std::uint64_t offset = 0;  // the block's place in the text
  size_t length = 0;
  LineBlock block;
  bool ended = false;       // the text ends within the block
  bool readFailed = false;  // its characters could not be read
  RecordPieces records;
  RecordPieces spent;  // records written, their buffers to be used again
};

class Pipeline {
 public:
  Pipeline(LineBlocks& blocks, unsigned workers, const BlockConverter& convert)
      : blocks_(blocks), convert_(convert), slots_(workers + 2) {}

  // The cutter's loop: waits for a free slot, gives it the next block's place.
  void Cut() {
    for (size_t i = 0;; ++i) {
      Slot& slot = slots_[i % slots_.size()];
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return slot.state == Slot::Free || stopped_; });
        if (stopped_) return EndCutting(i);
      }
      std::uint64_t offset;
      size_t length;
      const bool more = blocks_.Next(offset, length);
      std::lock_guard<std::mutex> lock(mutex_);
      if (!more) return EndCutting(i);
      slot.offset = offset;
      slot.length = length;
      slot.state = Slot::Cut;
      cut_ = i + 1;
      changed_.notify_all();
    }
  }

  // A worker's loop: the next cut block, read and converted.
  void Convert() {
    for (;;) {
      Slot* slot;
      RecordPieces spent;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return converting_ < cut_ || cuttingEnded_; });
        if (converting_ >= cut_) return;  // cutting has ended and every block is taken
        slot = &slots_[converting_++ % slots_.size()];
        slot->state = Slot::Converting;
        spent = std::move(slot->spent);
      }
      bool ended = false;
      const bool read = blocks_.Read(slot->offset, slot->length, slot->block, ended);
      RecordPieces records;
      if (read) records = convert_(slot->block, spent);
      std::lock_guard<std::mutex> lock(mutex_);
      slot->records = std::move(records);
      slot->ended = ended;
      slot->readFailed = !read;
      slot->state = Slot::Converted;
      changed_.notify_all();
    }
  }

  // The writer's loop, on the caller's thread: each block's records in the order of the file,
  // up to the block that ends the text; false when a block could not be read.
  bool Write(RecordWriter& csv) {
    for (size_t i = 0;; ++i) {
      Slot& slot = slots_[i % slots_.size()];
      RecordPieces records;
      bool last, readFailed;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return slot.state == Slot::Converted || (cuttingEnded_ && i >= cut_); });
        if (slot.state != Slot::Converted) return true;
        records = std::move(slot.records);
        last = slot.ended;
        readFailed = slot.readFailed;
      }
      if (readFailed) return Stop(), false;
      RecordPieces spent = csv.Write(std::move(records));
      if (last) return Stop(), true;  // what the workers make of later blocks is no text
      std::lock_guard<std::mutex> lock(mutex_);
      slot.spent = std::move(spent);
      slot.state = Slot::Free;
      changed_.notify_all();
    }
  }

  // No more blocks: the cutter stops at once, and the workers once the blocks cut are done.
  void Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    if (!cuttingEnded_) EndCutting(cut_);
    changed_.notify_all();
  }

 private:
  void EndCutting(size_t blocks) {
    cut_ = blocks;
    cuttingEnded_ = true;
    changed_.notify_all();
  }

  LineBlocks& blocks_;
  const BlockConverter& convert_;
  std::vector<Slot> slots_;
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t cut_ = 0;         // blocks cut so far
  size_t converting_ = 0;  // blocks taken by the workers so far
  bool cuttingEnded_ = false;
  bool stopped_ = false;
};

void RunInTurn(LineBlocks& blocks, const BlockConverter& convert, RecordWriter& csv) {
  LineBlock block;
  RecordPieces spent;
  while (blocks.Next(block)) spent = csv.Write(convert(block, spent));
}

}  // namespace

void RunBlocksInTurn(SourceText& text, size_t blockSize, unsigned /*workers*/, const BlockConverter& convert,
                     RecordWriter& writer) {
  LineBlocks blocks(text, blockSize);
  RunInTurn(blocks, convert, writer);
}

unsigned UsableCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? unsigned(count) : 1;
}

void RunBlockPipeline(SourceText& text, size_t blockSize, unsigned workers, const BlockConverter& convert,
                      RecordWriter& csv) {
  LineBlocks blocks(text, blockSize);
  if (workers < 1) return RunInTurn(blocks, convert, csv);
  Pipeline pipeline(blocks, workers, convert);
  std::vector<std::thread> pool;
  // Threads that cannot be had are done without; with none at all, everything is done here.
  for (unsigned i = 0; i < workers; ++i) {
    try {
      pool.emplace_back([&] { pipeline.Convert(); });
    } catch (const std::system_error&) {
      break;
    }
  }
  if (pool.empty()) return RunInTurn(blocks, convert, csv);
  std::thread cutter;
  try {
    cutter = std::thread([&] { pipeline.Cut(); });
  } catch (const std::system_error&) {
    pipeline.Stop();
    for (std::thread& t : pool) t.join();
    return RunInTurn(blocks, convert, csv);
  }
  const bool read = pipeline.Write(csv);
  cutter.join();
  for (std::thread& t : pool) t.join();
  if (!read) text.SetFailed();
}

}  // namespace engine
