// Global atoms: texts shared between the programs by a 16-bit number, as DDE passes its
// application, topic and item names.
#pragma once

#include "platform/kernel/wintypes.h"

using ATOM = WORD;

// Adds `text` (compared without regard to letter case) and gives its atom, counting one more
// use of it when it is there already; 0 for an empty or null text.
ATOM GlobalAddAtom(LPCSTR text);
// Counts one use less; the atom goes with its last use. Gives 0 on success, `atom` itself
// when it names no atom.
ATOM GlobalDeleteAtom(ATOM atom);
// Copies the atom's text into `buffer`, cut to `size` - 1 characters; gives its length, 0
// when the atom names none.
UINT GlobalGetAtomName(ATOM atom, LPSTR buffer, int size);
