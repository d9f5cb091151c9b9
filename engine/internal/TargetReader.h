#pragma once

#include "engine/SearchControl.h"
#include "platform/File.h"
#include "platform/ProcessMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

// Where a run reads its target: a file, piece by piece by offset, or an image already
// in memory. Empty (size 0) until the run measures its target.
class CTargetReader {
public:
    CTargetReader() = default;
    CTargetReader(const unsigned char* image, uint64_t size) : m_image(image), m_size(size) {}
    explicit CTargetReader(CFile& file, CSearchControl* control = nullptr)
        : m_file(&file), m_size(file.GetLength()), m_control(control) {}

    uint64_t Size() const { return m_size; }

    // Exactly count bytes from offset on; a file that ends sooner raises the platform's
    // read error, and a cancelled run CSearchCancelled. Safe from two threads at once:
    // files are read by offset.
    void Read(uint64_t offset, unsigned char* buffer, uint64_t count) const {
        if (m_file) {
            if (m_control && m_control->IsCancelled())
                throw CSearchCancelled();
            m_file->ReadExactlyAt(offset, buffer, count);
            if (m_control)
                m_control->Reached(offset + count, m_size);
            return;
        }
        std::memcpy(buffer, m_image + offset, static_cast<size_t>(count));
    }

    // The ranges of a process's module that could not be read (ascending, disjoint),
    // which hold zeros in the target and which no match and no value may take.
    void SetUnreadable(std::span<const CByteRange> ranges) { m_unreadable = ranges; }
    bool HasUnreadable() const { return !m_unreadable.empty(); }
    // The first and the last unreadable range that [offset, offset + count) meets.
    std::optional<CByteRange> FirstUnreadableIn(uint64_t offset, uint64_t count) const {
        const auto at = std::partition_point(
            m_unreadable.begin(), m_unreadable.end(),
            [offset](const CByteRange& range) { return range.offset + range.size <= offset; });
        if (at == m_unreadable.end() || count == 0 || at->offset >= offset + count)
            return std::nullopt;
        return *at;
    }
    std::optional<CByteRange> LastUnreadableIn(uint64_t offset, uint64_t count) const {
        const auto after = std::partition_point(
            m_unreadable.begin(), m_unreadable.end(),
            [end = offset + count](const CByteRange& range) { return range.offset < end; });
        if (after == m_unreadable.begin() || count == 0)
            return std::nullopt;
        const CByteRange& last = *(after - 1);
        if (last.offset + last.size <= offset)
            return std::nullopt;
        return last;
    }
    bool IsReadable(uint64_t offset, uint64_t count) const {
        return !FirstUnreadableIn(offset, count);
    }

private:
    CFile* m_file = nullptr;
    const unsigned char* m_image = nullptr;
    uint64_t m_size = 0;
    CSearchControl* m_control = nullptr; // the front end's, when it follows the run
    std::span<const CByteRange> m_unreadable;
};
