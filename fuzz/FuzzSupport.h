#pragma once

// Helpers shared by the fuzz harnesses.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// A broken invariant is a finding: abort, so that libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

// A private folder for the files of this process, removed when it exits.
const std::string& FuzzScratchFolder();

// True when nothing but "." and ".." is in the folder.
bool FolderIsEmpty(const std::string& folder);

// Writes the bytes to path, replacing what was there.
void WriteWholeFile(const std::string& path, std::string_view bytes);

inline std::string_view AsText(const uint8_t* data, size_t size) {
    return std::string_view(reinterpret_cast<const char*>(data), size);
}
