#include "image/TargetHeaders.h"

#include "platform/File.h"

namespace {

// Header bytes read on demand from an open file.
class CFileByteSource : public CByteSource {
public:
    explicit CFileByteSource(CFile& file) : m_file(file), m_size(file.GetLength()) {}
    uint64_t Size() const override { return m_size; }
    bool Read(uint64_t offset, void* out, size_t length) const override {
        if (offset > m_size || length > m_size - offset)
            return false;
        try {
            m_file.Seek(static_cast<int64_t>(offset), CFile::begin);
            return m_file.Read(out, length) == length;
        } catch (const CFileException&) {
            return false;
        }
    }

private:
    CFile& m_file;
    uint64_t m_size;
};

} // namespace

CResult<CExecutableImage, CImageFailure> LoadTargetHeaders(const std::string& path,
                                                           const CImageReading& reading) {
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone))
        return CExecutableImage();
    return LoadTargetHeaders(file, reading);
}

CResult<CExecutableImage, CImageFailure> LoadTargetHeaders(CFile& file,
                                                           const CImageReading& reading) {
    CExecutableImage image;
    try {
        CFileByteSource source(file);
        if (CImageResult parsed = image.Parse(source, reading); !parsed)
            return Failure(parsed.Error());
    } catch (const CFileException&) {
        image = CExecutableImage();
    }
    return image;
}

CExecutableImage ReadTargetHeaders(const std::string& path, const CImageReading& reading) {
    CResult<CExecutableImage, CImageFailure> headers = LoadTargetHeaders(path, reading);
    return headers ? std::move(*headers) : CExecutableImage();
}
