#pragma once

#include <cstddef>
#include <cstdint>

// Every bound that the program sets against hostile input, in one place. Each is
// large enough for any real file of its kind, and small enough that a crafted file
// costs at most a fixed amount of time and memory before it is refused or cut short.

// Definition files.
constexpr int MAX_ENTRIES = 1024;         // entries in one definition; more is a bad line
constexpr size_t MAX_LINE_LENGTH = 1023;  // bytes of one line before its line end
constexpr size_t MAX_NAME_LENGTH = 255;   // bytes of an entry's name and VALUE text

// Executable images.
constexpr uint64_t MAX_PE_SECTIONS = 96; // the Windows loader refuses more

// make: the longest pattern that may be asked for (--max-length).
constexpr uint64_t MAX_PATTERN_LENGTH_LIMIT = 4096;
