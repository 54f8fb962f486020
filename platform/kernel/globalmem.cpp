// Global memory in one table of the process; see globalmem.h.
#include "platform/kernel/globalmem.h"
#include "platform/kernel/testing.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace {

struct Block {
  std::unique_ptr<char[]> bytes;  // null for a free slot
  int locks = 0;
};
std::vector<Block> blocks;
bool failing = false;

// Handles are index + 1, shifted past the small numbers a program might pass by mistake.
constexpr std::uintptr_t kBase = 0x100;

Block* Find(HGLOBAL memory) {
  const std::uintptr_t value = std::uintptr_t(memory);
  if (value <= kBase || value - kBase > blocks.size()) return nullptr;
  Block& b = blocks[value - kBase - 1];
  return b.bytes ? &b : nullptr;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) {
  if (failing) return nullptr;
  size_t slot = 0;
  while (slot < blocks.size() && blocks[slot].bytes) ++slot;
  if (slot == blocks.size()) {
    if (kBase + blocks.size() + 1 > 0xFFFF) return nullptr;  // no 16-bit handle left
    blocks.emplace_back();
  }
  char* memory = new (std::nothrow) char[bytes ? bytes : 1];
  if (!memory) return nullptr;
  if (flags & GMEM_ZEROINIT) std::fill(memory, memory + (bytes ? bytes : 1), 0);
  blocks[slot] = {std::unique_ptr<char[]>(memory), 0};
  return reinterpret_cast<HGLOBAL>(kBase + slot + 1);
}

void* GlobalLock(HGLOBAL memory) {
  Block* b = Find(memory);
  if (!b) return nullptr;
  ++b->locks;
  return b->bytes.get();
}

BOOL GlobalUnlock(HGLOBAL memory) {
  Block* b = Find(memory);
  if (!b || b->locks == 0) return FALSE;
  return --b->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL memory) {
  Block* b = Find(memory);
  if (!b) return memory;
  b->bytes.reset();
  b->locks = 0;
  return nullptr;
}

namespace win16 {

int LiveGlobalBlocks() {
  return int(std::count_if(blocks.begin(), blocks.end(), [](const Block& b) { return bool(b.bytes); }));
}

void FailGlobalAlloc(bool fail) { failing = fail; }

}  // namespace win16
