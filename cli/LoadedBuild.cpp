#include "cli/LoadedBuild.h"

#include "platform/PathExists.h"
#include "platform/PrintableText.h"

CLoadFailure LoadFailureFor(const CBuildLoadFailure& failure) {
    if (failure.error == BuildLoadError::NotOpened)
        return CLoadFailure{EXIT_NO_FILE,
                            PathFileExists(failure.path) ? MessageId::TargetNotOpenedNamed
                                                         : MessageId::TargetNotFoundNamed,
                            {PrintableText(failure.path, PrintableForm::Utf8Text)}};
    return CLoadFailure{
        EXIT_FAILED,
        MessageId::FileAndReason,
        {PrintableText(failure.path, PrintableForm::Utf8Text), failure.image.Message()}};
}

CResult<void, CLoadFailure> LoadBuild(const std::string& path, CLoadedBuild& build,
                                      const CImageReading& reading) {
    if (auto loaded = build.Load(path, reading); !loaded)
        return Failure(LoadFailureFor(loaded.Error()));
    return {};
}
