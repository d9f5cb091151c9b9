// The VALUE rewrite of a definition: only the value's bytes change, and the line changed
// is the one the reader would take.
#include "definition/ValueLineRewrite.h"

#include <gtest/gtest.h>

namespace {

TEST(ValueLineRewrite, ChangesOnlyTheValueTheReaderTakes) {
    const struct {
        const char* text;
        const char* expected;
    } CASES[] = {
        // LF line ends stay LF; a case-folded name; spaces and comment around the value.
        {"[a]\nTYPE=PATTERN\nvalue = 11 22 ; old\n", "[a]\nTYPE=PATTERN\nvalue = AA ; old\n"},
        // The first section of a name is the entry; a later one stays.
        {"[A]\r\nVALUE=11\r\n[A]\r\nVALUE=22\r\n", "[A]\r\nVALUE=AA\r\n[A]\r\nVALUE=22\r\n"},
        // Within the section the last VALUE line is the one the reader keeps.
        {"[A]\r\nVALUE=11\r\nVALUE=22\r\n", "[A]\r\nVALUE=11\r\nVALUE=AA\r\n"},
        // A line of the template that looks like a header is template text.
        {"[FORMAT]\r\n[A]\r\nVALUE=1\r\n.\r\n[A]\r\nVALUE=11\r\n",
         "[FORMAT]\r\n[A]\r\nVALUE=1\r\n.\r\n[A]\r\nVALUE=AA\r\n"},
        // A CP932 character whose second byte is '[' or ';' does not cut the line.
        {"; \x83\x5b\r\n[A]\r\nVALUE=11 ;\x83\x3b\r\n",
         "; \x83\x5b\r\n[A]\r\nVALUE=AA ;\x83\x3b\r\n"},
    };
    for (const auto& c : CASES) {
        std::string missing;
        EXPECT_EQ(ReplaceEntryValues(c.text, {{"A", "AA"}}, missing), c.expected) << c.text;
        EXPECT_EQ(missing, "");
    }
}

TEST(ValueLineRewrite, NamesWithoutAValueLineAreReported) {
    std::string missing;
    const std::string text = "[A]\r\nTYPE=PATTERN\r\n[B]\r\nVALUE=1\r\n";
    EXPECT_EQ(ReplaceEntryValues(text, {{"A", "AA"}, {"C", "CC"}}, missing), text);
    EXPECT_EQ(missing, "A C");
}

} // namespace
