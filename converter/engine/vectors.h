// The width of the vectors with which the per-line loops look at a line: 16 bytes, which
// every x86-64 processor has (SSE2), or 32 where the processor has AVX2. The loop for 32
// bytes is the same code, compiled for AVX2 on its own (PRICEMILL_AVX2_LOOP) and chosen at
// run time, so the program still runs on any x86-64 processor.
#pragma once

namespace engine {

enum class Vectors { Sse2, Avx2 };

#if defined(__x86_64__) && defined(__GNUC__)
// What a function whose code uses 32-byte vectors is compiled for.
#define PRICEMILL_AVX2 gnu::target("avx2,bmi,bmi2")
// A loop compiled for AVX2 with everything it calls that its headers define put into it:
// a function the loop calls is then compiled for AVX2 only as part of the loop, and no
// copy of it that another caller could reach uses AVX2.
#define PRICEMILL_AVX2_LOOP gnu::target("avx2,bmi,bmi2"), gnu::flatten
inline constexpr bool kAvx2Built = true;
#else
inline constexpr bool kAvx2Built = false;
#endif

// The widest vectors this processor has, of those the loops are built for (found once).
inline Vectors BestVectors() {
#if defined(__x86_64__) && defined(__GNUC__)
  static const Vectors best =
      __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2")
          ? Vectors::Avx2
          : Vectors::Sse2;
  return best;
#else
  return Vectors::Sse2;
#endif
}

}  // namespace engine
