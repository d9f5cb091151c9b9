// The tool windows of the signature tools, repair and make, on the fixture builds.
#include "FakeToolView.h"
#include "FixtureDefinitions.h"
#include "definition/Definition.h"
#include "platform/HexText.h"
#include "scan/Pattern.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST_F(ToolPresenterTest, RepairTicksWhatItRepairedAndSavesOnlyTheTickedEntries) {
    const std::string oldBuild = FixturePath("sigprog_v1.elf");
    const std::string newBuild = FixturePath("sigprog_v2.elf");
    std::vector<std::string> names;
    const std::string definition = PathOf("old.wib");
    const std::string original =
        FixtureDefinition(oldBuild, {"checksum", "scale", "mix", "describe", "average"}, names);
    WriteText(definition, original);
    ASSERT_GE(names.size(), 3u);

    std::unique_ptr<CToolPresenter> repair = Open(ToolKind::Repair, definition, newBuild);
    EXPECT_FALSE(m_view.enabled[ToolCommand::Save]);
    // An old build that names nothing is refused before any work.
    m_view.fields[ToolField::OldBuild] = PathOf("none.elf");
    repair->OnCommand(ToolCommand::Run);
    ASSERT_EQ(m_view.messages.size(), 1u);
    EXPECT_FALSE(m_view.running);

    m_view.fields[ToolField::OldBuild] = oldBuild;
    repair->OnCommand(ToolCommand::Run);
    m_view.FinishWork(*repair);
    ASSERT_EQ(m_view.table.Rows().size(), names.size());
    size_t ticked = 0;
    for (const CToolTableRow& row : m_view.table.Rows()) {
        // Only a repaired entry has a box, and it starts ticked.
        EXPECT_EQ(row.tickable, row.ticked);
        EXPECT_EQ(row.marked, !row.tickable && row.cells[3].empty());
        ticked += row.ticked;
    }
    ASSERT_GE(ticked, 2u) << m_view.table.AsText();
    EXPECT_TRUE(m_view.enabled[ToolCommand::Save]);

    // Untick the first repaired entry: Save writes the others' new patterns only.
    const CToolTableRow* first = nullptr;
    for (const CToolTableRow& row : m_view.table.Rows())
        if (row.ticked && !first)
            first = &row;
    const std::string untickedName = first->cells[0];
    repair->OnRowTicked(first->key, false);
    repair->OnRowSelected(first->key);
    EXPECT_NE(m_view.detail.find("New pattern:"), std::string::npos) << m_view.detail;

    // Never over a build; over the definition only when the user says so.
    m_view.messages.clear();
    m_view.paths = {newBuild, definition, PathOf("new.wib")};
    m_view.answers = {false};
    repair->OnCommand(ToolCommand::Save);
    EXPECT_EQ(m_view.messages.size(), 1u);
    repair->OnCommand(ToolCommand::Save);
    EXPECT_EQ(m_view.questions.size(), 1u);
    EXPECT_EQ(ReadText(definition), original);
    repair->OnCommand(ToolCommand::Save);
    EXPECT_EQ(m_view.messages.size(), 1u) << "a save that succeeded said it failed";
    const std::string saved = ReadText(PathOf("new.wib"));

    // The saved definition: the unticked entry keeps its old VALUE line, every other
    // repaired one finds its function in the new build.
    CDefinition before, after;
    ASSERT_TRUE(before.Parse(original));
    ASSERT_TRUE(after.Parse(saved));
    CFixtureImage file(newBuild);
    const std::map<std::string, uint64_t> symbols = ReadSymbols(newBuild);
    for (int i = 0; i < after.GetEntryCount(); ++i) {
        const CValueEntry& entry = after.GetEntry(i);
        const CToolTableRow* row = nullptr;
        for (const CToolTableRow& line : m_view.table.Rows())
            if (line.cells[0] == entry.GetName())
                row = &line;
        ASSERT_NE(row, nullptr);
        if (entry.GetName() == untickedName || !row->ticked) {
            EXPECT_EQ(entry.GetText(), before.GetEntry(i).GetText());
            continue;
        }
        const CResult<CPattern, CPatternFailure> pattern = CompilePattern(entry.GetText());
        ASSERT_TRUE(pattern);
        uint64_t at = 0;
        ASSERT_TRUE(FindPattern(reinterpret_cast<const unsigned char*>(file.bytes.data()),
                                file.bytes.size(), *pattern, 0, true, at))
            << entry.GetName();
        EXPECT_EQ(at, file.Offset(symbols.at(entry.GetName()))) << entry.GetName();
    }
}

TEST_F(ToolPresenterTest, MakeShowsTheEntryAndAppendsItOnlyWhenAskedAndOnlyOnce) {
    const std::string build = FixturePath("sigprog_v2.elf");
    const std::string definition = PathOf("offsets.wib");
    const std::string original = "[Header]\r\nTYPE=PATTERN\r\nVALUE=7F 45 4C 46\r\n"
                                 "[FORMAT]\r\n(Header:X)\r\n.\r\n";
    WriteText(definition, original);
    std::unique_ptr<CToolPresenter> make = Open(ToolKind::Make, definition, build);
    EXPECT_EQ(m_view.fields[ToolField::Level], "1");
    EXPECT_FALSE(m_view.enabled[ToolCommand::Append]);

    // An address that is none is refused before any work.
    m_view.fields[ToolField::Address] = "somewhere";
    make->OnCommand(ToolCommand::Run);
    ASSERT_EQ(m_view.messages.size(), 1u);
    EXPECT_FALSE(m_view.running);

    CFixtureImage file(build);
    const uint64_t offset = file.Offset(ReadSymbols(build).at("weigh"));
    m_view.fields[ToolField::Address] = Hex(offset);
    m_view.fields[ToolField::Name] = "Weigh";
    make->OnCommand(ToolCommand::Run);
    m_view.FinishWork(*make);
    ASSERT_NE(m_view.detail.find("\n[Weigh]\n"), std::string::npos) << m_view.detail;
    EXPECT_TRUE(m_view.enabled[ToolCommand::Append]);
    make->OnCommand(ToolCommand::Copy);
    EXPECT_EQ(m_view.clipboard, m_view.detail);

    // No to the question leaves the file; Yes appends the entry, found where it was
    // made; a second time its name is taken.
    m_view.messages.clear();
    m_view.answers = {false, true, true};
    make->OnCommand(ToolCommand::Append);
    EXPECT_EQ(ReadText(definition), original);
    make->OnCommand(ToolCommand::Append);
    const std::string appended = ReadText(definition);
    ASSERT_EQ(appended.rfind(original, 0), 0u);
    CDefinition after;
    ASSERT_TRUE(after.Parse(appended));
    ASSERT_EQ(after.GetEntryCount(), 2);
    EXPECT_EQ(after.GetEntry(1).GetName(), "Weigh");
    const CResult<CPattern, CPatternFailure> pattern = CompilePattern(after.GetEntry(1).GetText());
    ASSERT_TRUE(pattern);
    uint64_t at = 0;
    ASSERT_TRUE(FindPattern(reinterpret_cast<const unsigned char*>(file.bytes.data()),
                            file.bytes.size(), *pattern, 0, true, at));
    EXPECT_EQ(at, offset);
    EXPECT_EQ(m_view.messages, std::vector<std::string>{});
    make->OnCommand(ToolCommand::Append);
    EXPECT_EQ(m_view.messages.size(), 1u);
    EXPECT_EQ(ReadText(definition), appended);

    // A make that fails leaves nothing to copy or append, whatever was made before.
    m_view.fields[ToolField::Address] = "0x7FFFFFFF";
    make->OnCommand(ToolCommand::Run);
    m_view.FinishWork(*make);
    EXPECT_EQ(m_view.messages.size(), 2u);
    EXPECT_FALSE(m_view.enabled[ToolCommand::Append]);
    EXPECT_FALSE(m_view.enabled[ToolCommand::Copy]);
    EXPECT_TRUE(m_view.enabled[ToolCommand::Run]);
    EXPECT_EQ(m_view.detail, "");
}

// A build the tool cannot read is named as one that is there but could not be opened,
// whatever characters its path holds; one that is not there, as not found.
TEST_F(ToolPresenterTest, MakeTellsABuildNotOpenedFromOneNotFound) {
    const std::string definition = PathOf("offsets.wib");
    WriteText(definition, "[Header]\r\nTYPE=PATTERN\r\nVALUE=7F 45 4C 46\r\n[FORMAT]\r\n.\r\n");
    const std::string folder = PathOf("ビルド");
    // The path is UTF-8, as the views give it.
    std::filesystem::create_directory(
        std::filesystem::path(std::u8string(folder.begin(), folder.end())));
    const struct {
        std::string target, expected;
    } cases[] = {
        {folder, "could not be opened"},
        {PathOf("なし.elf"), "No target file was found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        m_view.messages.clear();
        std::unique_ptr<CToolPresenter> make = Open(ToolKind::Make, definition, c.target);
        m_view.fields[ToolField::Address] = "0x0";
        make->OnCommand(ToolCommand::Run);
        m_view.FinishWork(*make);
        ASSERT_EQ(m_view.messages.size(), 1u);
        EXPECT_NE(m_view.messages[0].find(c.expected), std::string::npos) << m_view.messages[0];
    }
}
