#pragma once
// Processor features chosen at run time: the build targets every x86-64, and code for newer
// vector units is compiled per function and used only where the processor has them.

// Marks a function compiled for AVX2; call it only when HaveAvx2().
#define MONDORAY_AVX2 __attribute__((target("avx2")))

namespace mondoray {

bool HaveAvx2();

}  // namespace mondoray
