#include "cli/LoadedBuild.h"

CLoadFailure LoadFailureFor(const CBuildLoadFailure& failure) {
    if (failure.error == BuildLoadError::NotOpened)
        return CLoadFailure{EXIT_NO_FILE, "cannot open " + failure.path};
    return CLoadFailure{EXIT_FAILED, failure.path + ": " + failure.image.Message()};
}

CResult<void, CLoadFailure> LoadBuild(const std::string& path, CLoadedBuild& build,
                                      const CImageReading& reading) {
    if (auto loaded = build.Load(path, reading); !loaded)
        return Failure(LoadFailureFor(loaded.Error()));
    return {};
}
