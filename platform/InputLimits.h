#pragma once

#include <cstddef>
#include <cstdint>

// Every bound that the program sets against hostile input, in one place. Each is
// large enough for any real file of its kind, and small enough that a crafted file
// costs at most a fixed amount of time and memory before it is refused or cut short.

// Definition files.
constexpr int MAX_ENTRIES = 1024;        // entries in one definition; more is a bad line
constexpr size_t MAX_LINE_LENGTH = 1023; // bytes of one line before its line end
constexpr size_t MAX_NAME_LENGTH = 255;  // bytes of an entry's name and VALUE text

// Executable images.
constexpr uint64_t MAX_PE_SECTIONS = 96; // the Windows loader refuses more
// Bytes of an ELF program header table: the Linux loader refuses a larger one, so no
// program that runs has more than 2048 (ELF32) or 1170 (ELF64) program headers.
constexpr uint64_t MAX_ELF_PROGRAM_HEADER_BYTES = 65536;
// ELF section headers of a linked image. The loader reads none; linkers merge input
// sections into a few dozen. Only object files need the extended count past 65535,
// and their sections are not read here.
constexpr uint64_t MAX_ELF_SECTION_HEADERS = 65535;
// Bytes of the ELF section name table: a few hundred in linked images, up to some MiB
// in objects built with one section per function.
constexpr uint64_t MAX_ELF_SECTION_NAME_TABLE = 16 * 1024 * 1024;
// Bytes of an ELF section's name that are kept; longer names are cut.
constexpr size_t MAX_ELF_SECTION_NAME = 64;
// Characters of a section name as printed (escapes included), its marker of a cut
// included: a PE name of 8 bytes always fits whole.
constexpr size_t MAX_PRINTED_SECTION_NAME = 32;

// make: the longest pattern that may be asked for (--max-length).
constexpr uint64_t MAX_PATTERN_LENGTH_LIMIT = 4096;
