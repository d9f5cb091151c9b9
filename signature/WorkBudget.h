#pragma once

#include <cstdint>

// The work a search for a pattern or a place may still do, shared by every step of it.
// Each step spends units (bytes compared, candidates tried, cells aligned) before doing
// the work; once the budget is spent, every later step ends at once, so hostile input
// (uniform bytes that match everywhere) costs a bounded amount of time.
class CWorkBudget {
public:
    explicit CWorkBudget(uint64_t units) : m_left(units) {}

    // The budget for work over files of these sizes, from platform/InputLimits.h.
    static CWorkBudget ForFiles(uint64_t totalSize);

    // Takes units from the budget; false, and spent from then on, when too few are left.
    bool Spend(uint64_t units) {
        if (m_spent || units > m_left) {
            m_left = 0;
            m_spent = true;
            return false;
        }
        m_left -= units;
        return true;
    }
    bool IsSpent() const { return m_spent; }
    uint64_t Left() const { return m_left; }

private:
    uint64_t m_left;
    bool m_spent = false;
};

// Spends from an optional budget: no budget never runs out.
inline bool SpendWork(CWorkBudget* budget, uint64_t units) {
    return !budget || budget->Spend(units);
}
