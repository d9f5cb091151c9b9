// Entries added to a definition text: every old entry and the template stay as they were.
#include "definition/EntryAppend.h"

#include <gtest/gtest.h>

namespace {

const char ENTRY[] = "[New]\r\nTYPE=PATTERN\r\nVALUE=48 8B ?? 05\r\n";

struct AppendCase {
    const char* name;
    const char* text;
    const char* expected; // "" for a failure
    EntryAppendError error;
};

const AppendCase CASES[] = {
    {"AfterAClosedTemplate",
     "[A]\r\nTYPE=PATTERN\r\nVALUE=01\r\n[FORMAT]\r\n(A:X)\r\n.\r\n",
     "[A]\r\nTYPE=PATTERN\r\nVALUE=01\r\n[FORMAT]\r\n(A:X)\r\n.\r\n"
     "[New]\r\nTYPE=PATTERN\r\nVALUE=48 8B ?? 05\r\n",
     {}},
    {"BeforeATemplateOpenToTheEnd",
     "[A]\r\nTYPE=PATTERN\r\nVALUE=01\r\n[FORMAT]\r\n(A:X)\r\n",
     "[A]\r\nTYPE=PATTERN\r\nVALUE=01\r\n[New]\r\nTYPE=PATTERN\r\nVALUE=48 8B ?? 05\r\n"
     "[FORMAT]\r\n(A:X)\r\n",
     {}},
    {"WithTheTextsLineEnds",
     "[A]\nTYPE=PATTERN\nVALUE=01",
     "[A]\nTYPE=PATTERN\nVALUE=01\n[New]\nTYPE=PATTERN\nVALUE=48 8B ?? 05\n",
     {}},
    {"IntoAnEmptyDefinition", "", "[New]\r\nTYPE=PATTERN\r\nVALUE=48 8B ?? 05\r\n", {}},
    {"NotOverANameInUse", "[new]\r\nTYPE=VALUE\r\nVALUE=1\r\n", "", EntryAppendError::NameTaken},
    {"NotIntoAnUnreadableDefinition", "[A]\r\nTYPE=PATTERN\r\nTYPE=pattern\r\n", "",
     EntryAppendError::Unreadable},
};

class EntryAppendCases : public testing::TestWithParam<AppendCase> {};

} // namespace

TEST_P(EntryAppendCases, KeepsEveryOldByteEntryAndTemplateLine) {
    const AppendCase& row = GetParam();
    const CResult<std::string, CEntryAppendFailure> appended = AppendEntries(row.text, ENTRY);
    if (*row.expected) {
        ASSERT_TRUE(appended);
        EXPECT_EQ(*appended, row.expected);
    } else {
        ASSERT_FALSE(appended);
        EXPECT_EQ(appended.Error().error, row.error);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, EntryAppendCases, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<AppendCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(EntryAppendTest, RefusesTextThatIsNoEntry) {
    const CResult<std::string, CEntryAppendFailure> appended =
        AppendEntries("[A]\r\nTYPE=VALUE\r\nVALUE=1\r\n", "; nothing\r\n");
    ASSERT_FALSE(appended);
    EXPECT_EQ(appended.Error().error, EntryAppendError::BadEntries);
}
