#include "expr/ExpressionText.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

std::vector<std::string> GraphNames(const std::string& text) {
    std::vector<std::string> found;
    int64_t pos = 0;
    for (;;) {
        std::string name;
        const int64_t next = ScanName(text, pos, name);
        if (next < 0)
            break;
        found.push_back(name);
        pos = next;
    }
    return found;
}

std::string Rebuilt(const std::string& text) {
    const std::map<std::string, uint64_t> values = {
        {"Base", 0x10}, {"Size", 0x2}, {"BaseSize", 0x40}, {"x2y", 0xFFFFFFFF00000001}};
    return RebuildExpression(text, [&](const std::string& name) -> std::optional<uint64_t> {
        const auto found = values.find(name);
        return found == values.end() ? std::nullopt : std::optional<uint64_t>(found->second);
    });
}

// The two readings of the same texts, side by side: the graph's names, and the text the
// value computation evaluates.
TEST(ExpressionTextTest, GraphAndRebuildReadNamesTheirOwnWay) {
    struct Case {
        std::string text;
        std::vector<std::string> graphNames;
        std::string rebuilt;
    };
    const std::string base = "0x0000000000000010", size = "0x0000000000000002";
    const Case cases[] = {
        {"0x1F+Base", {"Base"}, "0x1F+" + base},
        {"10+Size", {"Size"}, "10+" + size},
        // The graph skips a number with the byte that ends it; the rebuild keeps the
        // digits and reads what follows as a name.
        {"12ab+c", {"b", "c"}, "12+"},
        {"1a", {}, "1"},
        // Spaces part names for the graph, but vanish from the rebuilt text.
        {"Base Size", {"Base", "Size"}, "0x0000000000000040"},
        {"Base + Size", {"Base", "Size"}, base + "+" + size},
        {"a.b=c\td", {"a.b=c\td"}, ""},
        {"x2y*(z)", {"x2y", "z"}, "0xFFFFFFFF00000001*()"},
        {"", {}, ""},
        {std::string(255, 'n'), {std::string(255, 'n')}, ""},
        {std::string(256, 'n'), {}, ""},
        {"\x95^x", {"\x95", "x"}, "^"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GraphNames(c.text), c.graphNames) << c.text;
        EXPECT_EQ(Rebuilt(c.text), c.rebuilt) << c.text;
    }
}

TEST(ExpressionTextTest, CharacterClasses) {
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const bool digit = c >= '0' && c <= '9';
        const bool hexLetter = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        EXPECT_EQ(IsExprDigit(c), digit) << b;
        EXPECT_EQ(IsExprHexDigit(c), digit || hexLetter) << b;
        EXPECT_EQ(HexDigitNumber(c), digit ? b - '0' : hexLetter ? (b | 0x20) - 'a' + 10 : -1) << b;
        EXPECT_EQ(IsOperatorCharacter(c),
                  std::string("!%&()*+-/<>^|~").find(c) != std::string::npos && c != '\0')
            << b;
    }
}

} // namespace
