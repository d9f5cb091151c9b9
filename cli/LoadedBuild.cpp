/*
 * Reads a whole build into memory, parses its headers and builds the indexes over the same bytes.
 * The steps depend on each other: the indexes and the view hold pointers into bytes and image, so
 * neither may be refilled afterwards.
 */
#include "cli/LoadedBuild.h"

#include "image/ByteSource.h"
#include "platform/PathExists.h"

CResult<void, CLoadFailure> LoadBuild(const std::string& path, CLoadedBuild& build) {
    if (!PathFileExists(path) || !build.file.Open(path, CFile::modeRead | CFile::shareDenyNone))
        return Failure(CLoadFailure{EXIT_NO_FILE, "cannot open " + path});
    build.bytes = build.file.ReadWhole();
    CMemoryByteSource source(build.bytes.data(), build.bytes.size());
    // An unreadable header is a failed command, not a missing file, hence the different status.
    if (CImageResult parsed = build.image.Parse(source); !parsed)
        return Failure(CLoadFailure{EXIT_FAILED, path + ": " + parsed.Error().Message()});
    build.index = std::make_unique<CPairIndex>(build.bytes.data(), build.bytes.size());
    build.calls = std::make_unique<CCallIndex>(build.bytes.data(), build.bytes.size(), build.image);
    build.view = CSignatureFile{build.bytes.data(), build.bytes.size(), &build.image,
                                build.index.get(), build.calls.get()};
    return {};
}
