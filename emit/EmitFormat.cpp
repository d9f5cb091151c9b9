#include "emit/EmitFormat.h"

#include <array>

namespace {

struct CFormatName {
    EmitFormat format;
    std::string_view name;
    std::string_view language;
};

constexpr std::array<CFormatName, 8> FORMATS = {{
    {EmitFormat::Hpp, "hpp", "C++"},
    {EmitFormat::Cs, "cs", "C#"},
    {EmitFormat::Rs, "rs", "Rust"},
    {EmitFormat::Zig, "zig", "Zig"},
    {EmitFormat::Py, "py", "Python"},
    {EmitFormat::Json, "json", "JSON"},
    {EmitFormat::Toml, "toml", "TOML"},
    {EmitFormat::Yaml, "yaml", "YAML"},
}};

const CFormatName& Find(EmitFormat format) {
    for (const CFormatName& known : FORMATS) {
        if (known.format == format)
            return known;
    }
    return FORMATS.front();
}

} // namespace

std::optional<EmitFormat> EmitFormatByName(std::string_view name) {
    for (const CFormatName& known : FORMATS) {
        if (known.name == name)
            return known.format;
    }
    return std::nullopt;
}

std::string_view EmitFormatName(EmitFormat format) {
    return Find(format).name;
}

std::string_view EmitLanguageName(EmitFormat format) {
    return Find(format).language;
}

bool IsCodeFormat(EmitFormat format) {
    return format != EmitFormat::Json && format != EmitFormat::Toml && format != EmitFormat::Yaml;
}
