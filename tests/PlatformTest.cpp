#include "platform/File.h"
#include "platform/PathExists.h"
#include "platform/TextCodec.h"

#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using PlatformTest = CScratchFolderTest;

constexpr unsigned READ = CFile::modeRead | CFile::shareDenyNone;
constexpr unsigned CREATE_READ_WRITE = CFile::modeCreate | CFile::modeReadWrite;
constexpr unsigned CREATE_WRITE = CFile::modeCreate | CFile::modeWrite;

TEST_F(PlatformTest, OpenAcceptsOnlyWhatEachModeAllows) {
    WriteText(PathOf("file"), "data");
    fs::create_directory(PathOf("folder"));
    ASSERT_EQ(mkfifo(PathOf("fifo").c_str(), 0600), 0);
    struct Case {
        std::string path;
        unsigned flags;
        bool opens;
    } cases[] = {
        {PathOf("file"), READ, true},
        {PathOf("file"), CFile::modeRead, true},
        {PathOf("missing"), READ, false},
        {PathOf("folder"), READ, false},
        {PathOf("fifo"), READ, false}, // no writer: must neither hang nor open
        {"/dev/zero", READ, false},
        {"", READ, false},
        {PathOf("new"), CREATE_READ_WRITE, true},
        {PathOf("folder"), CREATE_WRITE, false},
        {PathOf("fifo"), CREATE_WRITE, false}, // no reader: must not hang
        {PathOf("no/such/folder"), CREATE_WRITE, false},
        {"/dev/null", CREATE_WRITE, true},
    };
    for (const Case& c : cases) {
        CFile file;
        EXPECT_EQ(file.Open(c.path, c.flags), c.opens) << c.path << " flags " << c.flags;
        EXPECT_EQ(file.IsOpen(), c.opens) << c.path;
    }
    EXPECT_TRUE(fs::is_regular_file(PathOf("new")));
}

TEST_F(PlatformTest, CreateEmptiesAndHoldsTheFileExclusively) {
    const std::string path = PathOf("wib.tmp");
    WriteText(path, "old contents");
    {
        CFile first;
        ASSERT_TRUE(first.Open(path, CREATE_READ_WRITE));
        EXPECT_EQ(first.GetLength(), 0u);
        first.Write("first", 5);

        for (unsigned flags : {CREATE_READ_WRITE, CREATE_WRITE}) {
            CFile second;
            EXPECT_FALSE(second.Open(path, flags));
        }
        EXPECT_EQ(ReadText(path), "first"); // the refused openers emptied nothing

        // Another process is kept out as well, and leaves the file alone.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            CFile other;
            _exit(other.Open(path, CREATE_WRITE) ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child opened a held file";
        EXPECT_EQ(ReadText(path), "first");
    } // the destructor releases the file

    CFile again;
    ASSERT_TRUE(again.Open(path, CREATE_WRITE));
    EXPECT_EQ(again.GetLength(), 0u);
    again.Close();
    EXPECT_FALSE(again.IsOpen());
    ASSERT_TRUE(again.Open(path, CREATE_READ_WRITE)); // after Close, too
}

TEST_F(PlatformTest, ReadWriteSeekAndLength) {
    const std::string path = PathOf("data");
    std::string data(200000, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7 + i / 251);

    CFile file;
    ASSERT_TRUE(file.Open(path, CREATE_READ_WRITE));
    file.Write(data.data(), data.size());
    EXPECT_EQ(file.GetLength(), data.size());
    EXPECT_EQ(file.Seek(0, CFile::begin), 0u);

    std::string back(data.size() + 100, 'x');
    EXPECT_EQ(file.Read(back.data(), back.size()), data.size()); // stops at the end
    back.resize(data.size());
    EXPECT_EQ(back, data);
    EXPECT_EQ(file.Read(back.data(), 10), 0u);

    EXPECT_EQ(file.Seek(-10, CFile::end), data.size() - 10);
    EXPECT_EQ(file.Seek(4, CFile::current), data.size() - 6);
    char tail[6];
    EXPECT_EQ(file.Read(tail, sizeof tail), sizeof tail);
    EXPECT_EQ(std::string(tail, 6), data.substr(data.size() - 6));
    file.Close();

    CFile reader;
    ASSERT_TRUE(reader.Open(path, READ));
    EXPECT_EQ(reader.GetLength(), data.size());
    EXPECT_EQ(reader.GetFilePath(), path);
}

TEST_F(PlatformTest, FailuresRaiseWithPathAndErrorCode) {
    const std::string readOnly = PathOf("read-only");
    WriteText(readOnly, "abc");
    CFile full, reader, closed;
    ASSERT_TRUE(full.Open("/dev/full", CREATE_WRITE));
    ASSERT_TRUE(reader.Open(readOnly, READ));
    char buffer[4] = {};

    struct Case {
        const char* name;
        std::function<void()> action;
        std::string path;
        std::string operation;
        int error;
    } cases[] = {
        {"write to a full device", [&] { full.Write("x", 1); }, "/dev/full", "write", ENOSPC},
        {"write to a file open for reading", [&] { reader.Write("x", 1); }, readOnly, "write",
         EBADF},
        {"seek before the start", [&] { reader.Seek(-1, CFile::begin); }, readOnly, "seek in",
         EINVAL},
        {"read from a closed file", [&] { closed.Read(buffer, 4); }, "", "read", EBADF},
        {"length of a closed file", [&] { closed.GetLength(); }, "", "get the length of", EBADF},
        {"remove a missing file", [&] { CFile::Remove(PathOf("missing")); }, PathOf("missing"),
         "remove", ENOENT},
    };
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

    try {
        full.Write("x", 1);
    } catch (const CFileException& e) {
        EXPECT_STREQ(e.what(), "cannot write \"/dev/full\": No space left on device");
    }

    CFile::Remove(readOnly);
    EXPECT_FALSE(fs::exists(readOnly));
}

TEST_F(PlatformTest, PathFileExists) {
    WriteText(PathOf("file"), "");
    EXPECT_TRUE(PathFileExists(PathOf("file")));
    EXPECT_TRUE(PathFileExists(m_dir.string()));
    EXPECT_FALSE(PathFileExists(PathOf("missing")));
    EXPECT_FALSE(PathFileExists(""));
}

TEST(TextCodecTest, ConvertsJapaneseBothWays) {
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
        size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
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
    std::mt19937 random(932);
    std::string garbage(1 << 16, '\0');
    for (char& c : garbage)
        c = static_cast<char>(random());
    EXPECT_TRUE(IsUtf8(Cp932ToUtf8(garbage)));
    EXPECT_FALSE(Utf8ToCp932(garbage).empty());

    // Every pair of bytes, each also cut short at the end.
    for (int pair = 0; pair < 0x10000; ++pair) {
        std::string bytes{static_cast<char>(pair >> 8), static_cast<char>(pair)};
        ASSERT_TRUE(IsUtf8(Cp932ToUtf8(bytes))) << pair;
        ASSERT_TRUE(IsUtf8(Cp932ToUtf8(bytes.substr(0, 1)))) << pair;
    }
}

} // namespace
