#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A table of a tool window (check, repair), as the views draw it: column titles and
// rows of UTF-8 cells. A marked row stands out (a failed entry); a tickable row has a
// box the user may tick (an entry a repair writes). The presenter fills and sorts it;
// the views only draw it and pass clicks on.
struct CToolTableRow {
    std::vector<std::string> cells;
    bool marked = false;
    bool tickable = false;
    bool ticked = false;
    // The row's place in the order it was made, which sorting does not change.
    size_t key = 0;
};

class CToolTable {
public:
    CToolTable() = default;
    explicit CToolTable(std::vector<std::string> columns) : m_columns(std::move(columns)) {}

    const std::vector<std::string>& Columns() const { return m_columns; }
    const std::vector<CToolTableRow>& Rows() const { return m_rows; }
    // Adds a row at the end, its key the number of rows before it.
    CToolTableRow& AddRow(std::vector<std::string> cells, bool marked = false);
    // The row of that key, or nullptr.
    CToolTableRow* FindRow(size_t key);
    const CToolTableRow* FindRow(size_t key) const;

    // Orders the rows by one column, stably: cells that are numbers (decimal, or hex
    // with 0x, rva:0x or va:0x) by value and before text, the rest as text. The same
    // column twice in a row reverses the order.
    void SortBy(size_t column);
    // The table as text for the clipboard: the titles, then every row, cells separated
    // by tabs, lines by line feeds.
    std::string AsText() const;

private:
    std::vector<std::string> m_columns;
    std::vector<CToolTableRow> m_rows;
    size_t m_sortColumn = static_cast<size_t>(-1);
    bool m_descending = false;
};
