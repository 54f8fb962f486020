// Global atoms and global memory as DDE uses them: one atom per text whatever its letter
// case, counted uses, and blocks whose handles fit 16 bits.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/kernel/atom.h"
#include "platform/kernel/globalmem.h"
#include "platform/kernel/testing.h"

namespace {

// The live count is taken before the first add and compared at the end, so atoms already present
// do not matter, but each successful add here needs its own delete. Two adds give one atom with
// two uses.
TEST(GlobalAtoms, OneAtomPerTextWithItsUsesCounted) {
  const int live = win16::LiveAtomCount();
  const ATOM first = GlobalAddAtom("PROGMAN");
  const ATOM second = GlobalAddAtom("progman");
  ASSERT_NE(first, 0);
  EXPECT_EQ(first, second) << "the same text, whatever its case";
  // String atoms start at 0xC000; smaller values are integer atoms.
  EXPECT_GE(first, 0xC000);
  char name[16];
  EXPECT_EQ(GlobalGetAtomName(first, name, sizeof name), 7u);
  EXPECT_STREQ(name, "PROGMAN") << "the text as first added";
  // A size of 4 leaves room for three letters and the closing null, which the returned length
  // leaves out.
  EXPECT_EQ(GlobalGetAtomName(first, name, 4), 3u) << "cut to the buffer";
  EXPECT_STREQ(name, "PRO");
  EXPECT_EQ(GlobalDeleteAtom(first), 0);
  EXPECT_EQ(GlobalGetAtomName(first, name, sizeof name), 7u) << "one use is left";
  EXPECT_EQ(GlobalDeleteAtom(second), 0);
  EXPECT_EQ(GlobalGetAtomName(first, name, sizeof name), 0u) << "gone with its last use";
  // GlobalDeleteAtom gives 0 on success and hands the atom back on failure.
  EXPECT_EQ(GlobalDeleteAtom(first), first) << "a stale atom";
  EXPECT_EQ(GlobalAddAtom(""), 0);
  EXPECT_EQ(win16::LiveAtomCount(), live);
}

TEST(GlobalMemory, BlocksLockUnlockAndFree) {
  const int live = win16::LiveGlobalBlocks();
  const HGLOBAL memory = GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE | GMEM_ZEROINIT, 200);
  ASSERT_NE(memory, nullptr);
  EXPECT_LE(std::uintptr_t(memory), 0xFFFFu) << "fits the high word of lParam";
  char* text = static_cast<char*>(GlobalLock(memory));
  ASSERT_NE(text, nullptr);
  // Byte 199 is the last of the 200 asked for, zero because of GMEM_ZEROINIT.
  EXPECT_EQ(text[199], 0);
  std::strcpy(text, "[CreateGroup(Pricemill)]");
  // FALSE is success here: the only lock is gone and the count is zero.
  EXPECT_FALSE(GlobalUnlock(memory));
  EXPECT_STREQ(static_cast<char*>(GlobalLock(memory)), "[CreateGroup(Pricemill)]");
  GlobalUnlock(memory);
  EXPECT_EQ(GlobalFree(memory), nullptr);
  EXPECT_EQ(GlobalLock(memory), nullptr) << "a freed block";
  // GlobalFree returns null on success and the handle itself on failure.
  EXPECT_EQ(GlobalFree(memory), memory);
  EXPECT_EQ(win16::LiveGlobalBlocks(), live);
}

}  // namespace
