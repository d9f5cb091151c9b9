// The tool windows' behaviour, apart from any toolkit: their tables and background work.
#include "FakeToolView.h"
#include "ui/presenter/BackgroundTask.h"
#include "ui/presenter/ToolTable.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>

namespace {

// Lists the first column in the table's present order, so a sort can be compared in one step. at()
// throws on a row without cells and so fails the test cleanly.
std::vector<std::string> FirstCells(const CToolTable& table) {
    std::vector<std::string> cells;
    for (const CToolTableRow& row : table.Rows())
        cells.push_back(row.cells.at(0));
    return cells;
}

} // namespace

// By value the numbers are 2, 10, 31, 31 and 0x100, whatever their prefix. As plain text "0x1F"
// would come before "10". The empty cell counts as text and sorts ahead of "a".
TEST(ToolTableTest, SortsNumbersByValueBeforeTextStablyAndReversesOnASecondClick) {
    CToolTable table({"place", "name"});
    for (const char* place : {"0x1F", "rva:0x2", "b", "10", "0x1f", "a", "", "va:0x100"})
        table.AddRow({place, "n"});
    table.SortBy(0);
    EXPECT_EQ(FirstCells(table), (std::vector<std::string>{"rva:0x2", "10", "0x1F", "0x1f",
                                                           "va:0x100", "", "a", "b"}));
    // The second click turns the comparison round, not the finished list: 0x1F and 0x1f are equal
    // and keep the order in which they were added.
    table.SortBy(0);
    EXPECT_EQ(FirstCells(table), (std::vector<std::string>{"b", "a", "", "va:0x100", "0x1F", "0x1f",
                                                           "10", "rva:0x2"}));
    // Keys stay with their rows, whatever the order.
    ASSERT_NE(table.FindRow(2), nullptr);
    // Keys count the rows as added, from 0, so key 2 is still "b", although that row now stands
    // first.
    EXPECT_EQ(table.FindRow(2)->cells[0], "b");
    EXPECT_EQ(table.FindRow(99), nullptr);
}

// Each tab, CR or LF inside a cell becomes one space, so "two\r\nlines" gets two. The header is
// the first line, and the mark on the second row leaves no trace in the text.
TEST(ToolTableTest, CopiesAsTabSeparatedLinesThatNoCellBreaks) {
    CToolTable table({"name", "status"});
    table.AddRow({"Main", "ok"});
    table.AddRow({"Odd\tname", "two\r\nlines"}, true);
    EXPECT_EQ(table.AsText(), "name\tstatus\nMain\tok\nOdd name\ttwo  lines\n");
}

// The test waits for onEnded before it joins, in the way a window learns of the end and then
// collects the result. shares has no lock, as it is read only after Join has returned.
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
        // The predicate covers a task that ends before the wait begins, when the notification
        // would otherwise be missed. The flag is cleared for the second task, which uses the same
        // callback.
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return ended; });
        ended = false;
    };

    CBackgroundTask task;
    task.Start(
        [](CSearchControl& control) {
            // Progress arrives in thousandths: 50 of 100 is 500 and 100 of 100 is 1000. The
            // repeated report must add no third entry to shares.
            control.Reached(50, 100);
            control.Reached(50, 100); // no change, no call
            control.Reached(100, 100);
        },
        [&](int done) { shares.push_back(done); }, onEnded);
    waitForEnd();
    // The end of the work does not clear the running state. Only Join does, so the owner has to
    // join after onEnded.
    EXPECT_TRUE(task.IsRunning()); // until joined
    EXPECT_EQ(task.Join(), nullptr);
    EXPECT_FALSE(task.IsRunning());
    EXPECT_EQ(shares, (std::vector<int>{500, 1000}));

    // onEnded must be called when the work throws too, or the wait below would never return. The
    // exception is held for Join, which hands it over once.
    task.Start([](CSearchControl&) { throw std::runtime_error("x"); }, [](int) {}, onEnded);
    waitForEnd();
    EXPECT_NE(task.Join(), nullptr);
    EXPECT_EQ(task.Join(), nullptr); // nothing runs any more
}

// Cancelling is cooperative: the work loops until it sees the flag, so an Abandon that waited
// without cancelling would hang here.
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
    // Abandon must not return while the work runs, because the work writes to sawCancel on this
    // stack frame. That wait is also what lets the plain bool be read below.
    task.Abandon();
    EXPECT_FALSE(task.IsRunning());
    EXPECT_TRUE(sawCancel);
}

namespace {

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

// Runs the check window against the fake view: Open starts the work, and FinishWork sees it to its
// end before the table is read.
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

    // The four failed entries come first, and within each group the order of the definition is
    // kept.
    EXPECT_EQ(Column(0),
              (std::vector<std::string>{"Twice", "Missing", "Bad", "magic", "Magic", "Machine"}));
    EXPECT_EQ(Column(2),
              (std::vector<std::string>{"ambiguous: also at 0x00000025", "not found", "bad pattern",
                                        "shadowed: the entry at line 1 has this name", "found once",
                                        "computed"}));
    // An ambiguous pattern still shows its first place, 0x1F. The shadowed entry shows none,
    // although its bytes 45 4C do occur in the target.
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
    // Only the header line is compared whole. The rows are searched for one known beginning, so
    // their address columns are left open.
    EXPECT_EQ(m_view.clipboard.substr(0, m_view.clipboard.find('\n')),
              "Name\tType\tStatus\tOffset\tRVA\tVA\tSection");
    EXPECT_NE(m_view.clipboard.find("Missing\tPATTERN\tnot found\t"), std::string::npos);
    check->OnSortBy(0);
    EXPECT_EQ(Column(0).front(), "Bad");
    // Repair opens the repair window, where this build has one, and says so where not.
    m_view.messages.clear();
    check->OnCommand(ToolCommand::Repair);
    if (ToolBuilt(ToolKind::Repair)) {
        EXPECT_EQ(m_view.opened, std::vector<ToolKind>{ToolKind::Repair});
    } else {
        EXPECT_TRUE(m_view.opened.empty());
        EXPECT_EQ(m_view.messages.size(), 1u);
    }
}

TEST_F(ToolPresenterTest, CheckOfAnUnreadableDefinitionSaysSoAndEscapeCancelsAChangingNothing) {
    const std::string definition = PathOf("bad.wib");
    // A definition that cannot be read gives one message and no rows at all, not a table of the
    // entries before the bad line.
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
        // Seeking ahead and writing one byte makes a file of 64 MiB and one byte without writing
        // the rest. The block closes the stream before the check opens the file.
        out.seekp(64 << 20);
        out.put('\0');
    }
    // The definition is good again, so the missing table and message below can only come from the
    // cancelling.
    WriteText(definition, CHECK_DEFINITION);
    // Set before Open, since Open starts the work and the first report could otherwise pass
    // unheld.
    m_view.work.holdFirstProgress = true;
    check = Open(ToolKind::Check, definition, large);
    m_view.work.WaitForProgress();
    // Escape comes while the work is held. After Release, the check might finish first and fill
    // the table. False means the key was spent on cancelling; once nothing runs, the same key
    // returns true and the window may close.
    EXPECT_FALSE(check->OnEscape());
    m_view.work.Release();
    m_view.FinishWork(*check);
    EXPECT_FALSE(m_view.running);
    EXPECT_TRUE(m_view.table.Rows().empty());
    EXPECT_EQ(m_view.messages, std::vector<std::string>{});
    EXPECT_TRUE(check->OnEscape());
}

TEST_F(ToolPresenterTest, CheckOfTheSecondSyntaxTellsFallbacksMissingSectionsAndExpectations) {
    const std::string definition = PathOf("syntax2.wib");
    const std::string target = PathOf("target.bin");
    // The first pattern of Magic occurs nowhere, so its fallback must find it. 7F 45 does occur in
    // the target, but a file that does not begin with a known header has no .text to search.
    WriteText(definition, "[SETTING]\r\nSYNTAX=2\r\n"
                          "[Magic]\r\nTYPE=PATTERN\r\nVALUE=99 98 97\r\nFALLBACK=7F 45 4C 46\r\n"
                          "EXPECT=Magic\r\n"
                          "[Zero]\r\nTYPE=VALUE\r\nVALUE=0\r\nEXPECT=Zero\r\n"
                          "[Text]\r\nTYPE=PATTERN\r\nVALUE=7F 45\r\nSECTION=.text\r\n");
    WriteText(target, CHECK_TARGET);
    std::unique_ptr<CToolPresenter> check = Open(ToolKind::Check, definition, target);
    m_view.FinishWork(*check);
    // The type is part of the key because Magic has two rows, one for its pattern and one for its
    // EXPECT. A row that is absent reads as an empty, unmarked pair and fails the comparison.
    std::map<std::string, std::pair<std::string, bool>> status; // name and type: status, marked
    for (const CToolTableRow& row : m_view.table.Rows())
        status[row.cells[0] + " " + row.cells[1]] = {row.cells[2], row.marked};
    // An entry found only by its fallback is marked although it has an offset, as its VALUE no
    // longer matches.
    EXPECT_EQ(status["Magic PATTERN"],
              (std::pair<std::string, bool>{"found by FALLBACK 1 (VALUE not found)", true}));
    EXPECT_EQ(status["Magic EXPECT"],
              (std::pair<std::string, bool>{"EXPECT holds (0x00000010)", false}));
    // Zero is computed without trouble, but its EXPECT repeats the value 0, which counts as
    // failed. Magic's is 0x10 and holds.
    EXPECT_EQ(status["Zero EXPECT"], (std::pair<std::string, bool>{"EXPECT is 0", true}));
    EXPECT_EQ(status["Text PATTERN"],
              (std::pair<std::string, bool>{"no section named .text", true}));

    // A definition in UTF-8 is said to be one, naming its first such line.
    WriteText(definition, "[Magic]\r\nTYPE=PATTERN\r\n; \xE6\x97\xA5\xE6\x9C\xAC\r\n"
                          "VALUE=7F 45 4C 46\r\n");
    check = Open(ToolKind::Check, definition, target);
    m_view.FinishWork(*check);
    // The notice is in the detail as soon as the check ends, before any row is selected.
    EXPECT_NE(m_view.detail.find("3"), std::string::npos) << m_view.detail;
    EXPECT_NE(m_view.detail.find("932"), std::string::npos) << m_view.detail;
}
