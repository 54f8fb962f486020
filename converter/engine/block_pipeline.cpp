// The block pipeline; see block_pipeline.h.
#include "converter/engine/block_pipeline.h"

#include <sched.h>

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace engine {
namespace {

// A block on its way: cut, converted, written, then free again for the next block, to which
// it lends its buffer and the buffers of its records.
struct Slot {
  enum State { Free, Cut, Converting, Converted } state = Free;
  LineBlock block;
  CsvPieces records;
  CsvPieces spent;  // records written, their buffers to be used again
};

class Pipeline {
 public:
  Pipeline(SourceText& text, size_t blockSize, unsigned workers, const BlockConverter& convert)
      : blocks_(text, blockSize), convert_(convert), slots_(workers + 2) {}

  // The cutter's loop: waits for a free slot, fills it with the next block.
  void Cut() {
    for (size_t i = 0;; ++i) {
      Slot& slot = slots_[i % slots_.size()];
      LineBlock block;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return slot.state == Slot::Free || stopped_; });
        if (stopped_) return EndCutting(i);
        block = std::move(slot.block);
      }
      const bool more = blocks_.Next(block);
      std::lock_guard<std::mutex> lock(mutex_);
      if (!more) return EndCutting(i);
      slot.block = std::move(block);
      slot.state = Slot::Cut;
      cut_ = i + 1;
      changed_.notify_all();
    }
  }

  // A worker's loop: the next cut block, converted.
  void Convert() {
    for (;;) {
      Slot* slot;
      CsvPieces spent;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return converting_ < cut_ || cuttingEnded_; });
        if (converting_ >= cut_) return;  // cutting has ended and every block is taken
        slot = &slots_[converting_++ % slots_.size()];
        slot->state = Slot::Converting;
        spent = std::move(slot->spent);
      }
      CsvPieces records = convert_(slot->block, spent);
      std::lock_guard<std::mutex> lock(mutex_);
      slot->records = std::move(records);
      slot->state = Slot::Converted;
      changed_.notify_all();
    }
  }

  // The writer's loop, on the caller's thread: each block's records in the order of the file.
  void Write(CsvOutput& csv) {
    for (size_t i = 0;; ++i) {
      Slot& slot = slots_[i % slots_.size()];
      CsvPieces records;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return slot.state == Slot::Converted || (cuttingEnded_ && i >= cut_); });
        if (slot.state != Slot::Converted) return;
        records = std::move(slot.records);
      }
      CsvPieces spent = csv.Write(std::move(records));
      std::lock_guard<std::mutex> lock(mutex_);
      slot.spent = std::move(spent);
      slot.state = Slot::Free;
      changed_.notify_all();
    }
  }

  // No cutter could be started: the workers stop at once.
  void Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    EndCutting(cut_);
  }

 private:
  void EndCutting(size_t blocks) {
    cut_ = blocks;
    cuttingEnded_ = true;
    changed_.notify_all();
  }

  LineBlocks blocks_;
  const BlockConverter& convert_;
  std::vector<Slot> slots_;
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t cut_ = 0;         // blocks cut so far
  size_t converting_ = 0;  // blocks taken by the workers so far
  bool cuttingEnded_ = false;
  bool stopped_ = false;
};

void RunInTurn(SourceText& text, size_t blockSize, const BlockConverter& convert, CsvOutput& csv) {
  LineBlocks blocks(text, blockSize);
  LineBlock block;
  CsvPieces spent;
  while (blocks.Next(block)) spent = csv.Write(convert(block, spent));
}

}  // namespace

unsigned UsableCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? unsigned(count) : 1;
}

void RunBlockPipeline(SourceText& text, size_t blockSize, unsigned workers, bool onThreads,
                      const BlockConverter& convert, CsvOutput& csv) {
  if (!onThreads || workers < 1) return RunInTurn(text, blockSize, convert, csv);
  Pipeline pipeline(text, blockSize, workers, convert);
  std::vector<std::thread> pool;
  // Threads that cannot be had are done without; with none at all, everything is done here.
  for (unsigned i = 0; i < workers; ++i) {
    try {
      pool.emplace_back([&] { pipeline.Convert(); });
    } catch (const std::system_error&) {
      break;
    }
  }
  if (pool.empty()) return RunInTurn(text, blockSize, convert, csv);
  std::thread cutter;
  try {
    cutter = std::thread([&] { pipeline.Cut(); });
  } catch (const std::system_error&) {
    pipeline.Stop();
    for (std::thread& t : pool) t.join();
    return RunInTurn(text, blockSize, convert, csv);
  }
  pipeline.Write(csv);
  cutter.join();
  for (std::thread& t : pool) t.join();
}

}  // namespace engine
