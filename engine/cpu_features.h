#pragma once
// Processor features chosen at run time: the build targets every x86-64, and code for newer
// vector units is compiled per function and used only where the processor has them.

// Marks a function compiled for AVX2; call it only when HaveAvx2().
#define MONDORAY_AVX2 __attribute__((target("avx2")))
// Marks a function compiled for AVX2 with fused multiply-add; call it only when HaveAvx2Fma().
#define MONDORAY_AVX2_FMA __attribute__((target("avx2,fma")))
// Marks a function compiled for AVX-512 (foundation); call it only when HaveAvx512().
#define MONDORAY_AVX512 __attribute__((target("avx512f")))
// Marks a function compiled for AVX-512 with byte permutes; call it only when HaveAvx512Bytes().
#define MONDORAY_AVX512_BYTES __attribute__((target("avx512f,avx512bw,avx512vbmi")))
// The same with bit deposit and extract, which are quick on every processor that has the above;
// call it only when HaveAvx512Bits().
#define MONDORAY_AVX512_BITS __attribute__((target("avx512f,avx512bw,avx512vbmi,bmi2,popcnt")))

namespace mondoray {

bool HaveAvx2();
bool HaveAvx2Fma();
bool HaveAvx512();
bool HaveAvx512Bytes();
bool HaveAvx512Bits();

}  // namespace mondoray
