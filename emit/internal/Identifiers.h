#pragma once

#include "emit/EmitFormat.h"

#include <optional>
#include <string>
#include <string_view>

// The identifier a name becomes in a language of code: ASCII letters, digits and
// underscores as they are, other printable ASCII characters as underscores. None for a
// name with any other byte, an empty one, one that starts with a digit, one of
// underscores alone, or a word the language keeps for itself.
std::optional<std::string> AsIdentifier(std::string_view name, EmitFormat format);
