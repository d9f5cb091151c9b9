#pragma once

#include "cli/Terminal.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

// One line of progress on standard error for work that may take a while: shown only
// when the terminal shows progress (standard error is a terminal, no --quiet) and only
// once the work has lasted about a second, redrawn in place at most ten times a second,
// and wiped when the work ends. Update may be called from any thread.
class CProgressLine {
public:
    // label: what is being done (UTF-8, in the terminal's language); unit: what done and
    // total count ("MiB" divides byte counts, anything else is shown as it stands).
    CProgressLine(const CTerminal& terminal, std::string label, std::string unit);
    ~CProgressLine();
    CProgressLine(const CProgressLine&) = delete;
    CProgressLine& operator=(const CProgressLine&) = delete;

    void Update(uint64_t done, uint64_t total);

private:
    using CClock = std::chrono::steady_clock;

    const CTerminal& m_terminal;
    std::string m_label;
    std::string m_unit;
    std::mutex m_lock;
    CClock::time_point m_start = CClock::now();
    CClock::time_point m_lastDrawn;
    size_t m_drawnWidth = 0; // 0: nothing on the line
};
