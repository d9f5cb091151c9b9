#include "ui/presenter/ToolTable.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

namespace {

// A cell's value when it is a number as the tables write them.
std::optional<uint64_t> NumberIn(std::string_view cell) {
    for (const std::string_view prefix : {"rva:", "va:"})
        if (cell.substr(0, prefix.size()) == prefix)
            cell.remove_prefix(prefix.size());
    int base = 10;
    if (cell.size() > 2 && cell[0] == '0' && (cell[1] == 'x' || cell[1] == 'X')) {
        cell.remove_prefix(2);
        base = 16;
    }
    if (cell.empty() || cell.size() > 16)
        return std::nullopt;
    uint64_t value = 0;
    for (const char c : cell) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        if (base == 10 && value > (UINT64_MAX - digit) / 10)
            return std::nullopt;
        value = value * base + digit;
    }
    return value;
}

std::string_view CellOf(const CToolTableRow& row, size_t column) {
    return column < row.cells.size() ? std::string_view(row.cells[column]) : std::string_view();
}

bool Before(std::string_view a, std::string_view b) {
    const std::optional<uint64_t> x = NumberIn(a), y = NumberIn(b);
    if (x && y)
        return *x < *y;
    if (x || y)
        return x.has_value();
    return a < b;
}

} // namespace

CToolTableRow& CToolTable::AddRow(std::vector<std::string> cells, bool marked) {
    CToolTableRow row;
    row.cells = std::move(cells);
    row.marked = marked;
    row.key = m_rows.size();
    m_rows.push_back(std::move(row));
    return m_rows.back();
}

CToolTableRow* CToolTable::FindRow(size_t key) {
    for (CToolTableRow& row : m_rows)
        if (row.key == key)
            return &row;
    return nullptr;
}

const CToolTableRow* CToolTable::FindRow(size_t key) const {
    return const_cast<CToolTable*>(this)->FindRow(key);
}

void CToolTable::SortBy(size_t column) {
    m_descending = column == m_sortColumn && !m_descending;
    m_sortColumn = column;
    std::stable_sort(
        m_rows.begin(), m_rows.end(),
        [column, descending = m_descending](const CToolTableRow& a, const CToolTableRow& b) {
            return descending ? Before(CellOf(b, column), CellOf(a, column))
                              : Before(CellOf(a, column), CellOf(b, column));
        });
}

std::string CToolTable::AsText() const {
    std::string text;
    auto line = [&text](const std::vector<std::string>& cells) {
        for (size_t i = 0; i < cells.size(); ++i) {
            if (i > 0)
                text += '\t';
            // A cell never breaks the line or the columns it stands in.
            for (const char c : cells[i])
                text += c == '\t' || c == '\n' || c == '\r' ? ' ' : c;
        }
        text += '\n';
    };
    line(m_columns);
    for (const CToolTableRow& row : m_rows)
        line(row.cells);
    return text;
}
