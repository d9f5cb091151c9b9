#pragma once

#include <filesystem>
#include <string>

// UTF-8 texts as file system paths and back: the bytes themselves on Linux, UTF-16
// on Windows.
inline std::filesystem::path PathFromUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}
