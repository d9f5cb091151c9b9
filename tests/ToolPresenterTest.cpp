// The tool windows' behaviour, apart from any toolkit: their tables and background work.
#include "ui/presenter/ToolPresenter.h"
#include "FixtureDefinitions.h"
#include "definition/Definition.h"
#include "platform/HexText.h"
#include "scan/Pattern.h"
#include "tests/support/ScratchFolder.h"
#include "ui/presenter/BackgroundTask.h"
#include "ui/presenter/ToolTable.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>

namespace {

std::vector<std::string> FirstCells(const CToolTable& table) {
    std::vector<std::string> cells;
    for (const CToolTableRow& row : table.Rows())
        cells.push_back(row.cells.at(0));
    return cells;
}

} // namespace

TEST(ToolTableTest, SortsNumbersByValueBeforeTextStablyAndReversesOnASecondClick) {
    CToolTable table({"place", "name"});
    for (const char* place : {"0x1F", "rva:0x2", "b", "10", "0x1f", "a", "", "va:0x100"})
        table.AddRow({place, "n"});
    table.SortBy(0);
    EXPECT_EQ(FirstCells(table), (std::vector<std::string>{"rva:0x2", "10", "0x1F", "0x1f",
                                                           "va:0x100", "", "a", "b"}));
    table.SortBy(0);
    EXPECT_EQ(FirstCells(table), (std::vector<std::string>{"b", "a", "", "va:0x100", "0x1F", "0x1f",
                                                           "10", "rva:0x2"}));
    // Keys stay with their rows, whatever the order.
    ASSERT_NE(table.FindRow(2), nullptr);
    EXPECT_EQ(table.FindRow(2)->cells[0], "b");
    EXPECT_EQ(table.FindRow(99), nullptr);
}

TEST(ToolTableTest, CopiesAsTabSeparatedLinesThatNoCellBreaks) {
    CToolTable table({"name", "status"});
    table.AddRow({"Main", "ok"});
    table.AddRow({"Odd\tname", "two\r\nlines"}, true);
    EXPECT_EQ(table.AsText(), "name\tstatus\nMain\tok\nOdd name\ttwo  lines\n");
}

TEST(BackgroundTaskTest, RunsOffTheCallingThreadReportsProgressAndHandsBackFailures) {
    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false;
    std::vector<int> shares;
    auto onEnded = [&] {
        std::lock_guard lock(mutex);
        ended = true;
        changed.notify_all();
    };
    auto waitForEnd = [&] {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return ended; });
        ended = false;
    };

    CBackgroundTask task;
    task.Start(
        [](CSearchControl& control) {
            control.Reached(50, 100);
            control.Reached(50, 100); // no change, no call
            control.Reached(100, 100);
        },
        [&](int done) { shares.push_back(done); }, onEnded);
    waitForEnd();
    EXPECT_TRUE(task.IsRunning()); // until joined
    EXPECT_EQ(task.Join(), nullptr);
    EXPECT_FALSE(task.IsRunning());
    EXPECT_EQ(shares, (std::vector<int>{500, 1000}));

    task.Start([](CSearchControl&) { throw std::runtime_error("x"); }, [](int) {}, onEnded);
    waitForEnd();
    EXPECT_NE(task.Join(), nullptr);
    EXPECT_EQ(task.Join(), nullptr); // nothing runs any more
}

TEST(BackgroundTaskTest, AbandonCancelsAndWaits) {
    CBackgroundTask task;
    bool sawCancel = false;
    task.Start(
        [&sawCancel](CSearchControl& control) {
            while (!control.IsCancelled())
                std::this_thread::yield();
            sawCancel = true;
        },
        [](int) {}, [] {});
    task.Abandon();
    EXPECT_FALSE(task.IsRunning());
    EXPECT_TRUE(sawCancel);
}

namespace {

// A tool window that records what it is told to draw, answers its boxes in turn and
// passes the work's end on as a view's event loop would, when the test waits for it.
class CFakeToolView : public IToolView {
public:
    std::map<ToolField, std::string> fields;
    CToolTable table;
    std::string detail, clipboard;
    std::map<ToolCommand, bool> enabled;
    bool running = false, holdFirstProgress = false;
    std::vector<std::string> messages, questions;
    std::deque<bool> answers;                     // for the questions
    std::deque<std::optional<std::string>> paths; // for the file dialogs
    std::vector<ToolKind> opened;

    std::string GetField(ToolField field) const override {
        const auto found = fields.find(field);
        return found == fields.end() ? std::string() : found->second;
    }
    void SetField(ToolField field, const std::string& text) override { fields[field] = text; }
    void SetTable(const CToolTable& shown) override { table = shown; }
    void SetDetail(const std::string& text) override { detail = text; }
    void EnableCommand(ToolCommand command, bool on) override { enabled[command] = on; }
    // As the views do: every button off while work runs, and on again after.
    void ShowWorkRunning(bool isRunning) override {
        running = isRunning;
        for (const ToolCommand command : {ToolCommand::Run, ToolCommand::Repair, ToolCommand::Save,
                                          ToolCommand::Copy, ToolCommand::Append})
            enabled[command] = !isRunning;
    }
    void PostWorkProgress(int) override {
        std::unique_lock lock(m_mutex);
        m_progressed = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !holdFirstProgress || m_released; });
    }
    void PostWorkEnded() override {
        std::lock_guard lock(m_mutex);
        m_ended = true;
        m_changed.notify_all();
    }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    bool AskYesNo(const std::string& text) override {
        questions.push_back(text);
        const bool answer = !answers.empty() && answers.front();
        if (!answers.empty())
            answers.pop_front();
        return answer;
    }
    std::optional<std::string> AskOpenPath(const CFileRequest&) override { return NextPath(); }
    std::optional<std::string> AskSavePath(const CFileRequest&) override { return NextPath(); }
    void CopyToClipboard(const std::string& text) override { clipboard = text; }
    void OpenTool(ToolKind kind) override { opened.push_back(kind); }

    void WaitForProgress() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_progressed; });
    }
    void Release() {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    // Waits for the end the work's thread posted and hands it to the presenter.
    void FinishWork(CToolPresenter& presenter) {
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_ended; });
            m_ended = false;
        }
        presenter.OnWorkEnded();
    }

private:
    std::optional<std::string> NextPath() {
        std::optional<std::string> path = paths.empty() ? std::nullopt : paths.front();
        if (!paths.empty())
            paths.pop_front();
        return path;
    }
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_progressed = false, m_released = false, m_ended = false;
};

class ToolPresenterTest : public CScratchFolderTest {
protected:
    std::unique_ptr<CToolPresenter> Open(ToolKind kind, const std::string& definition,
                                         const std::string& target) {
        std::unique_ptr<CToolPresenter> presenter =
            MakeToolPresenter(kind, m_view, {definition, target}, Language::English);
        presenter->OnOpen();
        return presenter;
    }
    // The cells of one column, row by row.
    std::vector<std::string> Column(size_t column) const {
        std::vector<std::string> cells;
        for (const CToolTableRow& row : m_view.table.Rows())
            cells.push_back(row.cells.at(column));
        return cells;
    }

    CFakeToolView m_view;
};

// A target with a header 16 bytes in, found once, and a byte pair that repeats.
const std::string CHECK_TARGET = std::string(16, '\xCC') +
                                 "\x7F"
                                 "ELF"
                                 "\x02\x34\x12" +
                                 std::string(8, '\0') + "\xAB\xCD" + std::string(4, '\0') +
                                 "\xAB\xCD";
const std::string CHECK_DEFINITION = "[Magic]\r\nTYPE=PATTERN\r\nVALUE=7F 45 4C 46\r\n"
                                     "[Twice]\r\nTYPE=PATTERN\r\nVALUE=AB CD\r\n"
                                     "[Missing]\r\nTYPE=PATTERN\r\nVALUE=7F 45 4C 47 02\r\n"
                                     "[Bad]\r\nTYPE=PATTERN\r\nVALUE=ZZ\r\n"
                                     "[Machine]\r\nTYPE=OFFSET\r\nVALUE=Magic+5\r\n"
                                     "[magic]\r\nTYPE=PATTERN\r\nVALUE=45 4C\r\n"
                                     "[FORMAT]\r\n(Magic:X)\r\n.\r\n";

} // namespace

TEST_F(ToolPresenterTest, CheckListsEveryEntryFailedFirstAndMarked) {
    const std::string definition = PathOf("check.wib");
    const std::string target = PathOf("target.bin");
    WriteText(definition, CHECK_DEFINITION);
    WriteText(target, CHECK_TARGET);
    std::unique_ptr<CToolPresenter> check = Open(ToolKind::Check, definition, target);
    EXPECT_TRUE(m_view.running);
    m_view.FinishWork(*check);
    EXPECT_FALSE(m_view.running);
    EXPECT_EQ(m_view.messages, std::vector<std::string>{});

    EXPECT_EQ(Column(0),
              (std::vector<std::string>{"Twice", "Missing", "Bad", "magic", "Magic", "Machine"}));
    EXPECT_EQ(Column(2),
              (std::vector<std::string>{"ambiguous: also at 0x00000025", "not found", "bad pattern",
                                        "shadowed: the entry at line 1 has this name", "found once",
                                        "computed"}));
    EXPECT_EQ(Column(3),
              (std::vector<std::string>{"0x0000001F", "", "", "", "0x00000010", "0x00000015"}));
    std::vector<bool> marked;
    for (const CToolTableRow& row : m_view.table.Rows())
        marked.push_back(row.marked);
    EXPECT_EQ(marked, (std::vector<bool>{true, true, true, true, false, false}));

    // A row's detail names its line and pattern, and for one not found where it comes
    // nearest, the bytes that differ marked; Copy takes the table as text.
    check->OnRowSelected(m_view.table.Rows()[1].key);
    EXPECT_EQ(m_view.detail, "Missing  (line 7 of the definition file)\n"
                             "Pattern: 7F 45 4C 47 02\n"
                             "nearest 0x00000010: 4 of 5 fixed bytes match\n"
                             "Target: 7F 45 4C [46] 02\n"
                             "Repair from the build the definition was written for finds its new "
                             "place and pattern (Repair).\n");
    check->OnCommand(ToolCommand::Copy);
    EXPECT_EQ(m_view.clipboard.substr(0, m_view.clipboard.find('\n')),
              "Name\tType\tStatus\tOffset\tRVA\tVA\tSection");
    EXPECT_NE(m_view.clipboard.find("Missing\tPATTERN\tnot found\t"), std::string::npos);
    check->OnSortBy(0);
    EXPECT_EQ(Column(0).front(), "Bad");
    check->OnCommand(ToolCommand::Repair);
    EXPECT_EQ(m_view.opened, std::vector<ToolKind>{ToolKind::Repair});
}

TEST_F(ToolPresenterTest, CheckOfAnUnreadableDefinitionSaysSoAndEscapeCancelsAChangingNothing) {
    const std::string definition = PathOf("bad.wib");
    WriteText(definition, "[A]\r\nTYPE=PATTERN\r\nTYPE=pattern\r\n");
    const std::string target = PathOf("target.bin");
    WriteText(target, CHECK_TARGET);
    std::unique_ptr<CToolPresenter> check = Open(ToolKind::Check, definition, target);
    m_view.FinishWork(*check);
    ASSERT_EQ(m_view.messages.size(), 1u);
    EXPECT_TRUE(m_view.table.Rows().empty());

    // Held at its first progress report, the check is cancelled by Escape: no table, no
    // message, and the window stays.
    m_view.messages.clear();
    const std::string large = PathOf("large.bin");
    {
        std::ofstream out(large, std::ios::binary);
        out.seekp(64 << 20);
        out.put('\0');
    }
    WriteText(definition, CHECK_DEFINITION);
    m_view.holdFirstProgress = true;
    check = Open(ToolKind::Check, definition, large);
    m_view.WaitForProgress();
    EXPECT_FALSE(check->OnEscape());
    m_view.Release();
    m_view.FinishWork(*check);
    EXPECT_FALSE(m_view.running);
    EXPECT_TRUE(m_view.table.Rows().empty());
    EXPECT_EQ(m_view.messages, std::vector<std::string>{});
    EXPECT_TRUE(check->OnEscape());
}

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

TEST_F(ToolPresenterTest, CheckOfTheSecondSyntaxTellsFallbacksMissingSectionsAndExpectations) {
    const std::string definition = PathOf("syntax2.wib");
    const std::string target = PathOf("target.bin");
    WriteText(definition, "[SETTING]\r\nSYNTAX=2\r\n"
                          "[Magic]\r\nTYPE=PATTERN\r\nVALUE=99 98 97\r\nFALLBACK=7F 45 4C 46\r\n"
                          "EXPECT=Magic\r\n"
                          "[Zero]\r\nTYPE=VALUE\r\nVALUE=0\r\nEXPECT=Zero\r\n"
                          "[Text]\r\nTYPE=PATTERN\r\nVALUE=7F 45\r\nSECTION=.text\r\n");
    WriteText(target, CHECK_TARGET);
    std::unique_ptr<CToolPresenter> check = Open(ToolKind::Check, definition, target);
    m_view.FinishWork(*check);
    std::map<std::string, std::pair<std::string, bool>> status; // name and type: status, marked
    for (const CToolTableRow& row : m_view.table.Rows())
        status[row.cells[0] + " " + row.cells[1]] = {row.cells[2], row.marked};
    EXPECT_EQ(status["Magic PATTERN"],
              (std::pair<std::string, bool>{"found by FALLBACK 1 (VALUE not found)", true}));
    EXPECT_EQ(status["Magic EXPECT"],
              (std::pair<std::string, bool>{"EXPECT holds (0x00000010)", false}));
    EXPECT_EQ(status["Zero EXPECT"], (std::pair<std::string, bool>{"EXPECT is 0", true}));
    EXPECT_EQ(status["Text PATTERN"],
              (std::pair<std::string, bool>{"no section named .text", true}));

    // A definition in UTF-8 is said to be one, naming its first such line.
    WriteText(definition, "[Magic]\r\nTYPE=PATTERN\r\n; \xE6\x97\xA5\xE6\x9C\xAC\r\n"
                          "VALUE=7F 45 4C 46\r\n");
    check = Open(ToolKind::Check, definition, target);
    m_view.FinishWork(*check);
    EXPECT_NE(m_view.detail.find("3"), std::string::npos) << m_view.detail;
    EXPECT_NE(m_view.detail.find("932"), std::string::npos) << m_view.detail;
}
