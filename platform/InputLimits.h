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
// Bytes of a definition's text (up to its first NUL byte): a definition of MAX_ENTRIES
// entries with the longest lines, and a long template, take a fraction of it. Bytes past
// the first NUL are never read.
constexpr uint64_t MAX_DEFINITION_BYTES = 4 * 1024 * 1024;

// The [FORMAT] template's placeholders: bytes of a placeholder's name and of its printf
// format; the text one printf format may produce (a longer one is a bad format); and the
// width or precision at which parsing saturates, far beyond any text that fits and far
// below anything that could overflow the length arithmetic.
constexpr size_t MAX_PLACEHOLDER_PART = 256;
constexpr size_t MAX_FORMATTED_TEXT = 255;
constexpr uint64_t FIELD_LIMIT = 0x7FFFFFFF;

// Pattern search: the matches one query may ask for (the first, and the one after it that
// makes a value doubtful).
constexpr unsigned MAX_MATCHES = 2;
// A checking search: the patterns not found whose nearest candidate it looks for, the
// first in the definition's order. Each costs a pass of table look-ups over its range, so
// a definition that an update broke through and through is still checked at the speed
// of a search.
constexpr size_t MAX_NEAREST_QUERIES = 16;

// The dialog's settings file: the longest value read, as a caller's 260-byte buffer holds.
constexpr size_t MAX_SETTING_VALUE = 259;

// FALLBACK lines of one PATTERN entry (the second syntax); each is searched beside VALUE.
constexpr size_t MAX_FALLBACKS = 16;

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

// make and repair. Uniform bytes (a file of zeros, a run of padding) match a pattern
// almost everywhere, and every check of a candidate place costs up to a pattern's length.
// The work one pattern made, or one entry repaired, may cost: a unit is a byte compared,
// a candidate place tried or a cell of an alignment. Real code needs a small part of it.
constexpr uint64_t SIGNATURE_WORK_BASE = uint64_t{64} << 20;
constexpr uint64_t SIGNATURE_WORK_PER_FILE_BYTE = 32; // per byte of the builds searched
// The most places a narrowing copies out of the pair index; a pattern whose rarest byte
// pair is commoner is left to the scanner, so memory stays a fraction of the file's.
constexpr uint64_t MAX_NARROWING_CANDIDATES = uint64_t{1} << 22;
// make: starts tried before the address, and how far back.
constexpr unsigned MAKE_MAX_BACK_INSTRUCTIONS = 4;
constexpr uint64_t MAKE_MAX_BACK_BYTES = 64;
// The bytes make loads at once: the target and each distinct build of --also, which are
// held whole with their indexes.
constexpr uint64_t MAKE_MAX_BUILD_BYTES = uint64_t{2} << 30;
// make --addresses-from: the list's bytes and the addresses it may give (each makes a
// few entries, and a definition holds at most MAX_ENTRIES).
constexpr uint64_t MAKE_MAX_ADDRESS_LIST_BYTES = 16 * 1024 * 1024;

// --targets-from: the list's bytes, read whole before the first target is searched (a
// million paths of 60 bytes fit).
constexpr uint64_t MAX_TARGET_LIST_BYTES = 64 * 1024 * 1024;
constexpr size_t MAKE_MAX_ADDRESSES = 1024;
// make: the calls and jumps to the address tried when its own code gives no pattern.
constexpr size_t MAKE_MAX_REFERENCES = 16;
// repair: how far around the old place anchors are looked for and instructions aligned
// (an alignment costs the product of the two lengths).
constexpr uint64_t REPAIR_ANCHOR_REACH = 1024;
constexpr uint64_t REPAIR_ALIGN_REACH = 384;
constexpr uint64_t REPAIR_ALIGN_SLACK = 512;
// repair: the code that refers to one anchor, and the anchors aligned, per entry.
constexpr size_t REPAIR_MAX_REFERENCES = 8;
constexpr size_t REPAIR_MAX_SEEDS = 48;
// repair: the anchors aligned for the place of a call or jump to the entry, followed back:
// only a place found for certain counts there, and most are found before any alignment.
constexpr size_t REPAIR_MAX_FOLLOWED_SEEDS = 8;
// repair: the jumps to a split-off part of a function followed back, per entry (each
// one costs as much as an entry).
constexpr size_t REPAIR_MAX_JUMPS = 4;
// repair: the calls to a function followed back to confirm its place, per entry (each one
// costs as much as an entry), among the references to it looked at.
constexpr size_t REPAIR_MAX_CALLS = 4;
constexpr size_t REPAIR_MAX_CALL_REFERENCES = 64;
// repair: the functions of the old build looked for in the new one to tell whether it is
// a build of the same program, once per run (each one costs a pattern's count).
constexpr size_t REPAIR_LIKENESS_SAMPLES = 256;

// The dialog's settings file: a few paths in a few hundred bytes. A larger file is
// neither read (the defaults stand) nor replaced.
constexpr uint64_t MAX_SETTINGS_FILE = 1024 * 1024;
