#pragma once

#include "engine/FileSearch.h"
#include "image/ExecutableImage.h"

#include <string>
#include <string_view>

// One search as a single-line JSON object (UTF-8): the target's path, size and md5,
// each entry's name, type and value (and for PATTERN entries of a PE or ELF target the
// section, RVA and VA), and the result text or the error: its message in the language
// given and its stable code.
std::string JsonReport(const std::string& targetPath, const SearchOutcome& outcome,
                       Language language, const CExecutableImage& headers = CExecutableImage());

// Appends a JSON string literal holding the UTF-8 text.
void AppendJsonString(std::string& out, std::string_view utf8);
