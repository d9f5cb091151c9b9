/*
 * Counts the processors this process may run on from its affinity mask, else the hardware's count,
 * and never returns 0.
 */
#include "platform/ProcessorCount.h"

#include <windows.h>

#include <bitset>
#include <thread>

unsigned UsableProcessorCount() {
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<unsigned>(std::bitset<sizeof(DWORD_PTR) * 8>(process).count());
    const unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? count : 1;
}
