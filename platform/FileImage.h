#pragma once

#include "platform/File.h"

#include <cstdint>
#include <memory>
#include <string>

// The whole content of an open file, held in memory for searching. Large files are
// mapped read-only rather than copied: the page cache already holds them, while fresh
// memory for a copy costs a page fault per page. Should such a file shrink while it is
// mapped, the lost pages read as zeros instead of stopping the process, and
// CheckIntact reports it.
class CFileImage {
public:
    CFileImage() = default;
    ~CFileImage();
    CFileImage(const CFileImage&) = delete;
    CFileImage& operator=(const CFileImage&) = delete;

    // Reads the file whole from its start. The size is what was actually read, so a
    // file that shrinks meanwhile never leaves unread bytes inside the image.
    // Raises CFileException when the file cannot be read.
    void Load(CFile& file);

    const unsigned char* Data() const { return m_data; }
    uint64_t Size() const { return m_size; }
    bool IsMapped() const { return m_map != nullptr; }

    // False once bytes of a mapped image were found missing from the file.
    bool IsIntact() const;
    // Raises CFileException when the image is not intact: results taken from it are
    // not those of the file.
    void CheckIntact() const;

    // Files from this size on are mapped; smaller ones are read into memory.
    static constexpr uint64_t MAPPING_MIN = 1 << 20;

private:
    void Release();
    void ReadWhole(CFile& file, uint64_t length);

    const unsigned char* m_data = nullptr;
    uint64_t m_size = 0;
    std::unique_ptr<unsigned char[]> m_copy;
    void* m_map = nullptr;
    size_t m_mapLength = 0;
    int m_guardSlot = -1;
    std::string m_path;
};
