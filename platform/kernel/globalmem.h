// Global memory: blocks handed between programs by a 16-bit handle, as DDE passes its
// commands and data.
#pragma once

#include <cstdint>

#include "platform/kernel/wintypes.h"

WIN16_DECLARE_HANDLE(HGLOBAL);

inline constexpr UINT GMEM_MOVEABLE = 0x0002, GMEM_ZEROINIT = 0x0040, GMEM_DDESHARE = 0x2000;

// A block of `bytes` bytes (zeroed with GMEM_ZEROINIT); its handle fits 16 bits, so that it
// travels in the high word of a DDE message's lParam. Null when it cannot be had.
HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
// The block's memory, valid until it is unlocked as often as it was locked; null for a
// handle that names no block.
void* GlobalLock(HGLOBAL memory);
// FALSE once the block is unlocked as often as it was locked.
BOOL GlobalUnlock(HGLOBAL memory);
// Frees the block; gives null on success, the handle itself when it names no block.
HGLOBAL GlobalFree(HGLOBAL memory);
