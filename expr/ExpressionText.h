#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The character classes of expression text, and the two ways the names in it are
// read: the reference graph's and the value computation's. They differ on purpose:
// "Base Size" holds the names Base and Size for the graph, but the one name BaseSize
// when the expression is rebuilt with values.

bool IsExprDigit(char c);
bool IsExprHexDigit(char c);
// 0 to 15 for a hexadecimal digit of either case, -1 for any other byte.
int HexDigitNumber(char c);
// The 14 operator characters ! % & ( ) * + - / < > ^ | ~. Together with the space
// they separate names from one another.
bool IsOperatorCharacter(char c);

// Names as the reference graph reads them. Copies the next name at or after pos into
// name; returns where the next scan begins, or -1 when no name follows. A number is
// skipped together with the one character that ends it; a name of 256 bytes or more
// ends the scan.
// In the second syntax (calls), a comma separates names too, as it does a call's
// arguments.
int64_t ScanName(std::string_view text, int64_t pos, std::string& name, bool calls = false);

// The expression with every name the lookup knows replaced by its value, written
// "0x%08X%08X"; names it does not know are dropped, and so are spaces. A name runs
// from any byte that is no operator, space or leading digit to the next operator.
// With calls kept (the second syntax), a name that "(" follows is a function's and is
// written as it stands, for the evaluator to call, and a comma ends a name and is kept.
std::string
RebuildExpression(std::string_view text,
                  const std::function<std::optional<uint64_t>(const std::string&)>& valueOf,
                  bool keepCalls = false);

// In the second syntax: whether the name that ScanName read before next is a call, "("
// following it with nothing but spaces between.
bool IsCallAfterName(std::string_view text, int64_t next);
