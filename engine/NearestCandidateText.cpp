#include "engine/NearestCandidateText.h"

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
