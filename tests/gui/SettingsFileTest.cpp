#include "platform/InputLimits.h"
#include "tests/support/ScratchFolder.h"
#include "ui/presenter/PrivateProfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

using SettingsFileTest = CScratchFolderTest;

TEST_F(SettingsFileTest, ProfileReadsLikeTheSystemFunction) {
    const std::string ini = PathOf("wib2.ini");
    // The lookups for wib must land in [ Wib ], since names match with outer blanks trimmed and
    // ASCII case ignored. The first section and the first key of a name win, so PATH_DEFINE gives
    // C:\a b.wib.
    WriteText(ini, "; comment=x\r\n"
                   "[other]\r\n"
                   "PATH_DEFINE=wrong section\r\n"
                   "[ Wib ]\r\n"
                   "  path_define  =  C:\\a b.wib  \r\n"
                   "PATH_DEFINE=second key loses\r\n"
                   "dq=\"quoted \"\r\n"
                   "sq='single'\r\n"
                   "half=\"open\r\n"
                   "mixed=\"ab'\r\n"
                   "one=\"\r\n"
                   "empty=\r\n"
                   "long=" +
                       std::string(300, 'x') +
                       "\r\n"
                       "[wib]\r\n"
                       "later=second section of that name is not read\r\n"
                       "[\x83\x41]\n" // ア
                       "jp=\x95\x5c\n"
                       "[\x83\x5d]\n" // ゾ: its trail byte is "]"
                       "zo=1\n");
    // A result holds at most 259 characters, so 300 come back as 259, and the fallback is cut and
    // right-trimmed too. One matching pair of quotes is removed, which keeps the blank inside
    // "quoted "; an open, mixed or lone quote stays. A key with an empty value gives "", not the
    // fallback.
    struct Case {
        std::string section, key, fallback, expected;
    } cases[] = {
        {"wib", "PATH_DEFINE", "", "C:\\a b.wib"},
        {"WIB", "Path_Define", "", "C:\\a b.wib"},
        {" wib ", " PATH_DEFINE ", "", "C:\\a b.wib"},
        {"wib", "dq", "", "quoted "},
        {"wib", "sq", "", "single"},
        {"wib", "half", "", "\"open"},
        {"wib", "mixed", "", "\"ab'"},
        {"wib", "one", "", "\""},
        {"wib", "empty", "def", ""},
        {"wib", "long", "", std::string(259, 'x')},
        {"wib", "later", "def", "def"},
        {"wib", "PATH_TARGET", "def", "def"},
        {"wib", "; comment", "def", "def"},
        {"none", "PATH_DEFINE", "", ""},
        {"wib", "", "def", "def"},
        {"\x83\x41", "JP", "", "\x95\x5c"},
        {"\x83\x61", "jp", "def", "def"}, // ヂ: same lead byte, trail differs only in ASCII case
        {"\x83\x5d", "zo", "", "1"},
        {"wib", "missing", "trailing spaces go  ", "trailing spaces go"},
        {"wib", "missing", std::string(300, 'd'), std::string(259, 'd')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, c.fallback, ini), c.expected)
            << "[" << c.section << "] " << c.key;

    EXPECT_EQ(GetPrivateProfileString("wib", "PATH_DEFINE", "def", PathOf("missing.ini")), "def");
    EXPECT_EQ(GetPrivateProfileString("wib", "PATH_DEFINE", "def", m_dir.string()), "def");
}

TEST_F(SettingsFileTest, ProfileWriteChangesOnlyWhatItMust) {
    // The after text is the whole file. Replacing old by new keeps the indent, the key's spelling
    // and the blanks around "=", but drops the trailing blank. Added lines take the file's own
    // line ending, or CRLF in a new file, and an unfinished last line is ended first.
    struct Case {
        const char* name;
        std::string before, section, key, value, after;
    } cases[] = {
        {"new file", "", "wib", "PATH_DEFINE", "a.wib", "[wib]\r\nPATH_DEFINE=a.wib\r\n"},
        {"replace in place, LF kept", "; head\n[Wib]\n Path_Define = old \n[x]\nk=v\n", "wib",
         "PATH_DEFINE", "new", "; head\n[Wib]\n Path_Define = new\n[x]\nk=v\n"},
        {"new key after the section's last line", "[wib]\r\na=1\r\n\r\n[x]\r\nk=v\r\n", "WIB",
         "PATH_TARGET", "t", "[wib]\r\na=1\r\nPATH_TARGET=t\r\n\r\n[x]\r\nk=v\r\n"},
        {"new key in an empty last section", "[x]\nk=v\n[wib]", "wib", "k", "v",
         "[x]\nk=v\n[wib]\nk=v\n"},
        {"new section at the end", "[x]\nk=v", "wib", "k", "v", "[x]\nk=v\n[wib]\nk=v\n"},
        {"unknown lines kept", "junk\r\n[wib]\r\nnot a key\r\nk=1\r\n", "wib", "k", "2",
         "junk\r\n[wib]\r\nnot a key\r\nk=2\r\n"},
        {"CP932 bytes pass", "", "\x8c\x9f\x8d\xf5", "k", "C:\\\x95\x5c.wib",
         "[\x8c\x9f\x8d\xf5]\r\nk=C:\\\x95\x5c.wib\r\n"},
    };
    for (const Case& c : cases) {
        const std::string ini = PathOf("wib2.ini");
        // Removing a path that does not exist only returns false, so the first pass needs no
        // special case.
        fs::remove(ini);
        // With an empty before text no file is made, and the writer has to create it.
        if (!c.before.empty())
            WriteText(ini, c.before);
        EXPECT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, ini)) << c.name;
        EXPECT_EQ(ReadText(ini), c.after) << c.name;
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "", ini), c.value) << c.name;
        // Nothing but the settings file is left in the folder.
        EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1)
            << c.name;
    }
}

TEST_F(SettingsFileTest, ProfileWriteFailsWithoutHarm) {
    const std::string ini = PathOf("wib2.ini");
    const std::string before = "[wib]\r\nPATH_DEFINE=old\r\n";
    WriteText(ini, before);
    // A line break inside the value would spill into a second line of the file, so the call is
    // refused.
    EXPECT_FALSE(WritePrivateProfileString("wib", "PATH_DEFINE", "two\nlines", ini));
    EXPECT_FALSE(WritePrivateProfileString("wib", "", "v", ini));
    EXPECT_EQ(ReadText(ini), before);

    EXPECT_FALSE(WritePrivateProfileString("wib", "k", "v", PathOf("no/such/folder.ini")));
    EXPECT_FALSE(WritePrivateProfileString("wib", "k", "v", m_dir.string()));
    // What cannot be read is not replaced.
    ASSERT_EQ(mkfifo(PathOf("fifo.ini").c_str(), 0600), 0);
    // Opening a FIFO for reading normally blocks until something opens it for writing, so a writer
    // that did so would hang here instead of returning false.
    EXPECT_FALSE(WritePrivateProfileString("wib", "k", "v", PathOf("fifo.ini")));
    EXPECT_TRUE(fs::is_fifo(PathOf("fifo.ini")));

    // The link stays a link; the file it names is updated.
    fs::create_symlink(ini, PathOf("link.ini"));
    // The file still holds the old value, as the refused calls changed nothing. Renaming a new
    // file over the link's own path would fail the is_symlink check.
    EXPECT_TRUE(WritePrivateProfileString("wib", "PATH_DEFINE", "new", PathOf("link.ini")));
    EXPECT_TRUE(fs::is_symlink(PathOf("link.ini")));
    EXPECT_EQ(ReadText(ini), "[wib]\r\nPATH_DEFINE=new\r\n");
}

// A link to nothing gets the file it names made, and stays a link.
TEST_F(SettingsFileTest, ProfileWrittenThroughALinkToNothing) {
    fs::create_symlink("made.ini", PathOf("dangling.ini"));
    EXPECT_TRUE(WritePrivateProfileString("wib", "PATH_DEFINE", "p", PathOf("dangling.ini")));
    EXPECT_TRUE(fs::is_symlink(PathOf("dangling.ini")));
    EXPECT_EQ(ReadText(PathOf("made.ini")), "[wib]\r\nPATH_DEFINE=p\r\n");
}

// A settings file is small: one past the bound is neither read nor replaced, one at the
// bound is read whole, its last line too.
TEST_F(SettingsFileTest, ProfileBeyondItsBoundIsLeftAlone) {
    const std::string key = "[wib]\nPATH_DEFINE=found\n";
    for (const bool over : {false, true}) {
        SCOPED_TRACE(over);
        const std::string ini = PathOf(over ? "over.ini" : "at.ini");
        const std::string text =
            std::string(MAX_SETTINGS_FILE - key.size() + (over ? 1 : 0), '\n') + key;
        WriteText(ini, text);
        EXPECT_EQ(GetPrivateProfileString("wib", "PATH_DEFINE", "def", ini),
                  over ? "def" : "found");
        EXPECT_EQ(WritePrivateProfileString("wib", "PATH_DEFINE", "new", ini), !over);
        if (over)
            EXPECT_EQ(ReadText(ini), text);
        else
            EXPECT_EQ(GetPrivateProfileString("wib", "PATH_DEFINE", "def", ini), "new");
    }
}

} // namespace
