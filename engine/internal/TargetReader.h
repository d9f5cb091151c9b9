#pragma once

#include "engine/SearchControl.h"
#include "platform/File.h"

#include <cstdint>
#include <cstring>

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

private:
    CFile* m_file = nullptr;
    const unsigned char* m_image = nullptr;
    uint64_t m_size = 0;
    CSearchControl* m_control = nullptr; // the front end's, when it follows the run
};
