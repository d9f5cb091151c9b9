#pragma once

#include <string>
#include <string_view>

// Text for a person (UTF-8) as the terminal expects it: unchanged on Linux; on Windows
// in the console's output code page (GetConsoleOutputCP), characters it lacks as "?".
// Results are not text of this kind: they keep their bytes.
std::string ToConsoleText(std::string_view utf8);
