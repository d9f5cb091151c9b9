#pragma once

#include <string>
#include <string_view>

// A section name as it may be printed anywhere (a comment line, a report column, JSON):
// printable ASCII but the backslash is kept, every other byte becomes \xHH, and a name
// longer than MAX_PRINTED_SECTION_NAME characters is cut, ending in "...".
std::string PrintableSectionName(std::string_view name);
