#include "signature/LoadedBuild.h"

#include "image/ByteSource.h"
#include "platform/PathExists.h"

CResult<void, CBuildLoadFailure> CLoadedBuild::Load(const std::string& path,
                                                    const CImageReading& reading) {
    if (!PathFileExists(path))
        return Failure(CBuildLoadFailure{BuildLoadError::NotFound, path, {}});
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone))
        return Failure(CBuildLoadFailure{BuildLoadError::NotOpened, path, {}});
    bytes = file.ReadWhole();
    CMemoryByteSource source(bytes.data(), bytes.size());
    if (CImageResult parsed = image.Parse(source, reading); !parsed)
        return Failure(CBuildLoadFailure{BuildLoadError::BadImage, path, parsed.Error()});
    index = std::make_unique<CPairIndex>(bytes.data(), bytes.size());
    calls = std::make_unique<CCallIndex>(bytes.data(), bytes.size(), image);
    view = CSignatureFile{bytes.data(), bytes.size(), &image, index.get(), calls.get()};
    return {};
}
