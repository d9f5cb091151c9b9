#pragma once

#include <string>
#include <string_view>

// A message of the system (CP932, CR LF line ends) as a terminal shows it:
// UTF-8, LF line ends.
std::string ToTerminalText(std::string_view cp932);
