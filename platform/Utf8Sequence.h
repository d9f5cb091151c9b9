#pragma once

#include <cstddef>
#include <string_view>

// Length of the well-formed UTF-8 sequence at the start of text, 0 if it is not one
// (overlong forms, surrogates and code points beyond U+10FFFF are not).
size_t Utf8SequenceLength(std::string_view text);
