#include "emit/ValueEmitter.h"

#include "emit/QuotedString.h"
#include "emit/internal/Identifiers.h"
#include "platform/HexText.h"
#include "platform/TextCodec.h"
#include "platform/Utf8Sequence.h"

#include <cinttypes>
#include <cstdio>
#include <map>

namespace {

// The largest integer TOML holds.
constexpr uint64_t TOML_INTEGER_MAX = INT64_MAX;

// The last part of a path, whichever separator the system that gave it uses.
std::string_view LastPart(std::string_view path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A file name fit for a line comment: valid UTF-8 without control characters.
std::string CommentText(std::string_view utf8) {
    std::string text;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        if (b >= 0x80) {
            const size_t length = Utf8SequenceLength(utf8.substr(i));
            if (length == 0) {
                text += "\xEF\xBF\xBD";
            } else {
                text.append(utf8.substr(i, length));
                i += length - 1;
            }
        } else {
            text.push_back(b < 0x20 || b == 0x7F ? '?' : static_cast<char>(b));
        }
    }
    return text;
}

// The lines that open every file, after the language's comment marker.
std::string Heading(std::string_view marker, const CEmitInput& input) {
    std::string text;
    text.append(marker).append(" Values found by wib2 with ");
    text.append(CommentText(LastPart(input.definitionPath))).append(" in ");
    text.append(CommentText(LastPart(input.targetName))).append(".\n");
    text.append(marker).append(" Target: ").append(std::to_string(input.targetSize));
    text.append(" bytes, MD5 ").append(input.targetMd5).append(".\n");
    return text;
}

Failure<CEmitFailure> Refused(EmitError error, EmitFormat format, std::string name,
                              std::string other = {}, std::string identifier = {}) {
    return Failure(
        CEmitFailure{error, format, std::move(name), std::move(other), std::move(identifier)});
}

struct CNamedValue {
    std::string identifier; // or, in data, the key as UTF-8
    uint64_t value = 0;
};

// The namespace and the names as identifiers of a language of code.
CResult<std::vector<CNamedValue>, CEmitFailure>
Identifiers(EmitFormat format, const CEmitInput& input, std::string& nameSpace) {
    std::optional<std::string> space = AsIdentifier(input.nameSpace, format);
    if (!space)
        return Refused(EmitError::NamespaceNotIdentifier, format, input.nameSpace);
    nameSpace = *space;
    // Each identifier taken, and by which name (the namespace's own first).
    std::map<std::string, std::string> taken = {{*space, Utf8ToCp932(input.nameSpace)}};
    std::vector<CNamedValue> named;
    for (const CEmitValue& value : input.values) {
        std::optional<std::string> identifier = AsIdentifier(value.name, format);
        if (!identifier)
            return Refused(EmitError::NotAnIdentifier, format, value.name);
        const auto [at, added] = taken.emplace(*identifier, value.name);
        if (!added)
            return Refused(EmitError::NamesClash, format, at->second, value.name, *identifier);
        named.push_back({*identifier, value.value});
    }
    return named;
}

// The names as keys of a format of data, UTF-8.
CResult<std::vector<CNamedValue>, CEmitFailure> Keys(EmitFormat format, const CEmitInput& input,
                                                     std::string& nameSpace) {
    std::optional<std::string> space = AsIdentifier(input.nameSpace, format);
    if (!space)
        return Refused(EmitError::NamespaceNotIdentifier, format, input.nameSpace);
    nameSpace = *space;
    std::map<std::string, std::string> taken;
    std::vector<CNamedValue> named;
    for (const CEmitValue& value : input.values) {
        if (format == EmitFormat::Toml && value.value > TOML_INTEGER_MAX)
            return Refused(EmitError::ValueTooLarge, format, value.name);
        std::string key = Cp932ToUtf8(value.name);
        const auto [at, added] = taken.emplace(key, value.name);
        if (!added)
            return Refused(EmitError::NamesClash, format, at->second, value.name, value.name);
        named.push_back({std::move(key), value.value});
    }
    return named;
}

std::string Quoted(std::string_view utf8, bool escapeDelete = false) {
    std::string text;
    AppendQuotedString(text, utf8, escapeDelete);
    return text;
}

std::string WriteCode(EmitFormat format, const CEmitInput& input, const std::string& space,
                      const std::vector<CNamedValue>& values) {
    std::string text;
    switch (format) {
    case EmitFormat::Hpp:
        text = Heading("//", input) + "#pragma once\n\n#include <cstdint>\n\nnamespace " + space +
               " {\n";
        for (const CNamedValue& value : values)
            text += "inline constexpr std::uint64_t " + value.identifier + " = " +
                    Hex(value.value) + ";\n";
        text += "} // namespace " + space + "\n";
        break;
    case EmitFormat::Cs:
        text = Heading("//", input) + "public static class " + space + "\n{\n";
        for (const CNamedValue& value : values)
            text +=
                "    public const ulong " + value.identifier + " = " + Hex(value.value) + "UL;\n";
        text += "}\n";
        break;
    case EmitFormat::Rs:
        text = Heading("//", input) + "pub mod " + space +
               " {\n    #![allow(non_upper_case_globals)]\n";
        for (const CNamedValue& value : values)
            text += "    pub const " + value.identifier + ": u64 = " + Hex(value.value) + ";\n";
        text += "}\n";
        break;
    case EmitFormat::Zig:
        text = Heading("//", input) + "pub const " + space + " = struct {\n";
        for (const CNamedValue& value : values)
            text += "    pub const " + value.identifier + ": u64 = " + Hex(value.value) + ";\n";
        text += "};\n";
        break;
    case EmitFormat::Py:
        text = Heading("#", input) + "\n\nclass " + space + ":\n";
        for (const CNamedValue& value : values)
            text += "    " + value.identifier + " = " + Hex(value.value) + "\n";
        if (values.empty())
            text += "    pass\n";
        break;
    default:
        break;
    }
    return text;
}

std::string WriteData(EmitFormat format, const CEmitInput& input, const std::string& space,
                      const std::vector<CNamedValue>& values) {
    const std::string definition = Quoted(LastPart(input.definitionPath), true);
    const std::string target = Quoted(LastPart(input.targetName), true);
    const std::string size = std::to_string(input.targetSize);
    const std::string md5 = Quoted(input.targetMd5);
    std::string text;
    switch (format) {
    case EmitFormat::Json:
        text = "{\n  \"namespace\": " + Quoted(space) + ",\n  \"definition\": " + definition +
               ",\n  \"target\": " + target + ",\n  \"size\": " + size + ",\n  \"md5\": " + md5 +
               ",\n  \"values\": {";
        for (size_t i = 0; i < values.size(); ++i)
            text += std::string(i ? "," : "") + "\n    " + Quoted(values[i].identifier) + ": " +
                    std::to_string(values[i].value);
        text += values.empty() ? "}\n}\n" : "\n  }\n}\n";
        break;
    case EmitFormat::Toml:
        text = Heading("#", input) + "namespace = " + Quoted(space) +
               "\ndefinition = " + definition + "\ntarget = " + target + "\nsize = " + size +
               "\nmd5 = " + md5 + "\n\n[values]\n";
        for (const CNamedValue& value : values)
            text += Quoted(value.identifier, true) + " = " + Hex(value.value) + "\n";
        break;
    case EmitFormat::Yaml:
        text = Heading("#", input) + "namespace: " + Quoted(space) + "\ndefinition: " + definition +
               "\ntarget: " + target + "\nsize: " + size + "\nmd5: " + md5 +
               "\nvalues:" + (values.empty() ? " {}\n" : "\n");
        for (const CNamedValue& value : values)
            text += "  " + Quoted(value.identifier, true) + ": " + Hex(value.value) + "\n";
        break;
    default:
        break;
    }
    return text;
}

} // namespace

std::string EmitNamespaceFromPath(std::string_view path) {
    const std::string_view name = LastPart(path);
    const size_t dot = name.rfind('.');
    return std::string(dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot));
}

CResult<std::string, CEmitFailure> EmitValues(EmitFormat format, const CEmitInput& input) {
    std::string space;
    const bool code = IsCodeFormat(format);
    CResult<std::vector<CNamedValue>, CEmitFailure> named =
        code ? Identifiers(format, input, space) : Keys(format, input, space);
    if (!named)
        return Failure(named.Error());
    return code ? WriteCode(format, input, space, *named) : WriteData(format, input, space, *named);
}
