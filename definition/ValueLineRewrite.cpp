#include "definition/ValueLineRewrite.h"

#include "definition/TextRules.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// A replacement: the byte range of a value inside the text.
struct CValueSpan {
    // Half open: begin equals end for an empty value, and the replacement is then a plain
    // insertion.
    size_t begin = 0;
    size_t end = 0;
};

// The line without its comment, as the reader sees outside the template.
std::string_view WithoutComment(std::string_view line) {
    const size_t semicolon = FindCharacter(line, ';');
    return semicolon == std::string_view::npos ? line : line.substr(0, semicolon);
}

} // namespace

std::string ReplaceEntryValues(std::string_view text,
                               const std::map<std::string, std::string>& values,
                               std::string& missing) {
    return ReplaceEntryKeys(text, "VALUE", values, missing);
}

std::string ReplaceEntryKeys(std::string_view text, std::string_view key,
                             const std::map<std::string, std::string>& values,
                             std::string& missing) {
    // The reader stops at the first NUL and splits lines the same way.
    const std::string_view read = text.substr(0, std::min(text.find('\0'), text.size()));
    const bool crMode =
        read.find('\r') != std::string_view::npos || read.find('\n') == std::string_view::npos;
    const char lineEnd = crMode ? '\r' : '\n';
    const size_t skip = crMode ? 2 : 1;

    std::vector<std::string> seenNames;
    std::map<std::string, CValueSpan> spans; // by the name as given in values
    const std::string* current = nullptr;    // the wanted entry whose section this is
    bool inFormat = false;
    for (size_t pos = 0; pos < read.size();) {
        size_t end = read.find(lineEnd, pos);
        const bool last = end == std::string_view::npos;
        if (last)
            end = read.size();
        const std::string_view line = read.substr(pos, end - pos);
        if (inFormat) {
            // The template runs to a line of only "." (before any comment).
            std::string_view body = line;
            for (size_t from = 1;;) {
                const size_t semicolon = FindCharacter(body, ';', from);
                if (semicolon == std::string_view::npos)
                    break;
                if (body[semicolon - 1] != '\\') {
                    body = body.substr(0, semicolon);
                    break;
                }
                from = semicolon + 1;
            }
            inFormat = body != ".";
        } else {
            const std::string_view content = Trim(WithoutComment(line));
            if (!content.empty() && content.front() == '[' && content.back() == ']') {
                const std::string_view name = content.substr(1, content.size() - 2);
                current = nullptr;
                inFormat = EqualsIgnoreCase(name, "FORMAT");
                bool first = true;
                for (const std::string& seen : seenNames)
                    first = first && !EqualsIgnoreCase(seen, name);
                seenNames.emplace_back(name);
                for (const auto& [wanted, value] : values) {
                    if (first && EqualsIgnoreCase(wanted, name))
                        current = &wanted;
                }
            } else if (current) {
                const std::string_view body = WithoutComment(line);
                const size_t equals = FindCharacter(body, '=');
                if (equals != std::string_view::npos &&
                    EqualsIgnoreCase(Trim(body.substr(0, equals)), key)) {
                    const std::string_view after = body.substr(equals + 1);
                    const std::string_view value = Trim(after);
                    const size_t begin =
                        pos + equals + 1 +
                        (value.empty() ? after.size() : value.data() - after.data());
                    spans[*current] = {begin, begin + value.size()};
                }
            }
        }
        if (last)
            break;
        pos = end + skip;
    }

    std::string out;
    std::vector<std::pair<CValueSpan, const std::string*>> ordered;
    for (const auto& [name, value] : values) {
        auto span = spans.find(name);
        if (span == spans.end()) {
            missing += missing.empty() ? name : " " + name;
            continue;
        }
        ordered.emplace_back(span->second, &value);
    }
    std::sort(ordered.begin(), ordered.end(),
              [](const auto& a, const auto& b) { return a.first.begin < b.first.begin; });
    size_t copied = 0;
    for (const auto& [span, value] : ordered) {
        out.append(text.substr(copied, span.begin - copied));
        out.append(*value);
        copied = span.end;
    }
    out.append(text.substr(copied));
    return out;
}
