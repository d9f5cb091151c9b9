/*
 * Keeps the furthest read offset as an atomic maximum, so that only a read that raises it reports
 * progress.
 */
#include "engine/SearchControl.h"

void CSearchControl::Reached(uint64_t end, uint64_t total) {
    uint64_t furthest = m_furthest.load(std::memory_order_relaxed);
    while (end > furthest) {
        if (m_furthest.compare_exchange_weak(furthest, end, std::memory_order_relaxed)) {
            if (m_onProgress)
                m_onProgress(end, total);
            return;
        }
    }
}
