#include "cli/LoadedBuild.h"

#include "engine/ImageFailureText.h"
#include "platform/PrintableText.h"
#include "platform/TextCodec.h"
#include "signature/BuildLoadText.h"

CLoadFailure LoadFailureFor(const CBuildLoadFailure& failure) {
    const bool badImage = failure.error == BuildLoadError::BadImage;
    return CLoadFailure{badImage ? EXIT_FAILED : EXIT_NO_FILE,
                        BuildLoadMessageId(failure),
                        {PrintableText(failure.path, PrintableForm::Utf8Text)},
                        badImage ? std::optional(failure.image) : std::nullopt};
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
