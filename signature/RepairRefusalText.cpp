#include "signature/RepairRefusalText.h"

#include "messages/MessageCatalog.h"
#include "platform/HexText.h"
#include "platform/InputLimits.h"
#include "signature/ConfidenceCalibration.h"
#include "signature/internal/ProgramLikeness.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace {

// "5 of 119 (4 %)", or "1 of 5, too few to tell". The percentage is rounded half up
// (never negative) without the maths library.
std::string ShareText(size_t found, size_t sampled, Language language) {
    if (sampled < CProgramLikeness::LEAST_SAMPLES)
        return FormatMessage(MessageId::RepairShareTooFew, language,
                             {std::to_string(found), std::to_string(sampled)});
    const long percent = static_cast<long>(100.0 * found / sampled + 0.5);
    return FormatMessage(MessageId::RepairShare, language,
                         {std::to_string(found), std::to_string(sampled), std::to_string(percent)});
}

} // namespace

std::string RepairOtherCandidatesText(const CRepairResult& result, Language language) {
    if (result.otherCandidates.empty())
        return {};
    // Each as likely as its score's band, and never likelier than the best one, which
    // outranks it (its score is its likeness alone, before the rivals lowered the best's).
    std::string list;
    for (const auto& [offset, score] : result.otherCandidates) {
        char text[48];
        std::snprintf(text, sizeof text, "%s0x%" PRIX64 " (%.3f)", list.empty() ? "" : ", ", offset,
                      std::min(CalibratedConfidence(score), result.confidence));
        list += text;
    }
    return FormatMessage(MessageId::RepairOtherCandidates, language, {list});
}

std::string RepairDifferingBytesText(const CRepairResult& result, Language language) {
    if (result.differingBytes.empty())
        return {};
    std::string list;
    for (uint32_t k : result.differingBytes)
        list += (list.empty() ? "+" : " +") + std::to_string(k);
    return FormatMessage(MessageId::RepairDifferingBytes, language, {list});
}

std::string RepairRefusalMessage(const CRepairResult& result, Language language) {
    const std::string candidate = result.candidate ? Hex(*result.candidate) : std::string();
    switch (result.refusal) {
    case RepairRefusal::None:
        break;
    case RepairRefusal::MalformedPattern:
        return FormatMessage(MessageId::RepairMalformedPattern, language);
    case RepairRefusal::NothingFound:
        return FormatMessage(MessageId::RepairNothingFound, language);
    case RepairRefusal::NothingFoundWorkLimit:
        return FormatMessage(MessageId::RepairNothingFoundWorkLimit, language);
    case RepairRefusal::NothingFoundRepeats:
        return FormatMessage(MessageId::RepairNothingFoundRepeats, language);
    case RepairRefusal::Uncertain:
        return FormatMessage(MessageId::RepairUncertain, language, {candidate});
    case RepairRefusal::UncertainRepeats:
        return FormatMessage(MessageId::RepairUncertainRepeats, language, {candidate});
    case RepairRefusal::UncertainLookalikes:
        return FormatMessage(MessageId::RepairUncertainLookalikes, language, {candidate});
    case RepairRefusal::NoPatternFromStart:
        return FormatMessage(MessageId::RepairNoPatternFromStart, language, {candidate});
    case RepairRefusal::LineTooLong:
        return FormatMessage(MessageId::RepairLineTooLong, language,
                             {std::to_string(MAX_LINE_LENGTH)});
    case RepairRefusal::OffsetBytesDiffer:
        return FormatMessage(MessageId::RepairOffsetBytesDiffer, language, {candidate});
    case RepairRefusal::NeighboursDisagree:
        return FormatMessage(MessageId::RepairNeighboursDisagree, language,
                             {candidate, std::to_string(result.evidenceAgainst),
                              std::to_string(result.evidenceFor + result.evidenceAgainst)});
    case RepairRefusal::AnotherFunctionThere:
        return FormatMessage(MessageId::RepairAnotherFunctionThere, language, {candidate});
    case RepairRefusal::StringsDiffer:
        return FormatMessage(MessageId::RepairStringsDiffer, language,
                             {candidate, std::to_string(result.evidenceAgainst),
                              std::to_string(result.evidenceFor)});
    case RepairRefusal::LookalikesBetweenNeighbours:
        return FormatMessage(MessageId::RepairLookalikesBetweenNeighbours, language,
                             {candidate, std::to_string(result.evidenceAgainst),
                              std::to_string(result.evidenceFor)});
    case RepairRefusal::AnotherProgram: {
        const CRepairShares& shares = result.shares;
        const long least = static_cast<long>(100 * CProgramLikeness::LEAST_SHARED + 0.5);
        return FormatMessage(MessageId::RepairAnotherProgram, language,
                             {ShareText(shares.oldFound, shares.oldSampled, language),
                              ShareText(shares.newFound, shares.newSampled, language),
                              std::to_string(least)});
    }
    }
    return {};
}
