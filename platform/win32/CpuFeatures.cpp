#include "platform/CpuFeatures.h"

// libgcc's check of the processor and of the registers the system saves.
#if defined(__x86_64__) || defined(__i386__)
#define WIB2_FEATURE(gcc) (__builtin_cpu_init(), __builtin_cpu_supports(gcc) != 0)
#else
#define WIB2_FEATURE(gcc) false
#endif

bool CpuHasPopcnt() {
    static const bool has = WIB2_FEATURE("popcnt");
    return has;
}

bool CpuHasSsse3() {
    static const bool has = WIB2_FEATURE("ssse3");
    return has;
}

bool CpuHasAvx2() {
    static const bool has = WIB2_FEATURE("avx2");
    return has;
}

bool CpuHasAvx512Bw() {
    static const bool has = WIB2_FEATURE("avx512bw");
    return has;
}
