#include "emit/internal/Identifiers.h"

#include <algorithm>
#include <span>

namespace {

using CWords = std::span<const std::string_view>;

// The words each language keeps, and for Zig its primitive types' names too, which
// no declaration may take.
constexpr std::string_view CPP_WORDS[] = {
    "alignas",       "alignof",     "and",
    "and_eq",        "asm",         "auto",
    "bitand",        "bitor",       "bool",
    "break",         "case",        "catch",
    "char",          "char8_t",     "char16_t",
    "char32_t",      "class",       "compl",
    "concept",       "const",       "consteval",
    "constexpr",     "constinit",   "const_cast",
    "continue",      "co_await",    "co_return",
    "co_yield",      "decltype",    "default",
    "delete",        "do",          "double",
    "dynamic_cast",  "else",        "enum",
    "explicit",      "export",      "extern",
    "false",         "float",       "for",
    "friend",        "goto",        "if",
    "inline",        "int",         "long",
    "mutable",       "namespace",   "new",
    "noexcept",      "not",         "not_eq",
    "nullptr",       "operator",    "or",
    "or_eq",         "private",     "protected",
    "public",        "register",    "reinterpret_cast",
    "requires",      "return",      "short",
    "signed",        "sizeof",      "static",
    "static_assert", "static_cast", "struct",
    "switch",        "template",    "this",
    "thread_local",  "throw",       "true",
    "try",           "typedef",     "typeid",
    "typename",      "union",       "unsigned",
    "using",         "virtual",     "void",
    "volatile",      "wchar_t",     "while",
    "xor",           "xor_eq",
};
constexpr std::string_view CS_WORDS[] = {
    "abstract", "as",         "base",    "bool",     "break",     "byte",     "case",
    "catch",    "char",       "checked", "class",    "const",     "continue", "decimal",
    "default",  "delegate",   "do",      "double",   "else",      "enum",     "event",
    "explicit", "extern",     "false",   "finally",  "fixed",     "float",    "for",
    "foreach",  "goto",       "if",      "implicit", "in",        "int",      "interface",
    "internal", "is",         "lock",    "long",     "namespace", "new",      "null",
    "object",   "operator",   "out",     "override", "params",    "private",  "protected",
    "public",   "readonly",   "ref",     "return",   "sbyte",     "sealed",   "short",
    "sizeof",   "stackalloc", "static",  "string",   "struct",    "switch",   "this",
    "throw",    "true",       "try",     "typeof",   "uint",      "ulong",    "unchecked",
    "unsafe",   "ushort",     "using",   "virtual",  "void",      "volatile", "while",
};
constexpr std::string_view RS_WORDS[] = {
    "as",    "break",  "const",    "continue", "crate",  "else", "enum",  "extern", "false",
    "fn",    "for",    "if",       "impl",     "in",     "let",  "loop",  "match",  "mod",
    "move",  "mut",    "pub",      "ref",      "return", "self", "Self",  "static", "struct",
    "super", "trait",  "true",     "type",     "unsafe", "use",  "where", "while",  "async",
    "await", "dyn",    "abstract", "become",   "box",    "do",   "final", "macro",  "override",
    "priv",  "typeof", "unsized",  "virtual",  "yield",  "try",  "gen",
};
constexpr std::string_view ZIG_WORDS[] = {
    "addrspace",
    "align",
    "allowzero",
    "and",
    "anyframe",
    "anytype",
    "asm",
    "async",
    "await",
    "break",
    "callconv",
    "catch",
    "comptime",
    "const",
    "continue",
    "defer",
    "else",
    "enum",
    "errdefer",
    "error",
    "export",
    "extern",
    "fn",
    "for",
    "if",
    "inline",
    "linksection",
    "noalias",
    "noinline",
    "nosuspend",
    "opaque",
    "or",
    "orelse",
    "packed",
    "pub",
    "resume",
    "return",
    "struct",
    "suspend",
    "switch",
    "test",
    "threadlocal",
    "try",
    "union",
    "unreachable",
    "usingnamespace",
    "var",
    "volatile",
    "while",
    "anyerror",
    "anyopaque",
    "bool",
    "comptime_float",
    "comptime_int",
    "f16",
    "f32",
    "f64",
    "f80",
    "f128",
    "isize",
    "noreturn",
    "type",
    "usize",
    "void",
    "c_char",
    "c_short",
    "c_ushort",
    "c_int",
    "c_uint",
    "c_long",
    "c_ulong",
    "c_longlong",
    "c_ulonglong",
    "c_longdouble",
    "true",
    "false",
    "null",
    "undefined",
};
constexpr std::string_view PY_WORDS[] = {
    "False", "None",     "True",  "and",    "as",   "assert", "async",  "await",    "break",
    "class", "continue", "def",   "del",    "elif", "else",   "except", "finally",  "for",
    "from",  "global",   "if",    "import", "in",   "is",     "lambda", "nonlocal", "not",
    "or",    "pass",     "raise", "return", "try",  "while",  "with",   "yield",
};

CWords WordsOf(EmitFormat format) {
    switch (format) {
    case EmitFormat::Hpp:
        return CPP_WORDS;
    case EmitFormat::Cs:
        return CS_WORDS;
    case EmitFormat::Rs:
        return RS_WORDS;
    case EmitFormat::Zig:
        return ZIG_WORDS;
    case EmitFormat::Py:
        return PY_WORDS;
    default:
        return {};
    }
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsIdentifierCharacter(char c) {
    return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// Zig's integer types are every i or u followed by a bit count.
bool IsZigIntegerType(std::string_view name) {
    return name.size() > 1 && (name[0] == 'i' || name[0] == 'u') &&
           std::all_of(name.begin() + 1, name.end(), IsDigit);
}

} // namespace

std::optional<std::string> AsIdentifier(std::string_view name, EmitFormat format) {
    std::string identifier;
    identifier.reserve(name.size());
    for (char c : name) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (IsIdentifierCharacter(c))
            identifier.push_back(c);
        else if (b >= 0x20 && b < 0x7F)
            identifier.push_back('_');
        else
            return std::nullopt;
    }
    if (identifier.empty() || IsDigit(identifier.front()) ||
        identifier.find_first_not_of('_') == std::string::npos)
        return std::nullopt;
    const CWords words = WordsOf(format);
    if (std::find(words.begin(), words.end(), identifier) != words.end())
        return std::nullopt;
    if (format == EmitFormat::Zig && IsZigIntegerType(identifier))
        return std::nullopt;
    return identifier;
}
