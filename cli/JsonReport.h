#pragma once

#include "engine/FileSearch.h"
#include "image/ExecutableImage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// One search as a single-line JSON object (UTF-8): the target's path, size and md5,
// each entry's name, type and value (and for PATTERN entries of a PE or ELF target the
// section, RVA and VA), and the result text or the error: its message in the language
// given and its stable code.
// A running process's module as the target: the process, the module's load address and
// the bytes of it that could not be read.
struct CJsonProcess {
    uint32_t pid = 0;
    uint64_t base = 0;
    uint64_t unreadable = 0;
};

std::string JsonReport(const std::string& targetPath, const SearchOutcome& outcome,
                       Language language, const CExecutableImage& headers = CExecutableImage(),
                       const std::optional<CJsonProcess>& process = std::nullopt);

// Appends a JSON string literal holding the UTF-8 text.
void AppendJsonString(std::string& out, std::string_view utf8);
