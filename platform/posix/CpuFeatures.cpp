#include "platform/CpuFeatures.h"

// glibc has read the processor's features before the program starts; asking libgcc
// instead runs cpuid again, a dozen times, and in a virtual machine each one exits to the
// hypervisor, which costs more than the rest of a search of a small file.
#if (defined(__x86_64__) || defined(__i386__)) && __has_include(<sys/platform/x86.h>)
// The header is written for C: clang, unlike g++, has no _Bool in C++.
#if defined(__clang__)
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif
#define WIB2_FEATURE(name, gcc) CPU_FEATURE_ACTIVE(name)
#elif defined(__x86_64__) || defined(__i386__)
#define WIB2_FEATURE(name, gcc) (__builtin_cpu_init(), __builtin_cpu_supports(gcc))
#else
#define WIB2_FEATURE(name, gcc) false
#endif

bool CpuHasPopcnt() {
    static const bool has = WIB2_FEATURE(POPCNT, "popcnt");
    return has;
}

bool CpuHasSsse3() {
    static const bool has = WIB2_FEATURE(SSSE3, "ssse3");
    return has;
}

bool CpuHasAvx2() {
    static const bool has = WIB2_FEATURE(AVX2, "avx2");
    return has;
}

bool CpuHasAvx512Bw() {
    static const bool has = WIB2_FEATURE(AVX512BW, "avx512bw");
    return has;
}
