#include "expr/ExpressionFunctions.h"

#include "expr/ExpressionText.h"
#include "expr/internal/ExpressionStages.h"

#include <array>

namespace {

constexpr std::array<std::string_view, 12> NAMES = {
    "u8", "u16", "u32", "u64", "s8", "s16", "s32", "rel8", "rel32", "rva", "va", "off",
};

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

uint64_t SignExtend(uint64_t value, unsigned bytes) {
    const unsigned shift = 64 - 8 * bytes;
    return static_cast<uint64_t>(static_cast<int64_t>(value << shift) >> shift);
}

Failure<CExprFailure> FunctionFailure(ExprError error, ExprFunction function) {
    return Failure(CExprFailure{error, std::string(ExpressionFunctionName(function))});
}

// A relative operand of size bytes at offset: its target is the address after the
// operand plus the signed value stored there. Through the headers where the file maps
// the operand, so that a target in another section is found at its own offset.
CResult<uint64_t, CExprFailure> RelativeTarget(const IExpressionTarget& target, uint64_t offset,
                                               unsigned size, ExprFunction function) {
    const std::optional<uint64_t> stored = target.ReadNumber(offset, size);
    if (!stored)
        return FunctionFailure(ExprError::OutsideTarget, function);
    const uint64_t displacement = SignExtend(*stored, size);
    const std::optional<uint64_t> rva = target.OffsetToRva(offset);
    if (!rva)
        return offset + size + displacement;
    const std::optional<uint64_t> result = target.RvaToOffset(*rva + size + displacement);
    if (!result)
        return FunctionFailure(ExprError::NoAddress, function);
    return *result;
}

} // namespace

std::optional<ExprFunction> FindExpressionFunction(std::string_view name) {
    for (size_t k = 0; k < NAMES.size(); ++k) {
        const std::string_view known = NAMES[k];
        if (known.size() != name.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i)
            same = LowerAscii(name[i]) == known[i];
        if (same)
            return static_cast<ExprFunction>(k);
    }
    return std::nullopt;
}

std::string_view ExpressionFunctionName(ExprFunction function) {
    return NAMES[static_cast<size_t>(function)];
}

bool IsFunctionNameStart(char c) {
    return c != '\0' && c != ' ' && c != ',' && !IsExprDigit(c) && !IsOperatorCharacter(c);
}

CResult<uint64_t, CExprFailure> CallExpressionFunction(ExprFunction function, uint64_t argument,
                                                       const IExpressionTarget& target) {
    static constexpr unsigned SIZES[] = {1, 2, 4, 8, 1, 2, 4};
    switch (function) {
    case ExprFunction::U8:
    case ExprFunction::U16:
    case ExprFunction::U32:
    case ExprFunction::U64:
    case ExprFunction::S8:
    case ExprFunction::S16:
    case ExprFunction::S32: {
        const unsigned size = SIZES[static_cast<size_t>(function)];
        const std::optional<uint64_t> value = target.ReadNumber(argument, size);
        if (!value)
            return FunctionFailure(ExprError::OutsideTarget, function);
        return function >= ExprFunction::S8 ? SignExtend(*value, size) : *value;
    }
    case ExprFunction::Rel8:
        return RelativeTarget(target, argument, 1, function);
    case ExprFunction::Rel32:
        return RelativeTarget(target, argument, 4, function);
    case ExprFunction::Rva:
    case ExprFunction::Va:
    case ExprFunction::Off: {
        const std::optional<uint64_t> value =
            function == ExprFunction::Rva  ? target.OffsetToRva(argument)
            : function == ExprFunction::Va ? target.OffsetToVa(argument)
                                           : target.RvaToOffset(argument);
        if (!value)
            return FunctionFailure(ExprError::NoAddress, function);
        return *value;
    }
    }
    return FunctionFailure(ExprError::UnknownFunction, function);
}

CResult<uint64_t, CExprFailure> EvaluateExtendedExpression(std::string_view text,
                                                           const IExpressionTarget& target) {
    CExprFailure failure;
    const std::optional<std::vector<ExprToken>> tokens = TokenizeStage(text, true, failure);
    if (!tokens)
        return Failure(failure);
    const std::optional<std::vector<std::string_view>> postfix = ConvertToPostfix(*tokens);
    if (!postfix)
        return Failure(CExprFailure{});
    const std::optional<uint64_t> value = EvaluateStage(*postfix, &target, failure);
    if (!value)
        return Failure(failure);
    return *value;
}
