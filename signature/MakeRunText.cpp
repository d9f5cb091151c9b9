#include "signature/MakeRunText.h"

#include "messages/MessageCatalog.h"
#include "platform/HexText.h"
#include "platform/InputLimits.h"

std::string MakeAddressMessage(const CMakeAddressFailure& failure, Language language) {
    if (failure.error == MakeAddressError::Bad)
        return FormatMessage(MessageId::MakeBadAddress, language, {failure.text});
    const std::string& digits = failure.digits;
    std::string decimalReading = digits;
    if (const std::optional<CAddress> decimal = ParseAddress(digits))
        decimalReading += " (" + Hex(decimal->value) + ")";
    std::string hexReading = "0x" + digits;
    if (const std::optional<CAddress> hex = ParseAddress("0x" + digits))
        hexReading += " (" + std::to_string(hex->value) + ")";
    return FormatMessage(MessageId::MakeAmbiguousAddress, language,
                         {failure.text, decimalReading, hexReading, failure.prefix + "0x" + digits,
                          failure.prefix + digits});
}

std::string MakeFailureMessage(const CMakeFailure& failure, Language language) {
    const std::string address = Hex(failure.address);
    switch (failure.error) {
    case MakeError::OutsideFile:
        return FormatMessage(MessageId::MakeOutsideFile, language, {address});
    case MakeError::NotCode:
        if (failure.section)
            return FormatMessage(MessageId::MakeNotCodeSection, language,
                                 {address, *failure.section});
        return FormatMessage(MessageId::MakeNotCodeNoSection, language, {address});
    case MakeError::NotInOtherBuild:
        return FormatMessage(failure.others == 1 ? MessageId::MakeNoCounterpart
                                                 : MessageId::MakeNoCounterpartOfMany,
                             language, {Hex(failure.start)});
    case MakeError::NotUnique: {
        const std::string scope = failure.others == 0 ? std::string()
                                  : failure.others == 1
                                      ? FormatMessage(MessageId::MakeInBothBuilds, language)
                                      : FormatMessage(MessageId::MakeInEveryBuild, language);
        const std::string cause =
            failure.repeats ? FormatMessage(MessageId::MakeBytesRepeat, language) : std::string();
        return FormatMessage(MessageId::MakeNotUnique, language,
                             {std::to_string(failure.maxLength), Hex(failure.start), scope, cause});
    }
    case MakeError::WorkLimit:
        return FormatMessage(MessageId::MakeWorkLimit, language, {address});
    }
    return {};
}

std::string EntryFailureMessage(const CEntryFailure& failure, Language language) {
    const std::string address = Hex(failure.address);
    switch (failure.error) {
    case EntryError::FollowThroughReference:
        return FormatMessage(MessageId::MakeFollowThroughReference, language,
                             {Hex(failure.target), address});
    case EntryError::FollowNeedsCode:
        return FormatMessage(MessageId::MakeFollowNeedsCode, language);
    case EntryError::NoRelativeField:
        return FormatMessage(MessageId::MakeNoRelativeField, language, {address});
    case EntryError::RvaNeedsImage:
        return FormatMessage(MessageId::MakeRvaNeedsImage, language);
    case EntryError::VaNeedsImage:
        return FormatMessage(MessageId::MakeVaNeedsImage, language);
    case EntryError::InstructionNotInSection:
        return FormatMessage(MessageId::MakeInstructionNotInSection, language, {address});
    case EntryError::NotInSection:
        return FormatMessage(MessageId::MakeAddressNotInSection, language, {address});
    case EntryError::TargetNotInSection:
        return FormatMessage(MessageId::MakeTargetNotInSection, language,
                             {address, Hex(failure.targetRva)});
    case EntryError::BigEndianHeaders:
        return FormatMessage(MessageId::MakeBigEndianHeaders, language);
    }
    return {};
}

std::string MakeRunFailureMessage(const CMakeRunFailure& failure, Language language) {
    switch (failure.error) {
    case MakeRunError::NoPattern:
        return MakeFailureMessage(failure.make, language);
    case MakeRunError::NoEntries:
        return EntryFailureMessage(failure.entries, language);
    case MakeRunError::NameTooLong:
        return FormatMessage(MessageId::MakeNameTooLong, language,
                             {std::to_string(failure.count), std::to_string(MAX_NAME_LENGTH)});
    case MakeRunError::BuildsTooLarge:
        return FormatMessage(MessageId::MakeBuildsTooLarge, language,
                             {std::to_string(failure.count), std::to_string(MAKE_MAX_BUILD_BYTES)});
    case MakeRunError::NotGivenBack:
        if (failure.given)
            return FormatMessage(MessageId::MakeNotGivenBack, language,
                                 {Hex(*failure.given), Hex(failure.expected)});
        return FormatMessage(MessageId::MakeNothingGivenBack, language, {Hex(failure.expected)});
    case MakeRunError::NameTaken:
        return FormatMessage(MessageId::MakeNameTaken, language, {failure.name});
    case MakeRunError::TooManyEntries:
        return FormatMessage(MessageId::MakeListTooManyEntries, language,
                             {std::to_string(MAX_ENTRIES), std::to_string(failure.count)});
    case MakeRunError::NotX86:
    case MakeRunError::BuildNotLoaded:
    case MakeRunError::AddressNotMapped:
    case MakeRunError::Fragile:
        break;
    }
    return {};
}

std::string MakeWarningMessage(const CMakeWarning& warning, Language language) {
    switch (warning.warning) {
    case MakeWarning::KeepsMovingBytes:
        return FormatMessage(MessageId::MakeKeepsMovingBytes, language, {warning.name});
    case MakeWarning::FewFixedBytes:
        return FormatMessage(warning.count == 1 ? MessageId::MakeOneFixedByte
                                                : MessageId::MakeFewFixedBytes,
                             language, {warning.name, std::to_string(warning.count)});
    case MakeWarning::OtherFunction:
        return FormatMessage(MessageId::MakeOtherFunction, language, {warning.name});
    case MakeWarning::MappingUnknown:
        return FormatMessage(MessageId::MakeMappingUnknown, language, {warning.name});
    case MakeWarning::StartsBefore:
        return FormatMessage(
            MessageId::MakeStartsBefore, language,
            {warning.name, HexDigits(warning.count), warning.name, HexDigits(warning.count)});
    }
    return {};
}

std::string MakeWarningLine(const CMakeWarning& warning, Language language) {
    return FormatMessage(MessageId::WarningLine, language, {MakeWarningMessage(warning, language)});
}

std::string AddressListMessage(const CAddressListFailure& failure, Language language) {
    switch (failure.error) {
    case AddressListError::TooLarge:
        return FormatMessage(
            MessageId::MakeListTooLarge, language,
            {std::to_string(failure.count), std::to_string(MAKE_MAX_ADDRESS_LIST_BYTES)});
    case AddressListError::TooMany:
        return FormatMessage(MessageId::MakeListTooMany, language,
                             {std::to_string(MAKE_MAX_ADDRESSES)});
    case AddressListError::BadLine:
        if (failure.badName)
            return FormatMessage(MessageId::MakeListBadName, language,
                                 {std::to_string(failure.line), failure.text});
        return FormatMessage(
            MessageId::MakeListBadLine, language,
            {std::to_string(failure.line), MakeAddressMessage(failure.address, language)});
    }
    return {};
}
