#pragma once
// The vector intrinsics for functions compiled per instruction set (see engine/cpu_features.h).
// GCC 12 reports the undefined first operand its own AVX-512 intrinsics pass on as maybe
// uninitialized, pointing into its header; the warning is silenced for that header alone.

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
