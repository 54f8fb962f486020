// Global atoms in one table of the process; see atom.h. Atoms 0xC000 and up, as the
// platform's string atoms are.
#include "platform/kernel/atom.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/testing.h"
#include "platform/kernel/text.h"

namespace {

struct Entry {
  std::string text;
  int uses = 0;  // 0 for a free slot
};
std::vector<Entry> atoms;
constexpr ATOM kFirst = 0xC000;

bool SameText(const std::string& a, const char* b) { return win16::EqualsIgnoringAsciiCase(a, b); }

Entry* Find(ATOM atom) {
  if (atom < kFirst || size_t(atom - kFirst) >= atoms.size()) return nullptr;
  Entry& e = atoms[atom - kFirst];
  return e.uses > 0 ? &e : nullptr;
}

}  // namespace

ATOM GlobalAddAtom(LPCSTR text) {
  if (!text || !*text) return 0;
  for (size_t i = 0; i < atoms.size(); ++i) {
    if (atoms[i].uses > 0 && SameText(atoms[i].text, text)) {
      ++atoms[i].uses;
      return ATOM(kFirst + i);
    }
  }
  size_t slot = 0;
  while (slot < atoms.size() && atoms[slot].uses > 0) ++slot;
  if (slot == atoms.size()) {
    if (atoms.size() >= 0x3FFF) return 0;  // the platform's table is full
    atoms.emplace_back();
  }
  atoms[slot] = {text, 1};
  return ATOM(kFirst + slot);
}

ATOM GlobalDeleteAtom(ATOM atom) {
  Entry* e = Find(atom);
  if (!e) return atom;
  if (--e->uses == 0) e->text.clear();
  return 0;
}

UINT GlobalGetAtomName(ATOM atom, LPSTR buffer, int size) {
  const Entry* e = Find(atom);
  if (!e || !buffer || size <= 0) return 0;
  return UINT(win16::CopyCut(e->text, buffer, size_t(size)));
}

namespace win16 {

int LiveAtomCount() {
  return int(std::count_if(atoms.begin(), atoms.end(), [](const Entry& e) { return e.uses > 0; }));
}

}  // namespace win16
