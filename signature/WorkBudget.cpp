/*
 * Sizes a work budget from the files' total bytes, clamping both the product and the sum so that
 * neither wraps round to a tiny budget.
 */
#include "signature/WorkBudget.h"

#include "platform/InputLimits.h"

#include <algorithm>

CWorkBudget CWorkBudget::ForFiles(uint64_t totalSize) {
    const uint64_t perByte = totalSize > UINT64_MAX / SIGNATURE_WORK_PER_FILE_BYTE
                                 ? UINT64_MAX - SIGNATURE_WORK_BASE
                                 : totalSize * SIGNATURE_WORK_PER_FILE_BYTE;
    return CWorkBudget(SIGNATURE_WORK_BASE + std::min(perByte, UINT64_MAX - SIGNATURE_WORK_BASE));
}
