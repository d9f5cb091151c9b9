#pragma once

#include "ui/platform/File.h"

#include <cstdint>
#include <memory>

// The whole content of an open file, held in memory for searching.
class CFileImage {
public:
    CFileImage() = default;
    CFileImage(const CFileImage&) = delete;
    CFileImage& operator=(const CFileImage&) = delete;

    // Reads the file whole from its start. The size is what was actually read, so a
    // file that shrinks meanwhile never leaves unread bytes inside the image.
    // Raises CFileException when the file cannot be read.
    void Load(CFile& file);

    const unsigned char* Data() const { return m_data.get(); }
    uint64_t Size() const { return m_size; }

private:
    std::unique_ptr<unsigned char[]> m_data;
    uint64_t m_size = 0;
};
