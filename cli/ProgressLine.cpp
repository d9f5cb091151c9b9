#include "cli/ProgressLine.h"

#include <algorithm>

namespace {

constexpr auto SHOW_AFTER = std::chrono::seconds(1);
constexpr auto REDRAW_EVERY = std::chrono::milliseconds(100);

} // namespace

CProgressLine::CProgressLine(const CTerminal& terminal, std::string label, std::string unit)
    : m_terminal(terminal), m_label(std::move(label)), m_unit(std::move(unit)) {}

CProgressLine::~CProgressLine() {
    if (m_drawnWidth > 0)
        m_terminal.ErrorBytes("\r" + std::string(m_drawnWidth, ' ') + "\r");
}

void CProgressLine::Update(uint64_t done, uint64_t total) {
    if (!m_terminal.ShowsProgress() || total == 0)
        return;
    const std::lock_guard<std::mutex> held(m_lock);
    const CClock::time_point now = CClock::now();
    if (now - m_start < SHOW_AFTER || (m_drawnWidth > 0 && now - m_lastDrawn < REDRAW_EVERY))
        return;
    m_lastDrawn = now;
    const bool bytes = m_unit == "MiB";
    const uint64_t shownDone = bytes ? done >> 20 : done;
    const uint64_t shownTotal = bytes ? total >> 20 : total;
    const std::string line =
        "wib2-cli: " + m_label + " " +
        m_terminal.Phrase(MessageId::ProgressOf,
                          {std::to_string(done * 100 / total), std::to_string(shownDone),
                           std::to_string(shownTotal), m_unit});
    const std::string shown = m_terminal.Text(line);
    std::string out = "\r" + shown;
    if (shown.size() < m_drawnWidth)
        out.append(m_drawnWidth - shown.size(), ' ');
    m_drawnWidth = std::max(m_drawnWidth, shown.size());
    m_terminal.ErrorBytes(out);
}
