#pragma once

// What the processor and the operating system let code use, for choosing a kernel at
// run time. Each answer is found once and kept; false where the features are not x86's.
bool CpuHasPopcnt();
bool CpuHasSsse3();
bool CpuHasAvx2();
// AVX-512 with its byte and word instructions (AVX-512F and BW).
bool CpuHasAvx512Bw();
