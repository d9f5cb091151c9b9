#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

// Square matrix of one-bit flags, one row per entry, stored as 64-bit words so that
// whole rows can be combined and scanned quickly.
class CBitMatrix {
public:
    void Resize(int size) {
        m_size = size;
        m_words = (static_cast<size_t>(size) + 63) / 64;
        m_bits.assign(m_words * static_cast<size_t>(size), 0);
    }
    int Size() const { return m_size; }
    size_t WordsPerRow() const { return m_words; }

    bool Test(int row, int column) const { return (Row(row)[column >> 6] >> (column & 63)) & 1; }
    void Set(int row, int column) { Row(row)[column >> 6] |= uint64_t{1} << (column & 63); }

    uint64_t* Row(int row) { return m_bits.data() + m_words * static_cast<size_t>(row); }
    const uint64_t* Row(int row) const {
        return m_bits.data() + m_words * static_cast<size_t>(row);
    }

    // Calls f(column) for each set flag of the row, in column order.
    template <typename F> void ForEachInRow(int row, F&& f) const {
        const uint64_t* bits = Row(row);
        for (size_t w = 0; w < m_words; ++w) {
            for (uint64_t word = bits[w]; word != 0; word &= word - 1)
                f(static_cast<int>(w * 64 + std::countr_zero(word)));
        }
    }

private:
    int m_size = 0;
    size_t m_words = 0;
    std::vector<uint64_t> m_bits;
};

// The reference matrix: dependsOn(x, y) means the value of x needs the value of y;
// usedBy is its mirror image, usedBy(y, x) == dependsOn(x, y).
struct CReferenceMatrix {
    CBitMatrix dependsOn;
    CBitMatrix usedBy;

    void Resize(int size) {
        dependsOn.Resize(size);
        usedBy.Resize(size);
    }
    void Set(int from, int to) {
        dependsOn.Set(from, to);
        usedBy.Set(to, from);
    }
};
