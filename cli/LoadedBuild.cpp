#include "cli/LoadedBuild.h"

#include "cli/ExitStatus.h"
#include "image/ByteSource.h"
#include "platform/PathExists.h"

int LoadBuild(const std::string& path, CLoadedBuild& build, std::string& error) {
    if (!PathFileExists(path) || !build.file.Open(path, CFile::modeRead | CFile::shareDenyNone)) {
        error = "cannot open " + path;
        return EXIT_NO_FILE;
    }
    build.bytes = build.file.ReadWhole();
    CMemoryByteSource source(build.bytes.data(), build.bytes.size());
    if (CImageResult parsed = build.image.Parse(source); !parsed) {
        error = path + ": " + parsed.Error().Message();
        return EXIT_FAILED;
    }
    build.index = std::make_unique<CPairIndex>(build.bytes.data(), build.bytes.size());
    build.calls = std::make_unique<CCallIndex>(build.bytes.data(), build.bytes.size(), build.image);
    build.view = CSignatureFile{build.bytes.data(), build.bytes.size(), &build.image,
                                build.index.get(), build.calls.get()};
    return EXIT_OK;
}
