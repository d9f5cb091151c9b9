#include "expr/ExpressionEvaluator.h"

#include "expr/ExpressionText.h"
#include "expr/internal/ExpressionStages.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsHexPrefix(std::string_view text) {
    return text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

// Zero-fills the token first, so that a shorter text ends in a NUL for TextOf to find. The copy is
// unchecked: callers must pass no more bytes than token.text holds.
ExprToken MakeToken(std::string_view text, int precedence) {
    ExprToken token{};
    token.precedence = precedence;
    std::memcpy(token.text, text.data(), text.size());
    return token;
}

// A text that fills the whole array has no NUL, hence the bounded search. The view returned points
// into the token itself.
std::string_view TextOf(const ExprToken& token) {
    const void* end = std::memchr(token.text, '\0', sizeof token.text);
    const size_t length = end ? static_cast<const char*>(end) - token.text : sizeof token.text;
    return std::string_view(token.text, length);
}

// Precedence of an operator byte; 0 when the byte is no single-byte operator.
int OperatorPrecedence(char c) {
    switch (c) {
    case '!':
    case '~':
        return 7;
    case '*':
    case '/':
    case '%':
        return 6;
    case '+':
    case '-':
        return 5;
    case '&':
        return 3;
    case '^':
        return 2;
    case '|':
        return 1;
    default:
        return 0;
    }
}

constexpr int NUMBER_PRECEDENCE = 9;
// A function call binds like a prefix operator, tighter than "!" and "~"; it leaves the
// conversion's stack as soon as its ")" arrives.
constexpr int FUNCTION_PRECEDENCE = 8;

bool IsFunctionToken(std::string_view text) {
    return !text.empty() && IsFunctionNameStart(text[0]);
}

bool IsNameCharacter(char c) {
    return IsFunctionNameStart(c) || IsExprDigit(c);
}

// How far the first syntax's rebuild writes an unknown name: no further than a token.
constexpr size_t MAX_REPORTED_NAME = 255;
constexpr int SHIFT_PRECEDENCE = 4;

uint64_t Shift(uint64_t value, uint64_t count, bool left) {
    // Only the low eight bits of the count matter: 256 becomes 0 and leaves the value as it is,
    // while 64 to 255 give 0. The test below is needed because C++ leaves shifting a 64-bit value
    // by 64 or more undefined.
    count &= 0xFF;
    if (count >= 64)
        return 0;
    return left ? value << count : value >> count;
}

} // namespace

std::optional<std::vector<ExprToken>> TokenizeExpression(std::string_view text) {
    CExprFailure failure;
    return TokenizeStage(text, false, failure);
}

std::optional<std::vector<ExprToken>> TokenizeStage(std::string_view text, bool functions,
                                                    CExprFailure& failure) {
    std::vector<ExprToken> tokens;
    // Per open "(": the function it belongs to, if any, and the tokens before it.
    struct COpen {
        std::optional<ExprFunction> function;
        size_t tokensBefore;
    };
    std::vector<COpen> open;
    auto functionFailure = [&failure](ExprError error, std::string_view name) {
        failure.error = error;
        failure.function.assign(name);
        return std::nullopt;
    };
    const size_t length = text.size();
    tokens.reserve(std::min<size_t>(length, MAX_EXPR_TOKENS - 1) + 1);

    int depth = 0;
    size_t i = 0;
    while (i < length) {
        const char c = text[i];
        if (c == '\0') // the text ends at its first NUL byte
            break;
        // Stop at the first token beyond the limit rather than reading a long text to its end.
        if (tokens.size() >= static_cast<size_t>(MAX_EXPR_TOKENS - 1))
            return std::nullopt;
        if (c == '(') {
            std::optional<ExprFunction> function;
            if (functions && !tokens.empty() && IsFunctionToken(TextOf(tokens.back())))
                function = FindExpressionFunction(TextOf(tokens.back()));
            open.push_back({function, tokens.size()});
            tokens.push_back(MakeToken("(", 0));
            ++depth;
            ++i;
        } else if (c == ')') {
            if (depth == 0) {
                failure.error = ExprError::Unbalanced;
                return std::nullopt;
            }
            if (functions && open.back().function && tokens.size() == open.back().tokensBefore + 1)
                return functionFailure(ExprError::ArgumentCount,
                                       ExpressionFunctionName(*open.back().function));
            open.pop_back();
            tokens.push_back(MakeToken(")", 0));
            --depth;
            ++i;
        } else if (functions && c == ',') {
            // Every function takes one argument; a comma anywhere else is no token.
            if (open.empty() || !open.back().function)
                return std::nullopt;
            return functionFailure(ExprError::ArgumentCount,
                                   ExpressionFunctionName(*open.back().function));
        } else if (functions && IsFunctionNameStart(c)) {
            size_t end = i + 1;
            while (end < length && IsNameCharacter(text[end]))
                ++end;
            // A name that no "(" follows is no call: malformed, as in the first syntax.
            if (end >= length || text[end] != '(')
                return std::nullopt;
            const std::string_view name = text.substr(i, end - i);
            const std::optional<ExprFunction> function = FindExpressionFunction(name);
            if (!function)
                return functionFailure(ExprError::UnknownFunction,
                                       name.substr(0, MAX_REPORTED_NAME));
            tokens.push_back(MakeToken(ExpressionFunctionName(*function), FUNCTION_PRECEDENCE));
            i = end;
        } else if (c == '<' || c == '>') {
            if (i + 1 >= length || text[i + 1] != c)
                return std::nullopt;
            tokens.push_back(MakeToken(text.substr(i, 2), SHIFT_PRECEDENCE));
            i += 2;
        } else if (const int precedence = OperatorPrecedence(c); precedence != 0) {
            tokens.push_back(MakeToken(text.substr(i, 1), precedence));
            ++i;
        } else if (IsExprDigit(c)) {
            size_t end = i + 1;
            if (c == '0' && end < length && (text[end] == 'x' || text[end] == 'X')) {
                ++end;
                while (end < length && IsExprHexDigit(text[end]) && end - i <= MAX_EXPR_TOKEN_TEXT)
                    ++end;
            } else {
                while (end < length && IsExprDigit(text[end]) && end - i <= MAX_EXPR_TOKEN_TEXT)
                    ++end;
            }
            if (end - i > MAX_EXPR_TOKEN_TEXT)
                return std::nullopt;
            tokens.push_back(MakeToken(text.substr(i, end - i), NUMBER_PRECEDENCE));
            i = end;
        } else {
            return std::nullopt;
        }
    }
    // An unclosed "(" would otherwise reach the evaluation as a stray operand.
    if (depth != 0) {
        failure.error = ExprError::Unbalanced;
        return std::nullopt;
    }

    tokens.push_back(MakeToken("", -1));
    return tokens;
}

std::optional<std::vector<std::string_view>>
ConvertToPostfix(const std::vector<ExprToken>& tokens) {
    std::vector<std::string_view> postfix;
    size_t count = 0;
    while (count < tokens.size() && tokens[count].precedence != -1)
        ++count;
    if (count >= static_cast<size_t>(MAX_EXPR_TOKENS))
        return std::nullopt;

    postfix.reserve(count + 1);
    std::vector<size_t> stack;
    stack.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const ExprToken& token = tokens[i];
        if (token.text[0] == '(') {
            stack.push_back(i);
        } else if (token.text[0] == ')') {
            while (!stack.empty() && tokens[stack.back()].text[0] != '(') {
                postfix.push_back(TextOf(tokens[stack.back()]));
                stack.pop_back();
            }
            if (stack.empty())
                return std::nullopt;
            stack.pop_back();
            // The call whose argument this ")" closes.
            if (!stack.empty() && IsFunctionToken(TextOf(tokens[stack.back()]))) {
                postfix.push_back(TextOf(tokens[stack.back()]));
                stack.pop_back();
            }
        } else {
            // ">=" makes every operator left-associative.
            while (!stack.empty() && tokens[stack.back()].precedence >= token.precedence) {
                postfix.push_back(TextOf(tokens[stack.back()]));
                stack.pop_back();
            }
            stack.push_back(i);
        }
    }
    while (!stack.empty()) {
        if (tokens[stack.back()].text[0] == '(')
            return std::nullopt;
        postfix.push_back(TextOf(tokens[stack.back()]));
        stack.pop_back();
    }
    postfix.push_back(std::string_view());
    return postfix;
}

std::optional<uint64_t> EvaluatePostfix(const std::vector<std::string_view>& postfix) {
    CExprFailure failure;
    return EvaluateStage(postfix, nullptr, failure);
}

std::optional<uint64_t> EvaluateStage(const std::vector<std::string_view>& postfix,
                                      const IExpressionTarget* target, CExprFailure& failure) {
    size_t count = 0;
    while (count < postfix.size() && !postfix[count].empty())
        ++count;
    if (count >= static_cast<size_t>(MAX_EXPR_TOKENS))
        return std::nullopt;

    uint64_t stack[MAX_EXPR_TOKENS];
    size_t depth = 0;
    for (size_t i = 0; i < count; ++i) {
        const std::string_view text = postfix[i];
        const char op = text[0];

        if (target && IsFunctionToken(text)) {
            const std::optional<ExprFunction> function = FindExpressionFunction(text);
            if (depth < 1 || !function)
                return std::nullopt;
            CResult<uint64_t, CExprFailure> value =
                CallExpressionFunction(*function, stack[depth - 1], *target);
            if (!value) {
                failure = value.Error();
                return std::nullopt;
            }
            stack[depth - 1] = *value;
            continue;
        }

        if (op == '~' || op == '!') {
            if (depth < 1)
                return std::nullopt;
            uint64_t& top = stack[depth - 1];
            top = op == '~' ? ~top : (top == 0 ? 1 : 0);
            continue;
        }

        if (OperatorPrecedence(op) != 0 || op == '<' || op == '>') {
            if (depth < 2)
                return std::nullopt;
            const uint64_t right = stack[--depth];
            uint64_t& left = stack[depth - 1];
            switch (op) {
            case '*':
                left *= right;
                break;
            case '/':
                if (right == 0) {
                    failure.error = ExprError::DivisionByZero;
                    return std::nullopt;
                }
                left /= right;
                break;
            case '%':
                if (right == 0) {
                    failure.error = ExprError::DivisionByZero;
                    return std::nullopt;
                }
                left %= right;
                break;
            case '+':
                left += right;
                break;
            case '-':
                left -= right;
                break;
            case '<':
                left = Shift(left, right, true);
                break;
            case '>':
                left = Shift(left, right, false);
                break;
            case '&':
                left &= right;
                break;
            case '^':
                left ^= right;
                break;
            case '|':
                left |= right;
                break;
            }
            continue;
        }

        uint64_t number = 0;
        if (IsHexPrefix(text)) {
            size_t digits = 0;
            for (size_t k = 2; k < text.size(); ++k) {
                const int digit = HexDigitNumber(text[k]);
                if (digit < 0)
                    break;
                if (++digits > 16)
                    return std::nullopt;
                number = (number << 4) | static_cast<uint64_t>(digit);
            }
        } else {
            // Decimal, wrapping modulo 2^64; reading stops at the first non-digit.
            for (const char c : text) {
                if (!IsExprDigit(c))
                    break;
                number = number * 10 + static_cast<uint64_t>(c - '0');
            }
        }
        stack[depth++] = number;
    }

    // No operand at all (an empty expression) has no value.
    if (depth == 0)
        return std::nullopt;
    // The bottom-most value is the result; any left above it are ignored.
    return stack[0];
}

CResult<uint64_t, CExprFailure> EvaluateExpression(std::string_view text) {
    CExprFailure failure;
    const std::optional<std::vector<ExprToken>> tokens = TokenizeStage(text, false, failure);
    if (!tokens)
        return Failure(std::move(failure));
    const std::optional<std::vector<std::string_view>> postfix = ConvertToPostfix(*tokens);
    if (!postfix)
        return Failure(CExprFailure{});
    const std::optional<uint64_t> value = EvaluateStage(*postfix, nullptr, failure);
    if (!value)
        return Failure(std::move(failure));
    return *value;
}
