// The basic types, handles and constants of the Windows 3.1 API as our programs use them.
//
// The programs are written against these names; the layer defines them itself, with the
// platform's documented values. Integers keep the platform's widths where a program depends
// on them (WORD, a 16-bit signed int as `INT16`); UINT is 32 bits here so that file reads and
// writes may move more than 64 KB at a time.
#pragma once

#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = unsigned int;
using INT16 = std::int16_t;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;

inline constexpr BOOL FALSE = 0;
inline constexpr BOOL TRUE = 1;

// Handles are opaque: each names a slot of one of the layer's tables, never an object a
// program could reach through it. Distinct types keep a window from passing for an instance.
#define WIN16_DECLARE_HANDLE(name) \
  struct name##__;                 \
  using name = name##__*
WIN16_DECLARE_HANDLE(HINSTANCE);

// A file handle of the kernel's file calls; HFILE_ERROR is the failure value of all of them.
using HFILE = int;
inline constexpr HFILE HFILE_ERROR = -1;
