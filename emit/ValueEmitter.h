#pragma once

#include "emit/EmitFormat.h"
#include "platform/Result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One entry's value as it is written: the entry's name (CP932, as the definition
// writes it) and its value.
struct CEmitValue {
    std::string name;
    uint64_t value = 0;
};

// What one file of values is written from. Names of files are UTF-8 and only their
// last part is written, so that the text is the same wherever the files lay.
struct CEmitInput {
    std::string nameSpace;      // as given (--namespace) or EmitNamespaceFromPath's
    std::string definitionPath; // UTF-8
    std::string targetName;     // UTF-8: the target's path, or a module's name
    uint64_t targetSize = 0;
    std::string targetMd5;          // lower-case hex
    std::vector<CEmitValue> values; // in definition order
};

enum class EmitError {
    NotAnIdentifier,        // name: the entry's name
    NamesClash,             // name, other: the two names; identifier: what both become
    NamespaceNotIdentifier, // name: the namespace
    ValueTooLarge,          // name: the entry's name (TOML holds signed 64-bit integers)
};

// Why the values cannot be written in a format: the code, the names concerned (CP932
// for entries, UTF-8 for a namespace taken from a file name) and the format.
struct CEmitFailure {
    EmitError error = EmitError::NotAnIdentifier;
    EmitFormat format = EmitFormat::Hpp;
    std::string name;
    std::string other;
    std::string identifier;
};

// The namespace a definition file gives: its file name without folders and without its
// last extension ("offsets/find-code.wib" gives "find-code"), which EmitValues then
// makes an identifier of.
std::string EmitNamespaceFromPath(std::string_view path);

// The values as a file of the format, UTF-8 with LF line ends, the same bytes on every
// system and every run. In code every name becomes an identifier of the language: its
// ASCII letters, digits and underscores as they are, other printable ASCII characters
// as underscores; a name with other bytes, one that would start with a digit or be a
// word of the language, and two names (or a name and the namespace) that become the
// same identifier are refused. In data every name is a key as it stands, and two
// entries of the same name are refused.
CResult<std::string, CEmitFailure> EmitValues(EmitFormat format, const CEmitInput& input);
