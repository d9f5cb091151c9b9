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
int64_t ScanName(std::string_view text, int64_t pos, std::string& name);

// The expression with every name the lookup knows replaced by its value, written
// "0x%08X%08X"; names it does not know are dropped, and so are spaces. A name runs
// from any byte that is no operator, space or leading digit to the next operator.
std::string
RebuildExpression(std::string_view text,
                  const std::function<std::optional<uint64_t>(const std::string&)>& valueOf);
