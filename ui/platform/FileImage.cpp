/*
 * Loads a whole file into memory; even an empty one gets a non-null buffer.
 */
#include "ui/platform/FileImage.h"

void CFileImage::Load(CFile& file) {
    uint64_t length = file.GetLength();
    m_data.reset(new unsigned char[length ? length : 1]);
    file.Seek(0, CFile::begin);
    m_size = file.Read(m_data.get(), length);
}
