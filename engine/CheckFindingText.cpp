#include "engine/CheckFindingText.h"

#include "engine/SearchEngine.h"
#include "messages/MessageCatalog.h"
#include "platform/HexText.h"
#include "platform/TextCodec.h"

std::string NearestText(const CNearestCandidate& nearest, Language language) {
    return Cp932ToUtf8(FormatMessage(
        MessageId::CheckNearest, language,
        {Hex(nearest.offset, 8), std::to_string(nearest.matched), std::to_string(nearest.fixed)}));
}

std::string MarkedBytes(const CNearestCandidate& nearest) {
    std::string text;
    for (size_t k = 0; k < nearest.bytes.size(); ++k) {
        if (!text.empty())
            text.push_back(' ');
        const std::string hex = HexDigits(nearest.bytes[k], 2);
        text += nearest.differs[k] ? "[" + hex + "]" : hex;
    }
    return text;
}

std::string UncheckedExpectationText(const CExpectationFinding& expectation,
                                     const CValueEntry& entry, Language language) {
    if (expectation.error == SearchError::NoError)
        return expectation.subject + " has no value";
    CSearchFailure failure{expectation.error, entry.GetName()};
    failure.subject = expectation.subject;
    if (expectation.error == SearchError::NameNotFound) {
        failure.detail = expectation.subject; // the unknown name
        failure.subject = entry.GetName();    // the entry that names it
    }
    return failure.Text(language);
}
