// A function marked KESTRIAD_WIDE_VECTORS is built twice, for plain x86-64 and for AVX2,
// and the loader picks the one the processor runs: a loop over bytes that the compiler
// turns into vector code then goes 32 bytes at a time where it can. Elsewhere, and
// under the sanitizers, it is built once.
#pragma once

#if defined(__x86_64__) && defined(__linux__) && !defined(KESTRIAD_SANITIZED)
#define KESTRIAD_WIDE_VECTORS [[gnu::target_clones("avx2", "default")]]
#else
#define KESTRIAD_WIDE_VECTORS
#endif
