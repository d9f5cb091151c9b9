#pragma once

#include "expr/ExpressionFunctions.h"
#include "platform/Result.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Integer expressions over unsigned 64-bit values: numbers, ( ) | ^ & << >> + - * / % ! ~.
constexpr int MAX_EXPR_TOKENS = 1024;
constexpr int MAX_EXPR_TOKEN_TEXT = 20;

struct ExprToken {
    int precedence;                     // -1 for the end marker
    char text[MAX_EXPR_TOKEN_TEXT + 1]; // NUL-terminated
};

// Evaluates the text (which ends at its first NUL byte, if any); the failure says why
// the text has no value (a code of the first syntax: Malformed, Unbalanced or
// DivisionByZero).
CResult<uint64_t, CExprFailure> EvaluateExpression(std::string_view text);

// The three stages, each empty on failure. The postfix texts point into the tokens.
std::optional<std::vector<ExprToken>> TokenizeExpression(std::string_view text);
std::optional<std::vector<std::string_view>> ConvertToPostfix(const std::vector<ExprToken>& tokens);
std::optional<uint64_t> EvaluatePostfix(const std::vector<std::string_view>& postfix);
