#include "platform/FileImage.h"

#include <cstdint>
#include <new>

// On Windows the image is always a copy in memory: a mapped file that shrinks raises an
// exception on access that would have to be caught around every search, and a copy
// reads at the speed of the file cache anyway.
CFileImage::~CFileImage() {
    Release();
}

void CFileImage::Release() {
    m_copy.reset();
    m_data = nullptr;
    m_size = 0;
}

void CFileImage::Load(CFile& file) {
    Release();
    m_path = file.GetFilePath();
    ReadWhole(file, file.GetLength());
}

void CFileImage::ReadWhole(CFile& file, uint64_t length) {
    if (length > SIZE_MAX)
        throw std::bad_alloc();
    m_copy.reset(new unsigned char[length ? static_cast<size_t>(length) : 1]);
    file.Seek(0, CFile::begin);
    m_size = file.Read(m_copy.get(), length);
    m_data = m_copy.get();
}

bool CFileImage::IsIntact() const {
    return true;
}

void CFileImage::CheckIntact() const {}
