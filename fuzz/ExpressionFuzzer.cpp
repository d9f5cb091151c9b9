// The expression evaluator on arbitrary text: no crash, a second evaluation gives the
// same answer, and the three stages run one by one agree with the whole.
#include "FuzzSupport.h"

#include "expr/ExpressionEvaluator.h"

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
    return 0;
}
