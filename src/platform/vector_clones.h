#pragma once

// For loops written on GCC's vector types. On x86-64 a function marked VECTOR_CLONES is
// built twice, for the baseline and for AVX2/FMA machines, and the loader picks the one the
// processor runs. VECTOR_INLINE helpers are always inlined into their callers, so their
// vector return values never cross a function boundary (a file of such helpers may silence
// GCC's ABI note with `#pragma GCC diagnostic ignored "-Wpsabi"`). A ThreadSanitizer build
// has the baseline only: the loader runs the picking code before that sanitizer is set up.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define VECTOR_CLONES
#endif
#define VECTOR_INLINE inline __attribute__((always_inline))
