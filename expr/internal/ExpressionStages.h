#pragma once

#include "expr/ExpressionEvaluator.h"
#include "expr/ExpressionFunctions.h"

#include <optional>
#include <string_view>
#include <vector>

// The evaluator's stages with the second syntax's function calls: without a target,
// they are the first syntax's stages exactly. A failure that concerns a function is
// written to failure; any other leaves it Malformed.
std::optional<std::vector<ExprToken>> TokenizeStage(std::string_view text, bool functions,
                                                    CExprFailure& failure);
std::optional<uint64_t> EvaluateStage(const std::vector<std::string_view>& postfix,
                                      const IExpressionTarget* target, CExprFailure& failure);

// One function call over its argument.
CResult<uint64_t, CExprFailure> CallExpressionFunction(ExprFunction function, uint64_t argument,
                                                       const IExpressionTarget& target);
