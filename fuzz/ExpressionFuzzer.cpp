// The expression evaluator on arbitrary text: no crash, a second evaluation gives the
// same answer, and the three stages run one by one agree with the whole; the second
// syntax's evaluation, with its functions over a small target, never reads past it and
// agrees with the first on every text without a call.
#include "FuzzSupport.h"

#include "expr/ExpressionEvaluator.h"
#include "expr/ExpressionFunctions.h"

#include <algorithm>

namespace {

// 64 bytes; offsets map to RVAs 0x1000 on.
class CSmallTarget : public IExpressionTarget {
public:
    std::optional<uint64_t> ReadNumber(uint64_t offset, unsigned size) const override {
        FUZZ_CHECK(size >= 1 && size <= 8);
        if (offset >= SIZE || size > SIZE - offset)
            return std::nullopt;
        uint64_t value = 0;
        for (unsigned k = size; k-- > 0;)
            value = value << 8 | static_cast<uint8_t>((offset + k) * 37);
        return value;
    }
    std::optional<uint64_t> OffsetToRva(uint64_t offset) const override {
        return offset < SIZE ? std::optional<uint64_t>(offset + 0x1000) : std::nullopt;
    }
    std::optional<uint64_t> OffsetToVa(uint64_t offset) const override {
        return offset < SIZE ? std::optional<uint64_t>(offset + 0x401000) : std::nullopt;
    }
    std::optional<uint64_t> RvaToOffset(uint64_t rva) const override {
        return rva >= 0x1000 && rva - 0x1000 < SIZE ? std::optional<uint64_t>(rva - 0x1000)
                                                    : std::nullopt;
    }

private:
    static constexpr uint64_t SIZE = 64;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = AsText(data, size);

    const CResult<uint64_t, CExprFailure> evaluated = EvaluateExpression(text);
    const CResult<uint64_t, CExprFailure> again = EvaluateExpression(text);
    FUZZ_CHECK(static_cast<bool>(evaluated) == static_cast<bool>(again));
    FUZZ_CHECK(evaluated ? *evaluated == *again : evaluated.Error().error == again.Error().error);
    const std::optional<uint64_t> value =
        evaluated ? std::optional<uint64_t>(*evaluated) : std::nullopt;

    std::optional<uint64_t> staged;
    const std::optional<std::vector<ExprToken>> tokens = TokenizeExpression(text);
    if (tokens) {
        FUZZ_CHECK(tokens->size() <= static_cast<size_t>(MAX_EXPR_TOKENS));
        FUZZ_CHECK(!tokens->empty() && tokens->back().precedence == -1);
        const std::optional<std::vector<std::string_view>> postfix = ConvertToPostfix(*tokens);
        if (postfix) {
            FUZZ_CHECK(!postfix->empty() && postfix->back().empty());
            staged = EvaluatePostfix(*postfix);
        }
    }
    FUZZ_CHECK(staged == value);

    const CSmallTarget target;
    const CResult<uint64_t, CExprFailure> extended = EvaluateExtendedExpression(text, target);
    const std::string_view read = text.substr(0, std::min(text.find('\0'), text.size()));
    // A call needs "(" right after a name (or the number that may end one), or a comma.
    bool noCall = read.find(',') == std::string_view::npos;
    for (size_t i = 1; i < read.size() && noCall; ++i)
        noCall = !(read[i] == '(' && (IsFunctionNameStart(read[i - 1]) ||
                                      (read[i - 1] >= '0' && read[i - 1] <= '9')));
    if (noCall) {
        FUZZ_CHECK(static_cast<bool>(extended) == static_cast<bool>(evaluated));
        FUZZ_CHECK(!extended || *extended == *evaluated);
    }
    return 0;
}
