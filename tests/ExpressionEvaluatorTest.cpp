#include "expr/ExpressionEvaluator.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// 2^64 - 1, the value that 0-1 wraps to.
constexpr uint64_t ALL_ONES = ~uint64_t{0};

// The text is a std::string because some cases hold a NUL in the middle. The value matters only
// when ok is true.
struct ExprCase {
    std::string text;
    bool ok;
    uint64_t value;
};

ExprCase Value(std::string text, uint64_t value) {
    return {std::move(text), true, value};
}
ExprCase Failure(std::string text) {
    return {std::move(text), false, 0};
}

void ExpectCases(const std::vector<ExprCase>& cases) {
    for (const ExprCase& c : cases) {
        const CResult<uint64_t, CExprFailure> value = EvaluateExpression(c.text);
        if (c.ok) {
            ASSERT_TRUE(value) << '"' << c.text << '"';
            EXPECT_EQ(*value, c.value) << '"' << c.text << '"';
        } else {
            EXPECT_FALSE(value) << '"' << c.text << '"';
        }
    }
}

// The order is that of C: * / %, then + -, shifts, &, ^ and |, with equal operators taken from the
// left. In "1|2^3&4", 3&4 is 0, 2^0 is 2 and 1|2 is 3. "0-1>>60" shifts the wrapped difference,
// which leaves the top 4 bits, 15.
TEST(ExpressionEvaluatorTest, PrecedenceAndAssociativity) {
    ExpectCases({
        Value("2+3*4", 14),
        Value("(2+3)*4", 20),
        Value("8-2-1", 5),
        Value("100/10/5", 2),
        Value("7/2", 3),
        Value("7%2", 1),
        Value("10-4%3", 9),
        Value("1<<2+1", 8),
        Value("0-1>>60", 15),
        Value("3&1<<1", 2),
        Value("1|2^3&4", 3),
        Value("0xF0|0x0F^0xFF", 0xF0),
        Value("6&3", 2),
        Value("6^3", 5),
        Value("6|3", 7),
        Value("2*~1", 0xFFFFFFFFFFFFFFFC),
        Value("~1+1", ALL_ONES),
        Value("((((7))))", 7),
    });
}

// ~ and ! apply to a number or a bracket but not directly to another unary operator, so "~~1"
// fails and "~(~1)" works. There is no sign: a negative value has to be written as 0-1.
TEST(ExpressionEvaluatorTest, UnaryOperators) {
    ExpectCases({
        Value("~0", ALL_ONES),
        Value("!0", 1),
        Value("!5", 0),
        Value("~(~1)", 1),
        Value("!(!7)", 1),
        Failure("~~1"),
        Failure("!~1"),
        Failure("-1"),
        Failure("+1"),
        Failure("1+"),
        Failure("1++2"),
        Failure("~"),
    });
}

// Only the low 8 bits of a shift count are used. 256 shifts by 0 and 257 by 1, while counts from
// 64 to 255 push out all bits: 320 is 64 modulo 256 and gives 0. A zero divisor fails even when it
// is computed.
TEST(ExpressionEvaluatorTest, ArithmeticWrapsAndShiftsCountModulo256) {
    ExpectCases({
        Value("0-1", ALL_ONES),
        Value("0x100000000*0x100000000", 0),
        Value("0xFFFFFFFFFFFFFFFF+2", 1),
        Value("1<<63", 0x8000000000000000),
        Value("1<<64", 0),
        Value("1<<256", 1),
        Value("1<<257", 2),
        Value("1<<320", 0),
        Value("0x8000000000000000>>63", 1),
        Value("0-1>>64", 0),
        Value("0-1>>256", ALL_ONES),
        Failure("7/0"),
        Failure("7%0"),
        Failure("1/(1-1)"),
    });
}

// A leading 0 does not mean octal. Hex takes at most 16 digits, leading zeros included, and "0x"
// without digits is 0. Decimal is limited by its 20 characters, not by its value, so 2^64 is
// accepted and wraps to 0.
TEST(ExpressionEvaluatorTest, Numbers) {
    ExpectCases({
        Value("0x", 0),
        Value("0X1f", 31),
        Value("0xaBcD", 0xABCD),
        Value("010", 10),
        Value("0xFFFFFFFFFFFFFFFF", ALL_ONES),
        Value("0x0000000000000001", 1),
        Failure("0x00000000000000001"),   // 17 digits
        Failure("0x000000000000000001"),  // 18 digits, 20 characters
        Failure("0x0000000000000000001"), // 21 characters
        Value("18446744073709551615", ALL_ONES),
        Value("18446744073709551616", 0),
        // 20 characters are accepted wherever they stand; 21 are not.
        Value("12345678901234567890+1", 12345678901234567891u),
        Value("(12345678901234567890)", 12345678901234567890u),
        Value("00000000000000000001", 1),
        Failure("000000000000000000001"),
        Failure("123456789012345678901+1"),
        Failure("0xx"),
        Failure("00x1"),
    });
}

// A failure says why, so that a division by zero and an unclosed "(" read differently.
TEST(ExpressionEvaluatorTest, FailuresSayWhy) {
    const std::pair<const char*, ExprError> cases[] = {
        {"1/0", ExprError::DivisionByZero}, {"7%(3-3)", ExprError::DivisionByZero},
        {"(1+2", ExprError::Unbalanced},    {"1)", ExprError::Unbalanced},
        {")(", ExprError::Unbalanced},      {"((1)", ExprError::Unbalanced},
        {"1 + 2", ExprError::Malformed},    {"a", ExprError::Malformed},
        {"", ExprError::Malformed},         {"1/", ExprError::Malformed},
    };
    for (const auto& [text, error] : cases) {
        const CResult<uint64_t, CExprFailure> value = EvaluateExpression(text);
        ASSERT_FALSE(value) << text;
        EXPECT_EQ(value.Error().error, error) << text;
        EXPECT_EQ(value.Error().function, "") << text;
    }
}

// Blanks are not skipped, and a single < or > is no operator. The bytes above 0x7F are negative
// where char is signed, so they also test how characters are classified.
TEST(ExpressionEvaluatorTest, MalformedTextFails) {
    ExpectCases({
        Failure("1 + 2"),
        Failure("a"),
        Failure("1<2"),
        Failure("1>2"),
        Failure("1<<<2"),
        Failure("1)"),
        Failure(")("),
        Failure("1\t"),
        Failure("\x82\xa0"),
        // No tokens, no value.
        Failure(""),
        Failure("()"),
        // Every "(" must be closed.
        Failure("(1+2"),
        Failure("1+(2"),
        Failure("((1)"),
    });
}

// Values side by side without an operator are no error. They stay on the stack, and the one that
// postfix order puts first is the result. In "1(2)" that is the bracketed 2, not the 1 written
// before it.
TEST(ExpressionEvaluatorTest, BottomValueIsTheResult) {
    ExpectCases({
        Value("(1)(2)", 1),
        Value("1(2)", 2),
        Value("(1+1)(5)(6)", 2),
    });
}

// Lengths are given so that the strings reach past their NUL. The literals are split because "\03"
// would be read as one octal escape.
TEST(ExpressionEvaluatorTest, TextEndsAtFirstNul) {
    ExpectCases({
        Value(std::string("1+2\0+5", 6), 3),
        Value(std::string("12\0"
                          "3",
                          4),
              12),
        Failure(std::string("\0"
                            "1",
                            2)),
    });
}

// "1+1+...+1": 2n-1 tokens.
std::string Sum(int ones, const std::string& number = "1") {
    std::string text = number;
    for (int i = 1; i < ones; ++i)
        text += "+" + number;
    return text;
}

TEST(ExpressionEvaluatorTest, TokenLimit) {
    const std::string max20 = "12345678901234567890";
    // The limit is 1023 tokens. A plain sum has an odd number of them, so "!0+" adds three to
    // reach the even counts 1022 and 1024. In the last case the text after the NUL does not count.
    ExpectCases({
        Value(Sum(512), 512),                                // 1023 tokens
        Value("!0+" + Sum(510), 511),                        // 1022 tokens
        Failure("!0+" + Sum(511)),                           // 1024 tokens
        Failure(Sum(513)),                                   // 1025 tokens
        Value(Sum(512, max20), 512 * 12345678901234567890u), // longest accepted text
        Value(Sum(512) + std::string(1, '\0') + Sum(100000), 512),
    });
}

TEST(ExpressionEvaluatorTest, LongTextFailsAtTheLimit) {
    // Far beyond the limit: refused without reading it all.
    EXPECT_FALSE(EvaluateExpression(Sum(1'000'000)));
}

TEST(ExpressionEvaluatorTest, StagesProduceTerminatedSequences) {
    const std::optional<std::vector<ExprToken>> staged = TokenizeExpression("8-0x2<<(1)");
    ASSERT_TRUE(staged);
    const std::vector<ExprToken>& tokens = *staged;
    // The second number is the precedence: a higher one binds tighter, numbers have 9 and brackets
    // 0. An empty token with -1 marks the end.
    const std::vector<std::pair<std::string_view, int>> expectedTokens = {
        {"8", 9}, {"-", 5}, {"0x2", 9}, {"<<", 4}, {"(", 0}, {"1", 9}, {")", 0}, {"", -1}};
    ASSERT_EQ(tokens.size(), expectedTokens.size());
    for (size_t i = 0; i < tokens.size(); ++i) {
        EXPECT_EQ(std::string_view(tokens[i].text), expectedTokens[i].first) << i;
        EXPECT_EQ(tokens[i].precedence, expectedTokens[i].second) << i;
    }

    // Brackets are gone in postfix, and an empty entry ends it. The views own no characters, so
    // the tokens are kept until the evaluation is done.
    const std::optional<std::vector<std::string_view>> postfix = ConvertToPostfix(tokens);
    const std::vector<std::string_view> expectedPostfix = {"8", "0x2", "-", "1", "<<", ""};
    ASSERT_TRUE(postfix);
    EXPECT_EQ(*postfix, expectedPostfix);

    // 8 - 2 is 6, and 6 shifted left by 1 is 12.
    EXPECT_EQ(EvaluatePostfix(*postfix), 12u);
}

} // namespace
