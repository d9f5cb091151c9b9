/*
 * Copies the bytes unchecked, so malformed UTF-8 passes through unchanged.
 */
#include "platform/ConsoleText.h"

std::string ToConsoleText(std::string_view utf8) {
    return std::string(utf8);
}
