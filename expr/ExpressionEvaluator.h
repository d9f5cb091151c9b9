#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// Integer expressions over unsigned 64-bit values: numbers, ( ) | ^ & << >> + - * / % ! ~.
constexpr int MAX_EXPR_TOKENS = 1024;
constexpr int MAX_EXPR_TOKEN_TEXT = 20;

struct ExprToken {
    int precedence;                       // -1 for the end marker
    char text[MAX_EXPR_TOKEN_TEXT + 1];   // NUL-terminated
};

// Evaluates the text (which ends at its first NUL byte, if any). On failure returns 0
// and sets the process-wide failure flag, which the next call clears first.
uint64_t EvaluateExpression(std::string_view text);
// Non-zero after a failed EvaluateExpression.
int ExpressionFailed();

// The three stages. Each returns false (and sets the failure flag) on failure.
bool TokenizeExpression(std::string_view text, std::vector<ExprToken>& tokens);
bool ConvertToPostfix(const std::vector<ExprToken>& tokens, std::vector<std::string_view>& postfix);
bool EvaluatePostfix(const std::vector<std::string_view>& postfix, uint64_t& value);
