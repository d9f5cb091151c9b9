// The expression evaluator on arbitrary text: no crash, a failure always returns 0
// with the flag set, the three stages run one by one agree with the whole, and a
// second evaluation gives the same answer.
#include "FuzzSupport.h"

#include "expr/ExpressionEvaluator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = AsText(data, size);

    const uint64_t value = EvaluateExpression(text);
    const int failed = ExpressionFailed();
    FUZZ_CHECK(failed == 0 || failed == 1);
    if (failed)
        FUZZ_CHECK(value == 0);

    FUZZ_CHECK(EvaluateExpression(text) == value);
    FUZZ_CHECK(ExpressionFailed() == failed);

    std::vector<ExprToken> tokens;
    std::vector<std::string_view> postfix;
    uint64_t staged = 0;
    const bool ok = TokenizeExpression(text, tokens) && ConvertToPostfix(tokens, postfix) &&
                    EvaluatePostfix(postfix, staged);
    FUZZ_CHECK(ok == !failed);
    if (ok) {
        FUZZ_CHECK(staged == value);
        FUZZ_CHECK(tokens.size() <= static_cast<size_t>(MAX_EXPR_TOKENS));
        FUZZ_CHECK(!tokens.empty() && tokens.back().precedence == -1);
        FUZZ_CHECK(!postfix.empty() && postfix.back().empty());
    }
    return 0;
}
