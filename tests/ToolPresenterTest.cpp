// The tool windows' behaviour, apart from any toolkit: their tables and background work.
#include "ui/presenter/BackgroundTask.h"
#include "ui/presenter/ToolTable.h"

#include <gtest/gtest.h>

#include <condition_variable>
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
