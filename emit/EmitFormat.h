#pragma once

#include <optional>
#include <string_view>

// The languages the values can be written in as code or data (--emit).
enum class EmitFormat { Hpp, Cs, Rs, Zig, Py, Json, Toml, Yaml };

// The format a name of the command line stands for ("hpp", "json"); none for another.
std::optional<EmitFormat> EmitFormatByName(std::string_view name);
// The format's name, which is also the extension of the files written in it.
std::string_view EmitFormatName(EmitFormat format);
// The language's own name, for messages ("C++", "TOML").
std::string_view EmitLanguageName(EmitFormat format);
// Whether the format is code, whose names must be identifiers, or data, whose keys may
// be any text.
bool IsCodeFormat(EmitFormat format);
