#include "cli/LoadedBuild.h"

#include "engine/ImageFailureText.h"
#include "platform/PrintableText.h"
#include "platform/TextCodec.h"

CLoadFailure LoadFailureFor(const CBuildLoadFailure& failure) {
    if (failure.error != BuildLoadError::BadImage)
        return CLoadFailure{EXIT_NO_FILE,
                            failure.error == BuildLoadError::NotOpened
                                ? MessageId::TargetNotOpenedNamed
                                : MessageId::TargetNotFoundNamed,
                            {PrintableText(failure.path, PrintableForm::Utf8Text)},
                            std::nullopt};
    return CLoadFailure{EXIT_FAILED,
                        MessageId::FileAndReason,
                        {PrintableText(failure.path, PrintableForm::Utf8Text)},
                        failure.image};
}

std::string CLoadFailure::Text(const CTerminal& terminal) const {
    if (!image)
        return terminal.Phrase(id, details);
    std::vector<std::string> all = details;
    all.push_back(Cp932ToUtf8(ImageFailureMessage(*image, terminal.MessageLanguage())));
    return terminal.Phrase(id, all);
}

CResult<void, CLoadFailure> LoadBuild(const std::string& path, CLoadedBuild& build,
                                      const CImageReading& reading) {
    if (auto loaded = build.Load(path, reading); !loaded)
        return Failure(LoadFailureFor(loaded.Error()));
    return {};
}
