#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

// A new, empty folder of a unique name in the system's temporary folder, made the same
// way on every system (mkdtemp is not on Windows). Empty when none could be made.
inline std::filesystem::path CreateUniqueFolder(const std::string& prefix) {
    static std::mt19937_64 random{std::random_device{}()};
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path folder =
            base / (prefix + std::to_string(random() % 1000000000));
        std::error_code error;
        if (std::filesystem::create_directory(folder, error))
            return folder;
        if (error)
            break;
    }
    return {};
}
