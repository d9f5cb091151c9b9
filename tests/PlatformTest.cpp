/*
 * Exercises the platform layer against the real system, with real files, devices, links, threads,
 * processes and signals. The PlatformTest cases work in a scratch folder: they set files up with
 * WriteText, act through CFile or ReplaceFileContents, and often judge the result through
 * std::filesystem or ReadText, so that the code under test does not vouch for itself. Many tests
 * are a table of cases run by one loop. What differs between Windows and POSIX is chosen by the
 * preprocessor, and questions about another process, user or signal are put to a forked child that
 * answers through its exit status.
 */
#include "platform/ConsoleText.h"
#include "platform/File.h"
#include "platform/LargeBuffer.h"
#include "platform/PathExists.h"
#include "platform/PrintableText.h"
#include "platform/ReplaceFileContents.h"
#include "platform/TemporaryFolder.h"
#include "platform/TextCodec.h"

#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

using PlatformTest = CScratchFolderTest;

// The read-write form serves tests that read back through the handle they wrote with; the
// write-only form serves openers that need nothing back.
constexpr unsigned READ = CFile::modeRead | CFile::shareDenyNone;
constexpr unsigned CREATE_READ_WRITE = CFile::modeCreate | CFile::modeReadWrite;
constexpr unsigned CREATE_WRITE = CFile::modeCreate | CFile::modeWrite;

TEST_F(PlatformTest, OpenAcceptsOnlyWhatEachModeAllows) {
    WriteText(PathOf("file"), "data");
    fs::create_directory(PathOf("folder"));
    struct Case {
        std::string path;
        unsigned flags;
        bool opens;
    };
    // The file is opened under both read flags to show that shareDenyNone is not needed to open
    // it. The empty path and the folder must fail by returning false, as an exception would end
    // the test.
    std::vector<Case> cases = {
        {PathOf("file"), READ, true},
        {PathOf("file"), CFile::modeRead, true},
        {PathOf("missing"), READ, false},
        {PathOf("folder"), READ, false},
        {"", READ, false},
        {PathOf("new"), CREATE_READ_WRITE, true},
        {PathOf("folder"), CREATE_WRITE, false},
        {PathOf("no/such/folder"), CREATE_WRITE, false},
    };
#ifdef _WIN32
    // The device opens for writing until regularOnly is added, which is how a caller insists on a
    // real file.
    const std::vector<Case> devices = {
        {"NUL", READ, false},
        {"NUL", CREATE_WRITE, true},
        {"NUL", CREATE_WRITE | CFile::regularOnly, false},
    };
#else
    // The FIFO has to exist before the loop runs, or its cases would fail merely because the path
    // is missing.
    ASSERT_EQ(mkfifo(PathOf("fifo").c_str(), 0600), 0);
    const std::vector<Case> devices = {
        {PathOf("fifo"), READ, false}, // no writer: must neither hang nor open
        {"/dev/zero", READ, false},
        {PathOf("fifo"), CREATE_WRITE, false}, // no reader: must not hang
        {"/dev/null", CREATE_WRITE, true},
        {"/dev/null", CREATE_WRITE | CFile::regularOnly, false},
    };
#endif
    cases.insert(cases.end(), devices.begin(), devices.end());
    for (const Case& c : cases) {
        // A new CFile for each case is destroyed at the end of its round, so no case finds a file
        // still held by the one before.
        CFile file;
        EXPECT_EQ(file.Open(c.path, c.flags), c.opens) << c.path << " flags " << c.flags;
        EXPECT_EQ(file.IsOpen(), c.opens) << c.path;
    }
    // A true result from Open is not enough for the create case: the file must also be there on
    // disk.
    EXPECT_TRUE(fs::is_regular_file(PathOf("new")));
}

TEST_F(PlatformTest, CreateEmptiesAndHoldsTheFileExclusively) {
    const std::string path = PathOf("wib.tmp");
    WriteText(path, "old contents");
    {
        // The inner scope matters: its end destroys the holder without a call to Close, and the
        // opens after it succeed only if that releases the file.
        CFile first;
        ASSERT_TRUE(first.Open(path, CREATE_READ_WRITE));
        EXPECT_EQ(first.GetLength(), 0u);
        first.Write("first", 5);

        // Both creating modes would empty the file, so the refusal has to come before any
        // truncation. The check after the loop shows whether it did.
        for (unsigned flags : {CREATE_READ_WRITE, CREATE_WRITE}) {
            CFile second;
            EXPECT_FALSE(second.Open(path, flags));
        }
        // The refused openers emptied nothing (read through the holder: Windows lets
        // nobody else read a locked file).
        char back[8] = {};
        // The write left the position at 5, so it goes back to 0 first. The read then asks for 8
        // bytes and gets the 5 there are.
        first.Seek(0, CFile::begin);
        EXPECT_EQ(first.Read(back, sizeof back), 5u);
        EXPECT_EQ(std::string(back, 5), "first");
    } // the destructor releases the file

    // The file still holds "first" at this point, so a length of 0 shows that creating over an
    // existing file empties it.
    CFile again;
    ASSERT_TRUE(again.Open(path, CREATE_WRITE));
    EXPECT_EQ(again.GetLength(), 0u);
    again.Close();
    EXPECT_FALSE(again.IsOpen());
    ASSERT_TRUE(again.Open(path, CREATE_READ_WRITE)); // after Close, too
}

TEST_F(PlatformTest, AnotherProcessIsKeptOutOfAHeldFile) {
#ifdef _WIN32
    GTEST_SKIP() << "needs fork; Windows applies sharing modes and locks to every handle "
                    "alike, which the test above checks within the process";
#else
    const std::string path = PathOf("wib.tmp");
    CFile holder;
    ASSERT_TRUE(holder.Open(path, CREATE_READ_WRITE));
    holder.Write("held", 4);
    // The child inherits a copy of the holder's descriptor, but what is tested is a new open of
    // the same path from another process.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CFile other;
        // _exit ends the child without running destructors or the rest of the test program. Status
        // 0 means the open was refused, 1 that it went through.
        _exit(other.Open(path, CREATE_WRITE) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child opened a held file";
    // An open that truncated before it found the file held would leave this empty. The holder is
    // still open here, so the bytes must have reached the system without a Close.
    EXPECT_EQ(ReadText(path), "held");
#endif
}

TEST_F(PlatformTest, RemovedWhileHeldFreesThePathOnlyOnceClosed) {
    const std::string path = PathOf("wib.tmp");
    // Both ways of removing must leave the same state behind, so each goes through the same
    // checks.
    for (bool quietly : {false, true}) {
        CFile holder;
        ASSERT_TRUE(holder.Open(path, CREATE_READ_WRITE | CFile::regularOnly));
        holder.Write("work", 4);
        if (quietly)
            holder.DiscardAndClose();
        else
            holder.RemoveAndClose();
        EXPECT_FALSE(holder.IsOpen());
        EXPECT_FALSE(fs::exists(path));
        CFile next;
        // A leftover lock or file under the old name would make this open fail or show a length
        // other than 0.
        EXPECT_TRUE(next.Open(path, CREATE_READ_WRITE | CFile::regularOnly));
        EXPECT_EQ(next.GetLength(), 0u);
        // Removes the second file as well, so the next round starts with nothing at the path.
        next.RemoveAndClose();
    }
}

TEST_F(PlatformTest, ReadWriteSeekAndLength) {
    const std::string path = PathOf("data");
    std::string data(200000, '\0');
    // The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, while byte
    // 256 is 1792 + 1, whose low byte is 1. A read from an offset wrong by 256 is therefore
    // noticed.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7 + i / 251);

    CFile file;
    ASSERT_TRUE(file.Open(path, CREATE_READ_WRITE));
    file.Write(data.data(), data.size());
    EXPECT_EQ(file.GetLength(), data.size());
    EXPECT_EQ(file.Seek(0, CFile::begin), 0u);

    // The buffer is 100 bytes larger than the file, so the read must come back short with 200000.
    // The surplus is cut off before the comparison.
    std::string back(data.size() + 100, 'x');
    EXPECT_EQ(file.Read(back.data(), back.size()), data.size()); // stops at the end
    back.resize(data.size());
    EXPECT_EQ(back, data);
    // At the end of the file a read gives 0 and raises nothing.
    EXPECT_EQ(file.Read(back.data(), 10), 0u);

    // With 200000 bytes, 10 back from the end is 199990, and 4 further on is 199994, which leaves
    // exactly the 6 bytes read next.
    EXPECT_EQ(file.Seek(-10, CFile::end), data.size() - 10);
    EXPECT_EQ(file.Seek(4, CFile::current), data.size() - 6);
    char tail[6];
    EXPECT_EQ(file.Read(tail, sizeof tail), sizeof tail);
    EXPECT_EQ(std::string(tail, 6), data.substr(data.size() - 6));

    // ReadAt reads by its offset alone and stops at the end.
    std::string middle(1000, 'x');
    EXPECT_EQ(file.ReadAt(150000, middle.data(), middle.size()), middle.size());
    EXPECT_EQ(middle, data.substr(150000, 1000));
    // From offset 199997 only 3 bytes remain. An offset past the end gives 0 rather than an error.
    EXPECT_EQ(file.ReadAt(data.size() - 3, middle.data(), middle.size()), 3u);
    EXPECT_EQ(file.ReadAt(data.size() + 10, middle.data(), middle.size()), 0u);

    // Two threads reading one file by offset at once each get their own bytes.
    auto readPieces = [&](uint64_t from, bool& same) {
        same = true;
        std::string piece(777, 'x');
        for (int round = 0; round < 300 && same; ++round) {
            // The modulus is 200000 - 777 = 199223, so a piece starts at 199222 at the latest and
            // never runs past the end. Starting from 0, round 193 reads at 198983 and round 194
            // wraps round to 791.
            const uint64_t at = (from + static_cast<uint64_t>(round) * 1031) % (data.size() - 777);
            same = file.ReadAt(at, piece.data(), piece.size()) == piece.size() &&
                   piece == data.substr(at, 777);
        }
    };
    bool sameA = false, sameB = false;
    {
        // Leaving this scope joins both threads, which must happen before sameA and sameB are
        // read. std::ref is needed because a thread copies its arguments and the lambda takes a
        // reference.
        std::jthread a(readPieces, 0, std::ref(sameA));
        std::jthread b(readPieces, 100000, std::ref(sameB));
    }
    EXPECT_TRUE(sameA);
    EXPECT_TRUE(sameB);
    // There is no result to compare here; the call must simply raise nothing on an open file.
    file.AdviseSequential();
    file.Close();

    CFile reader;
    ASSERT_TRUE(reader.Open(path, READ));
    EXPECT_EQ(reader.GetLength(), data.size());
    EXPECT_EQ(reader.GetFilePath(), path);
}

TEST_F(PlatformTest, FailuresRaiseWithPathAndErrorCode) {
    const std::string readOnly = PathOf("read-only");
    WriteText(readOnly, "abc");
    // closed is never opened, so its exceptions carry an empty path and still need an error code,
    // EBADF.
    CFile reader, closed;
    ASSERT_TRUE(reader.Open(readOnly, READ));
    char buffer[4] = {};

    struct Case {
        const char* name;
        std::function<void()> action;
        std::string path;
        std::string operation;
        int error;
    };
    // The codes are errno values on Windows too, as these rows are shared by both platforms. The
    // operation is the wording that goes into the message after "cannot".
    std::vector<Case> cases = {
        {"write to a file open for reading", [&] { reader.Write("x", 1); }, readOnly, "write",
         EBADF},
        {"seek before the start", [&] { reader.Seek(-1, CFile::begin); }, readOnly, "seek in",
         EINVAL},
        {"read from a closed file", [&] { closed.Read(buffer, 4); }, "", "read", EBADF},
        {"length of a closed file", [&] { closed.GetLength(); }, "", "get the length of", EBADF},
        {"remove a missing file", [&] { CFile::Remove(PathOf("missing")); }, PathOf("missing"),
         "remove", ENOENT},
    };
#ifndef _WIN32 // Windows has no device that is always full
    CFile full;
    ASSERT_TRUE(full.Open("/dev/full", CREATE_WRITE));
    cases.push_back(
        {"write to a full device", [&] { full.Write("x", 1); }, "/dev/full", "write", ENOSPC});
#endif
    // An action that raises nothing is recorded as a failure and the loop goes on, so one run
    // reports every wrong case.
    for (const Case& c : cases) {
        try {
            c.action();
            ADD_FAILURE() << c.name << ": nothing raised";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.GetPath(), c.path) << c.name;
            EXPECT_EQ(e.GetOperation(), c.operation) << c.name;
            EXPECT_EQ(e.GetErrorCode(), c.error) << c.name;
        }
    }

#ifndef _WIN32
    // The loop above already fails if this write raises nothing, so only the wording of the
    // message is checked here.
    try {
        full.Write("x", 1);
    } catch (const CFileException& e) {
        EXPECT_STREQ(e.what(), "cannot write \"/dev/full\": No space left on device");
    }
#endif
    try {
        CFile::Remove(PathOf("missing"));
    } catch (const CFileException& e) {
        EXPECT_STREQ(
            e.what(),
            ("cannot remove \"" + PathOf("missing") + "\": No such file or directory").c_str());
    }

    reader.Close();
    CFile::Remove(readOnly);
    EXPECT_FALSE(fs::exists(readOnly));
}

// Paths are UTF-8 on Windows and reach the system as UTF-16, so a name no ANSI code
// page spells whole comes through intact.
TEST_F(PlatformTest, NonAsciiPathsReachTheSystemIntact) {
    const std::string name = "検索 ファイル €.wib";
    const std::string path = PathOf(name);
    // Going through u8string tells std::filesystem that the bytes are UTF-8; a path made from a
    // plain string would be read in the ANSI code page on Windows. This gives a spelling of the
    // name that does not depend on the code under test.
    const fs::path systemPath = m_dir / fs::path(std::u8string(name.begin(), name.end()));

    EXPECT_TRUE(ReplaceFileContents(path, "first"));
    EXPECT_TRUE(fs::is_regular_file(systemPath));
    EXPECT_TRUE(PathFileExists(path));
    CFile file;
    ASSERT_TRUE(file.Open(path, READ));
    char text[8] = {};
    EXPECT_EQ(file.Read(text, sizeof text), 5u);
    file.Close();
    // The first call created the file; this one has to find and replace it under the same name.
    EXPECT_TRUE(ReplaceFileContents(path, "second"));
    std::ifstream in(systemPath, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "second");
    // Windows does not remove a file that this stream still has open.
    in.close();
    CFile::Remove(path);
    EXPECT_FALSE(fs::exists(systemPath));
}

TEST_F(PlatformTest, ReplaceFileContentsLeavesOnlyTheFile) {
    const std::string path = PathOf("out.txt");
    EXPECT_TRUE(ReplaceFileContents(path, "new\r\n"));
    WriteText(PathOf("other"), "kept");
    // The explicit length keeps the zero byte, at which a plain literal would end. The new text is
    // also shorter than the 5 bytes before it, so remains of the old contents would show.
    EXPECT_TRUE(ReplaceFileContents(path, std::string("a\0b", 3)));
    EXPECT_EQ(ReadText(path), std::string("a\0b", 3));

    const CFileWriteResult nowhere = ReplaceFileContents(PathOf("missing/out.txt"), "text");
    ASSERT_FALSE(nowhere);
#ifndef _WIN32 // Windows finds the folder missing when it opens the file
    EXPECT_EQ(nowhere.Error().error, FileWriteError::CreateFailed);
#endif
    EXPECT_NE(nowhere.Error().path.find("missing"), std::string::npos) << nowhere.Error().path;
    EXPECT_FALSE(nowhere.Error().reason.empty());

    // Any temporary file left by the two successful writes or the failed one would appear in this
    // list. It is sorted because directory_iterator promises no order.
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(m_dir))
        names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"other", "out.txt"}));
}

#ifndef _WIN32
// A new file gets the mode the process's creation mask leaves of 0666, and the mask is
// as it was.
TEST_F(PlatformTest, ReplaceFileContentsGivesANewFileTheMaskedMode) {
    // Clearing the bits of 027 from 0666 leaves 0640: the group loses write, and others lose
    // everything.
    const mode_t before = ::umask(027);
    const std::string path = PathOf("new.txt");
    EXPECT_TRUE(ReplaceFileContents(path, "new"));
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // umask returns the mask it replaces, so this one call restores the old mask and shows that
    // the write left 027 in place.
    EXPECT_EQ(::umask(before), 027u);
}

// A link is written through, a link to nothing too: the file it names is made, in the
// link's folder when the link is relative, and the link stays.
TEST_F(PlatformTest, ReplaceFileContentsWritesThroughLinks) {
    fs::create_directory(m_dir / "sub");
    fs::create_symlink("made.txt", m_dir / "dangling");
    // Two steps lead to the file: first goes by way of sub to chained, and chained names
    // made-by-chain.txt. The folder sub must exist, or the system could not follow "sub/..".
    fs::create_symlink("sub/../chained", m_dir / "first");
    fs::create_symlink("made-by-chain.txt", m_dir / "chained");
    fs::create_symlink("missing/x.txt", m_dir / "nowhere");
    EXPECT_TRUE(ReplaceFileContents(PathOf("dangling"), "one"));
    EXPECT_TRUE(ReplaceFileContents(PathOf("first"), "two"));
    EXPECT_EQ(ReadText(PathOf("made.txt")), "one");
    EXPECT_EQ(ReadText(PathOf("made-by-chain.txt")), "two");
    for (const char* link : {"dangling", "first", "chained", "nowhere"})
        EXPECT_TRUE(fs::is_symlink(m_dir / link)) << link;
    const CFileWriteResult nowhere = ReplaceFileContents(PathOf("nowhere"), "x");
    ASSERT_FALSE(nowhere);
    EXPECT_EQ(nowhere.Error().error, FileWriteError::CreateFailed);
    // The path reported is the folder in which the file could not be made, not the link the caller
    // named.
    EXPECT_EQ(nowhere.Error().path, PathOf("missing/"));
}

// A FIFO with no reader would hold the write forever: it is refused at once.
TEST_F(PlatformTest, ReplaceFileContentsRefusesAFifo) {
    ASSERT_EQ(mkfifo(PathOf("fifo").c_str(), 0600), 0);
    const CFileWriteResult written = ReplaceFileContents(PathOf("fifo"), "x");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.Error().error, FileWriteError::NotAFile);
    // Replacing by rename would have put a regular file in place of the FIFO, so its kind is
    // checked as well as the error.
    EXPECT_TRUE(fs::is_fifo(PathOf("fifo")));
}

// The replaced file keeps its owner, group and permission bits; where this process may
// not give them (another user's file), it is refused and left as it was, with a reason
// of its own in a folder where only a file's owner may replace it.
TEST_F(PlatformTest, ReplaceFileContentsKeepsTheOwnerOrRefuses) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make files of another user";
    constexpr uid_t NOBODY = 65534;
    // The children below run as another user and have to pass through this folder to reach theirs.
    fs::permissions(m_dir, fs::perms::all);
    const std::string theirs = PathOf("theirs.txt");
    WriteText(theirs, "old");
    ASSERT_EQ(chown(theirs.c_str(), NOBODY, NOBODY), 0);
    // Changing the owner may clear the set-user-ID bit, so the mode is set after chown. The
    // leading 4 in 04640 is that bit, and it must survive the replacement too.
    ASSERT_EQ(chmod(theirs.c_str(), 04640), 0);
    ASSERT_TRUE(ReplaceFileContents(theirs, "new"));
    struct stat info;
    ASSERT_EQ(stat(theirs.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, NOBODY);
    EXPECT_EQ(info.st_gid, NOBODY);
    EXPECT_EQ(info.st_mode & 07777, 04640u);
    EXPECT_EQ(ReadText(theirs), "new");

    // root's file, which nobody may write, in a folder nobody may write to.
    struct Case {
        const char* folder;
        fs::perms mode;
        FileWriteError error;
    };
    // In the open folder the child may create and rename files but cannot give one to root, so the
    // owner would be lost. With the sticky bit, the system also stops it from replacing a file
    // that belongs to someone else, which has its own error.
    for (const Case& c :
         {Case{"open", fs::perms::all, FileWriteError::OwnerNotKept},
          Case{"sticky", fs::perms::all | fs::perms::sticky_bit, FileWriteError::StickyFolder}}) {
        SCOPED_TRACE(c.folder);
        fs::create_directory(m_dir / c.folder);
        // The mode is set in a separate step because create_directory is subject to the creation
        // mask.
        fs::permissions(m_dir / c.folder, c.mode);
        const std::string mine = PathOf(std::string(c.folder) + "/root.txt");
        WriteText(mine, "root's");
        ASSERT_EQ(chmod(mine.c_str(), 0666), 0);
        // Only the child gives up root; the parent needs it for the next round.
        const pid_t pid = fork();
        if (pid == 0) {
            // The group goes first, since after setuid the process would no longer be allowed to
            // change it.
            if (setgid(NOBODY) != 0 || setuid(NOBODY) != 0)
                _exit(100);
            const CFileWriteResult written = ReplaceFileContents(mine, "nobody's");
            // The error is shifted by 1 so that 0 can mean that the write went through. Status 100
            // is kept for a child that could not change its user.
            _exit(written ? 0 : 1 + static_cast<int>(written.Error().error));
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1 + static_cast<int>(c.error));
        EXPECT_EQ(ReadText(mine), "root's");
        // One entry means that the refused write left no temporary file beside the original.
        EXPECT_EQ(std::distance(fs::directory_iterator(m_dir / c.folder), {}), 1);
    }
}

// SIGINT, SIGTERM, SIGHUP and SIGQUIT each remove the private folder and the temporary
// file that replaces a file, whenever they come, and end the process as they would.
TEST_F(PlatformTest, InterruptsLeaveNoFolderAndNoTemporaryFile) {
    fs::create_directory(m_dir / "out");
    const std::string output = PathOf("out/result.txt");
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(signal);
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            // A signal that is ignored stays ignored across exec, so a test run started with one
            // of these ignored would hand that on to the probe.
            for (const int taken : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
                std::signal(taken, SIG_DFL); // as a shell starts a program
            // SIGQUIT would normally write a core file; a limit of 0 prevents that.
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            dup2(pipeEnds[1], STDOUT_FILENO);
            close(pipeEnds[0]);
            execl(WIB2_INTERRUPT_PROBE, WIB2_INTERRUPT_PROBE, output.c_str(), nullptr);
            // Reached only if exec fails. The pipe then closes with nothing written, and the
            // parent stops at the check for an empty folder name.
            _exit(127);
        }
        ASSERT_GT(pid, 0);
        // While the parent held its own copy of the write end, the read below would never see the
        // end of the pipe if the child died early.
        close(pipeEnds[1]);
        std::string folder;
        char c = 0;
        // The probe's first line names its private folder. Reading stops at the newline, as the
        // probe is still running and the pipe stays open.
        while (read(pipeEnds[0], &c, 1) == 1 && c != '\n')
            folder.push_back(c);
        close(pipeEnds[0]);
        ASSERT_FALSE(folder.empty());
        EXPECT_TRUE(fs::exists(fs::path(folder) / "work.tmp"));
        // Caught while a temporary file stands beside the output.
        auto temporaryLeft = [&] {
            for (const auto& item : fs::directory_iterator(m_dir / "out"))
                if (item.path().filename().string().starts_with(".wib2-"))
                    return true;
            return false;
        };
        // Waits for at most 5000 sleeps of 1 ms. If no temporary file is seen by then, the signal
        // is sent all the same and the other checks still hold.
        for (int wait = 0; wait < 5000 && !temporaryLeft(); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        kill(pid, signal);
        int status = 0;
        // The checks on the files come after this wait, because the probe may still be cleaning up
        // until it has ended.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // The process must die by the signal itself; an ordinary exit after the cleanup would not
        // do, as a parent such as a shell tells the two apart.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_FALSE(fs::exists(folder));
        EXPECT_FALSE(temporaryLeft());
    }
}
#endif

TEST(TemporaryFolderTest, EachFolderIsNewAndGoesWithItsFiles) {
    const std::optional<std::string> first = CreatePrivateTemporaryFolder();
    const std::optional<std::string> second = CreatePrivateTemporaryFolder();
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    // One folder is removed with a file in it and the other empty, so both cases are covered.
    ASSERT_TRUE(ReplaceFileContents(*first + "/wib.tmp", "x"));
    RemoveFolderAndFiles(*first);
    RemoveFolderAndFiles(*second);
    EXPECT_FALSE(PathFileExists(*first));
    EXPECT_FALSE(PathFileExists(*second));
}

// Work files with no name: each its own, read and written like any file, and gone once
// closed, whichever way they are closed.
TEST(AnonymousFileTest, EachIsItsOwnAndGoesWhenClosed) {
    CFile first, second;
    ASSERT_TRUE(first.OpenAnonymous());
    ASSERT_TRUE(second.OpenAnonymous());
    first.Write("first", 5);
    second.Write("2nd", 3);
    EXPECT_EQ(first.GetLength(), 5u);
    EXPECT_EQ(second.GetLength(), 3u);
    // Starting at offset 1 of "first" leaves 4 bytes, "irst". The zeroed buffer ends the string
    // after them.
    first.Seek(1, CFile::begin);
    char text[8] = {};
    EXPECT_EQ(first.Read(text, sizeof text), 4u);
    EXPECT_EQ(std::string(text), "irst");
    // The paths are taken while the files are open, to be looked up once they are closed.
    const std::string firstPath = first.GetFilePath(), secondPath = second.GetFilePath();
    EXPECT_FALSE(firstPath.empty()); // messages name it
    first.RemoveAndClose();
    second.DiscardAndClose();
    EXPECT_FALSE(first.IsOpen() || second.IsOpen());
    EXPECT_FALSE(PathFileExists(firstPath));
    EXPECT_FALSE(PathFileExists(secondPath));
}

// Buffers from the heap and from huge pages alike: every byte of the size asked for is
// there, and a move hands the memory over whole.
TEST(LargeBufferTest, HoldsEveryByteStartsOnAPageAndMovesWhole) {
    // The sizes are nothing, a single byte, either side of 512 KiB, and 3 MiB plus 5, which is no
    // multiple of a page. Even size 0 must give an aligned pointer that is not null.
    for (const size_t size : {size_t{0}, size_t{1}, (size_t{512} << 10) - 1, size_t{512} << 10,
                              (size_t{3} << 20) + 5}) {
        CLargeBuffer buffer(size);
        ASSERT_NE(buffer.Data(), nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.Data()) % CLargeBuffer::ALIGNMENT, 0u);
        EXPECT_EQ(buffer.Size(), size);
        // A step of 4093 is just under 4096, so no 4 KiB page is passed over. It can miss the last
        // byte, which is therefore written separately and checked again after both moves.
        for (size_t at = 0; at < size; at += 4093)
            buffer.Data()[at] = static_cast<unsigned char>(at);
        if (size > 0)
            buffer.Data()[size - 1] = 0xA5;
        unsigned char* const data = buffer.Data();
        CLargeBuffer moved(std::move(buffer));
        EXPECT_EQ(moved.Data(), data);
        EXPECT_EQ(buffer.Data(), nullptr);
        // The target already owns a byte of its own, so the assignment has to take over the new
        // memory in place of existing memory, not into an empty object.
        CLargeBuffer assigned(1);
        assigned = std::move(moved);
        ASSERT_EQ(assigned.Data(), data);
        EXPECT_EQ(assigned.Size(), size);
        if (size > 0) {
            EXPECT_EQ(assigned.Data()[size - 1], 0xA5);
        }
    }
}

TEST_F(PlatformTest, PathFileExists) {
    WriteText(PathOf("file"), "");
    EXPECT_TRUE(PathFileExists(PathOf("file")));
    // A folder counts as existing too, although the name speaks of a file.
    EXPECT_TRUE(PathFileExists(m_dir.string()));
    EXPECT_FALSE(PathFileExists(PathOf("missing")));
    EXPECT_FALSE(PathFileExists(""));
}

TEST(ConsoleTextTest, MessagesMeetTheConsoleCodePage) {
#ifdef _WIN32
    // Run without a console (as under CTest), the test makes one of its own.
    if (GetConsoleOutputCP() == 0 && !AllocConsole())
        GTEST_SKIP() << "no console to be had";
    // The code page belongs to the console and not to this test, so it is kept here and put back
    // at the end.
    const UINT previous = GetConsoleOutputCP();
    if (previous == 0 || !SetConsoleOutputCP(932))
        GTEST_SKIP() << "the console refuses code page 932";
    // The character becomes the two bytes 95 5C, the second of which is also the ASCII backslash.
    // The euro sign has no place in this code page and becomes a question mark.
    EXPECT_EQ(ToConsoleText("表 ok"), "\x95\x5c ok");
    EXPECT_EQ(ToConsoleText("€"), "?");
    SetConsoleOutputCP(CP_UTF8);
    EXPECT_EQ(ToConsoleText("表 ok"), "表 ok");
    SetConsoleOutputCP(previous);
#else
    EXPECT_EQ(ToConsoleText("表 ok\n"), "表 ok\n"); // terminals here take UTF-8
#endif
}

// Names from outside reach a person with nothing a terminal obeys: control characters,
// C1 controls and broken UTF-8 become \xHH; the characters of a name stay.
TEST(PrintableTextTest, EscapesWhatATerminalWouldObey) {
    struct Case {
        std::string text;
        PrintableForm form;
        std::string shown;
    };
    // Utf8Text leaves a backslash alone, while AsciiBytes escapes it along with each byte beyond
    // ASCII. In a broken sequence such as E6 97 each byte gets an escape of its own. One literal
    // is split because "\x9b31" would be read as a single long hex escape.
    const Case cases[] = {
        {"plain/path.exe", PrintableForm::Utf8Text, "plain/path.exe"},
        {"\x1b]0;TITLE\x07\x1b[2J", PrintableForm::Utf8Text, "\\x1B]0;TITLE\\x07\\x1B[2J"},
        {"a\nb\rc\td\x7f", PrintableForm::Utf8Text, "a\\x0Ab\\x0Dc\\x09d\\x7F"},
        {"C:\\検索 €.exe", PrintableForm::Utf8Text, "C:\\検索 €.exe"},
        {"\xc2\x9b"
         "31m\xc2\xa0",
         PrintableForm::Utf8Text, "\\xC2\\x9B31m\xc2\xa0"}, // CSI, NBSP
        {"\x9b\xff\xe6\x97", PrintableForm::Utf8Text, "\\x9B\\xFF\\xE6\\x97"},
        {std::string("nul\0x", 5), PrintableForm::Utf8Text, "nul\\x00x"},
        {".text\\\xff", PrintableForm::AsciiBytes, ".text\\x5C\\xFF"},
        {"検", PrintableForm::AsciiBytes, "\\xE6\\xA4\\x9C"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrintableText(c.text, c.form), c.shown) << c.text;
    // Cut at a whole character or escape, the marker included in the length.
    EXPECT_EQ(PrintableText("abcdefgh", PrintableForm::Utf8Text, 6), "abc...");
    // Of 8 places the marker takes 3, leaving 5. "ab" uses 2 and the escape \x0A needs 4 more, so
    // the whole escape is dropped. A text that fits exactly, as in the next line, gets no marker.
    EXPECT_EQ(PrintableText("ab\ncdefgh", PrintableForm::Utf8Text, 8), "ab...");
    EXPECT_EQ(PrintableText("abcdef", PrintableForm::Utf8Text, 6), "abcdef");
}

TEST(TextCodecTest, ConvertsJapaneseBothWays) {
    // Each row is checked in both directions. Where a trail byte equals the backslash, as in 95
    // 5C, it must not be taken for a path separator, and the half-width kana are single bytes that
    // become three in UTF-8.
    struct Case {
        std::string cp932, utf8;
    } cases[] = {
        {"", ""},
        {"C:\\wib\\a~.wib", "C:\\wib\\a~.wib"},
        {"\x95\x5c", "表"},
        {"\x83\x74\x83\x40\x83\x43\x83\x8b", "ファイル"},
        {"\xcc\xa7\xb2\xd9", "ﾌｧｲﾙ"},
        {"\x8c\x9f\x8d\xf5\x92\xe8\x8b\x60\x83\x74\x83\x40\x83\x43\x83\x8b", "検索定義ファイル"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cp932ToUtf8(c.cp932), c.utf8);
        EXPECT_EQ(Utf8ToCp932(c.utf8), c.cp932);
    }
}

TEST(TextCodecTest, InvalidCp932BecomesOneReplacementPerByte) {
    const std::string bad = "\xEF\xBF\xBD"; // U+FFFD
    // A lead byte with an impossible or unassigned partner costs only itself: 81 0A gives one
    // replacement and keeps the newline, and 85 40 gives one replacement and then "@". Swallowing
    // the second byte would lose good text.
    struct Case {
        std::string cp932, utf8;
    } cases[] = {
        {"\x81", bad},                                         // lead byte at the end
        {"a\x95", "a" + bad},                                  // the same after text
        {"\x80\xa0\xfd\xfe\xff", bad + bad + bad + bad + bad}, // bytes with no character
        {"\x81\x0a"
         "b",
         bad + "\nb"},           // bad trail: resync at the next byte
        {"\x85\x40", bad + "@"}, // unassigned code
        {"\x95\x5c\xff\x95\x5c", "表" + bad + "表"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cp932ToUtf8(c.cp932), c.utf8);
}

TEST(TextCodecTest, Utf8ThatCp932CannotHoldBecomesQuestionMarks) {
    // A valid character that does not fit becomes one question mark however long it is, so the
    // four bytes of the emoji give a single "?". Invalid input gives one for each byte: three for
    // ED A0 80, and two for E3 81 before the X that is kept.
    struct Case {
        std::string utf8, cp932;
    } cases[] = {
        {"あ€い", "\x82\xa0?\x82\xa2"}, // no such character in CP932
        {"😀x", "?x"},
        {"\xff"
         "a",
         "?a"},             // not UTF-8
        {"\xe3\x81", "??"}, // cut short at the end
        {"\xe3\x81X", "??X"},
        {"\xed\xa0\x80", "???"}, // surrogate
        {"\xc0\xaf", "??"},      // overlong
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8ToCp932(c.utf8), c.cp932) << c.utf8;
}

// True when every lead byte of text has its continuation bytes.
bool IsUtf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // Gives the length of the sequence from its lead byte. Stray continuation bytes and the
        // leads C0 and C1, which could only start overlong forms, get 0 and are refused.
        size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
        // The length test also keeps the loop below from reading past the end of the text.
        if (n == 0 || i + n > text.size())
            return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

TEST(TextCodecTest, GarbageNeverStallsOrBreaksTheOutput) {
    // The fixed seed gives the same garbage on each run, so a failure can be repeated.
    std::mt19937 random(932);
    std::string garbage(1 << 16, '\0');
    for (char& c : garbage)
        c = static_cast<char>(random());
    EXPECT_TRUE(IsUtf8(Cp932ToUtf8(garbage)));
    EXPECT_FALSE(Utf8ToCp932(garbage).empty());

    // Every pair of bytes, each also cut short at the end.
    for (int pair = 0; pair < 0x10000; ++pair) {
        // The high byte comes first: pair 0x955C gives the bytes 95 5C, and its first byte alone
        // is then tried as a lead cut short. ASSERT stops at the first bad pair and prints its
        // number.
        std::string bytes{static_cast<char>(pair >> 8), static_cast<char>(pair)};
        ASSERT_TRUE(IsUtf8(Cp932ToUtf8(bytes))) << pair;
        ASSERT_TRUE(IsUtf8(Cp932ToUtf8(bytes.substr(0, 1)))) << pair;
    }
}

} // namespace
