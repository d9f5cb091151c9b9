#include "cli/TargetHeaders.h"

#include "image/Address.h"
#include "image/SectionName.h"
#include "platform/File.h"

#include <cinttypes>
#include <cstdio>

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

CResult<CImageReading, CUsageError> ReadImageReading(bool mapped, const std::string* baseText) {
    CImageReading reading;
    reading.mapped = mapped;
    if (!baseText)
        return reading;
    if (!mapped)
        return Failure(CUsageError{MessageId::OptionNeedsOption, {"--base", "--mapped"}});
    // Only a number in hex with 0x: a base written in decimal is surely a mistake.
    std::optional<CAddress> base = ParseAddress(*baseText);
    if (!base || base->kind != AddressKind::FileOffset || baseText->size() < 3 ||
        (*baseText)[0] != '0' || ((*baseText)[1] != 'x' && (*baseText)[1] != 'X'))
        return Failure(CUsageError{MessageId::BadBase});
    reading.base = base->value;
    return reading;
}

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

std::string CheckAddressColumn(const CExecutableImage& image, uint64_t offset) {
    std::optional<uint64_t> rva = image.OffsetToRva(offset);
    std::optional<uint64_t> va = image.OffsetToVa(offset);
    if (!rva || !va)
        return "";
    const CImageSection* section = image.SectionAtOffset(offset);
    char text[64];
    std::snprintf(text, sizeof text, " rva:0x%08" PRIX64 " va:0x%" PRIX64, *rva, *va);
    return "\t" + (section ? PrintableSectionName(section->name) : std::string("-")) + text;
}
