#pragma once

#include "definition/TextRules.h"

// The 14 operator characters of VALUE expressions. Together with the space they
// separate names from one another.
inline bool IsOperatorCharacter(char c) {
    switch (c) {
    case '!':
    case '%':
    case '&':
    case '(':
    case ')':
    case '*':
    case '+':
    case '-':
    case '/':
    case '<':
    case '>':
    case '^':
    case '|':
    case '~':
        return true;
    default:
        return false;
    }
}
