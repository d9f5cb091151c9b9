#include "platform/SameFile.h"

#include <filesystem>
#include <system_error>

namespace {

// From UTF-8 on every system (a narrow string is the ANSI code page on Windows).
std::filesystem::path PathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

} // namespace

bool IsSameFile(const std::string& first, const std::string& second) noexcept {
    try {
        std::error_code error;
        return std::filesystem::equivalent(PathOf(first), PathOf(second), error) && !error;
    } catch (...) {
        return false; // out of memory for the paths: not known to be one file
    }
}
