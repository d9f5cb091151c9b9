// The dialog's behaviour, apart from any toolkit: the presenter driven through a fake
// view that records what it is told to draw and answers the file dialogs.
#include "ui/presenter/SearchPresenter.h"
#include "PostedWork.h"
#include "engine/FileSearch.h"
#include "messages/MessageCatalog.h"
#include "platform/File.h"
#include "platform/TextCodec.h"
#include "tests/support/UniqueFolder.h"
#include "ui/common/Texts.h"
#include "ui/presenter/PathsFromOutside.h"
#include "ui/presenter/PrivateProfile.h"
#include "ui/presenter/SettingsLocation.h"
#include "ui/presenter/ToolPresenter.h"
#include "ui/presenter/Utf8Path.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <sstream>

namespace {

// A message as the presenter shows it to a Japanese user (the tests run as one). The
// catalog's texts are string literals, so their data ends in a NUL.
const char* Japanese(MessageId id) {
    return MessageText(id, Language::Japanese).data();
}

// Stands in for the dialog: the fields are the state of its controls, which tests set before a
// command and read after it. The presenter's setters overwrite these fields, while messages, file
// dialog requests and opened tools pile up in order until a test clears them.
class CFakeView : public ISearchView {
public:
    // The result starts as "untouched" rather than empty, so a test can tell a box the presenter
    // never wrote from one it emptied.
    std::string definition, target, result = "untouched";
    bool saveAsEnabled = true; // the presenter must set it
    std::vector<std::string> messages;
    std::vector<CFileRequest> requests;
    // The front entry answers the next dialog. A nullopt entry is a cancelled dialog, and so is a
    // dialog asked for once the queue has run out.
    std::deque<std::optional<std::string>> answers; // for the file dialogs, in turn
    // Works once: Answer clears it before throwing, so the dialog after the failed one behaves
    // normally again.
    bool failNextDialog = false;

    std::string GetDefinitionText() const override { return definition; }
    std::string GetTargetText() const override { return target; }
    void SetDefinitionText(const std::string& text) override { definition = text; }
    void SetTargetText(const std::string& text) override { target = text; }
    void SetResultText(const std::string& text) override { result = text; }
    void EnableSaveAs(bool enabled) override { saveAsEnabled = enabled; }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    std::optional<std::string> AskOpenPath(const CFileRequest& request) override {
        return Answer(request);
    }
    std::optional<std::string> AskSavePath(const CFileRequest& request) override {
        return Answer(request);
    }

    // A search in the background: what the controls show, and what its threads posted.
    bool pathControlsEnabled = true, running = false;
    // The two Post functions below are called from the search's threads, so they only pass the
    // event on to this object and touch no other field of the view. The test's own thread then
    // waits on it and calls OnSearchEnded itself.
    CPostedWork work; // what the search's threads posted
    void EnablePathControls(bool enabled) override { pathControlsEnabled = enabled; }
    void ShowSearchRunning(bool isRunning) override { running = isRunning; }
    // The amount of progress is dropped, since the tests only need to know that a report came.
    void PostSearchProgress(int) override { work.Progressed(); }
    void PostSearchEnded() override { work.Ended(); }
    // The tool windows opened, with the files they were given.
    std::vector<std::pair<ToolKind, CToolFiles>> tools;
    void OpenTool(ToolKind kind, const CToolFiles& files) override {
        tools.push_back({kind, files});
    }

private:
    // Serves both the open and the save dialog. The failure is thrown before anything is recorded,
    // so a failed dialog leaves no request behind and uses up no answer.
    std::optional<std::string> Answer(const CFileRequest& request) {
        if (failNextDialog) {
            failNextDialog = false;
            throw std::bad_alloc();
        }
        requests.push_back(request);
        // The answer is copied out before pop_front, which destroys the front element. Calling
        // front on an empty deque is undefined, hence the check first.
        std::optional<std::string> answer = answers.empty() ? std::nullopt : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return answer;
    }
};

// A target with an ELF-like header 16 bytes in, and a definition that finds it and
// prints two values with Japanese labels.
const std::string TARGET = std::string(16, '\xCC') +
                           "\x7F"
                           "ELF"
                           "\x02\x34\x12" +
                           std::string(8, '\0');
// In TARGET the pattern matches at offset 16, so Magic prints as 00000010 in hexadecimal. Magic+5
// is offset 21, past the four signature bytes and the 02, where the bytes 34 12 lie. Read low byte
// first they print as 1234. Moving any byte of TARGET before that point changes GOOD_RESULT too.
const std::string GOOD_DEFINITION =
    Utf8ToCp932("; ヘッダ\r\n[Magic]\r\nTYPE=PATTERN\r\nVALUE=7F 45 4C 46\r\n\r\n"
                "[Machine]\r\nTYPE=REFERENCE\r\nVALUE=Magic+5\r\nLENGTH=2\r\n\r\n"
                "[FORMAT]\r\n位置=(Magic:08X)\r\n種別=(Machine:04X)\r\n.\r\n");
// Kept in code page 932 like the definition, because the tests compare the result byte for byte,
// both in the box and in the saved file.
const std::string GOOD_RESULT = Utf8ToCp932("位置=00000010\r\n種別=1234\r\n");
// Both files open with this definition and only then does the engine object, so the paths are
// remembered although the search fails.
const std::string BAD_DEFINITION = "[Magic]\r\nTYPE=PATTERN\r\nSTART=x\r\nTYPE=pattern\r\n";
// TARGET holds no AA byte, so this well-formed pattern has nowhere to match and the search ends
// with the engine's own message.
const std::string NOT_FOUND_DEFINITION = "[Missing]\r\nTYPE=PATTERN\r\nVALUE=AA BB CC DD\r\n";

// Gives each test its own folder tree, settings file, view and presenter, so nothing remembered by
// one test reaches another. Paths are held as UTF-8 strings, as the view shows them, and become
// filesystem paths only when a file is touched.
class SearchPresenterTest : public testing::Test {
protected:
    void SetUp() override {
        m_root = CreateUniqueFolder("wib2-presenter-");
        ASSERT_FALSE(m_root.empty());
        // Every file lives in a folder of a Japanese name, on purpose.
        m_folder = Utf8FromPath(m_root) + "/日本語";
        std::filesystem::create_directories(PathFromUtf8(m_folder));
        // Only the name is set here; the config folder is not created. A search that remembers its
        // paths therefore has to make the folder itself, and a test that stores paths beforehand
        // must create it first.
        m_settings = Utf8FromPath(m_root) + "/config/wib2.ini";
        // Searches start in a folder of their own, which some tests take away.
        m_savedWorkingFolder = std::filesystem::current_path();
        // The current folder belongs to the whole process, so it is saved first and TearDown puts
        // it back for the tests that follow.
        std::filesystem::current_path(m_root);
        // The texts checked here are the Japanese ones, whatever the system speaks.
        m_presenter = std::make_unique<CSearchPresenter>(m_view, m_settings, Language::Japanese);
    }
    void TearDown() override {
        // The process must step out of the test's folder before it is deleted, as Windows refuses
        // to remove a folder that is some process's current one.
        std::filesystem::current_path(m_savedWorkingFolder);
        std::error_code ignored;
        // The overload with an error code does not throw for a file that cannot be deleted, so a
        // failed cleanup does not fail the test.
        std::filesystem::remove_all(m_root, ignored);
    }

    std::string PathOf(const std::string& name) const { return m_folder + "/" + name; }
    // Binary mode keeps CR LF and NUL bytes as given on every platform. The stream is a temporary,
    // closed at the end of the statement, so the file is complete when the function returns. An
    // existing file is replaced.
    static void Write(const std::string& path, const std::string& bytes) {
        std::ofstream(PathFromUtf8(path), std::ios::binary) << bytes;
    }
    // Returns nullopt when the file cannot be opened and an empty string when it is empty.
    // EXPECT_FALSE(Read(path)) thus means that no file was written, not that it has no content.
    static std::optional<std::string> Read(const std::string& path) {
        std::ifstream in(PathFromUtf8(path), std::ios::binary);
        if (!in)
            return std::nullopt;
        std::stringstream bytes;
        // For an empty file this inserts nothing and sets the failure bit of the string stream,
        // but str() still returns the empty string that is wanted.
        bytes << in.rdbuf();
        return bytes.str();
    }
    // The settings file holds its values in code page 932, so they are turned back into UTF-8 to
    // compare with the view's paths. A missing file or key gives "", which is how the tests
    // recognise that nothing was remembered.
    std::string Stored(const char* key) const {
        return Cp932ToUtf8(GetPrivateProfileString(PROFILE_SECTION, key, "", m_settings));
    }
    // The path a kind names: a file prepared in the folder, or a special case.
    std::string Prepare(const std::string& kind) {
        // The first three kinds create no file: an empty box, a name that does not exist, and a
        // path that exists but is a folder. The search answers the last with "not opened" rather
        // than "not found".
        if (kind == "none")
            return "";
        if (kind == "missing")
            return PathOf("無い.wib");
        if (kind == "folder")
            return m_folder;
        // An unknown kind makes at() throw instead of quietly testing the wrong file. The NUL of
        // the "nul" kind is added as a string of length one, because a NUL inside a literal would
        // end the text when it is converted to a string.
        const std::map<std::string, std::string> contents = {
            {"good", GOOD_DEFINITION},
            {"bad", BAD_DEFINITION},
            {"notfound", NOT_FOUND_DEFINITION},
            {"empty", ""},
            {"nul", GOOD_DEFINITION + std::string(1, '\0') + "garbage\r\n"},
            {"target", TARGET}};
        // Each kind gets its own file name, so a definition and a target can be prepared side by
        // side. The target ends in .wib as well, which shows that a search goes by the box and not
        // by the extension.
        const std::string path = PathOf(kind + "定義.wib");
        Write(path, contents.at(kind));
        return path;
    }
    // OnSearch finishes the search before it returns, so callers may check the view on the next
    // line. OnSearchPressed is the one that works in the background.
    void Search(const std::string& definition, const std::string& target) {
        m_view.definition = definition;
        m_view.target = target;
        m_presenter->OnSearch();
    }

    std::filesystem::path m_root, m_savedWorkingFolder;
    std::string m_folder, m_settings;
    // Declared before the presenter, which keeps calling it, so that it is destroyed after the
    // presenter: members are destroyed in reverse order.
    CFakeView m_view;
    std::unique_ptr<CSearchPresenter> m_presenter;
};

} // namespace

TEST_F(SearchPresenterTest, StartFillsTheBoxesWithTheRememberedPathsAndDisablesSaveAs) {
    m_presenter->OnInitDialog();
    EXPECT_EQ(m_view.definition, "");
    EXPECT_EQ(m_view.target, "");
    EXPECT_FALSE(m_view.saveAsEnabled);
    // Nothing is written until a search has opened both files.
    EXPECT_FALSE(Read(m_settings));

    // SetUp only names the settings file, so its folder is made here before the two keys are
    // written.
    std::filesystem::create_directories(PathFromUtf8(m_settings).parent_path());
    WritePrivateProfileString(PROFILE_SECTION, PROFILE_KEY_DEFINITION,
                              Utf8ToCp932(PathOf("前回.wib")), m_settings);
    WritePrivateProfileString(PROFILE_SECTION, PROFILE_KEY_TARGET, Utf8ToCp932(PathOf("前回.exe")),
                              m_settings);
    m_presenter->OnInitDialog();
    EXPECT_EQ(m_view.definition, PathOf("前回.wib"));
    EXPECT_EQ(m_view.target, PathOf("前回.exe"));
}

// The rows fall into three groups. A path that cannot be found or opened leaves Save As as it was
// and remembers nothing. An engine error disables Save As but remembers the paths, as both files
// had opened. A success, even one with no output, keeps Save As enabled and remembers the paths.
struct SearchCase {
    const char* name;
    const char* definition; // a kind of Prepare
    const char* target;
    const char* message; // the command's own message, "" for none, "*" for the engine's
    const char* result;  // what the result box shows
    bool saveAsAfter;    // Save As was enabled before the search
    bool remembered;     // the settings file holds both paths afterwards
};

// Every row runs as a test of its own with a fresh fixture, so each one starts without a settings
// file.
class SearchCases : public SearchPresenterTest, public testing::WithParamInterface<SearchCase> {};

TEST_P(SearchCases, SearchShowsTheResultOrTheMessageAndRemembersOpenedPaths) {
    const SearchCase& row = GetParam();
    const std::string definition = Prepare(row.definition);
    const std::string target = Prepare(row.target);
    m_view.saveAsEnabled = true;
    Search(definition, target);

    // The wording of an engine message is not this test's concern, so "*" only demands exactly one
    // message that is not empty.
    if (std::string(row.message) == "*") {
        ASSERT_EQ(m_view.messages.size(), 1u);
        EXPECT_FALSE(m_view.messages[0].empty());
    } else if (*row.message) {
        EXPECT_EQ(m_view.messages, std::vector<std::string>{row.message});
    } else {
        EXPECT_EQ(m_view.messages, std::vector<std::string>{});
    }
    // "good" in a row is a marker for GOOD_RESULT; every other row leaves the box empty.
    const std::string expectedResult = std::string(row.result) == "good" ? GOOD_RESULT : "";
    EXPECT_EQ(m_view.result, expectedResult);
    // The bytes Save As would write must follow the box, also when a failed search empties it.
    EXPECT_EQ(m_presenter->GetResultBytes(), expectedResult);
    EXPECT_EQ(m_view.saveAsEnabled, row.saveAsAfter);
    EXPECT_EQ(Stored(PROFILE_KEY_DEFINITION), row.remembered ? definition : "");
    EXPECT_EQ(Stored(PROFILE_KEY_TARGET), row.remembered ? target : "");
}

// The last argument names each test after its row, so names must be unique and made of letters and
// digits only. The rows keep plain pointers, which works because the names and the catalog's texts
// are literals that outlive the tests.
INSTANTIATE_TEST_SUITE_P(
    Paths, SearchCases,
    testing::Values(SearchCase{"Good", "good", "target", "", "good", true, true},
                    SearchCase{"EmptyDefinitionBox", "none", "target",
                               Japanese(MessageId::DefinitionNotFound), "", true, false},
                    SearchCase{"MissingDefinition", "missing", "target",
                               Japanese(MessageId::DefinitionNotFound), "", true, false},
                    SearchCase{"EmptyTargetBox", "good", "none",
                               Japanese(MessageId::TargetNotFound), "", true, false},
                    SearchCase{"DefinitionIsAFolder", "folder", "target",
                               Japanese(MessageId::DefinitionNotOpened), "", true, false},
                    SearchCase{"TargetIsAFolder", "good", "folder",
                               Japanese(MessageId::TargetNotOpened), "", true, false},
                    SearchCase{"BadDefinitionLine", "bad", "target", "*", "", false, true},
                    SearchCase{"PatternNotFound", "notfound", "target", "*", "", false, true},
                    SearchCase{"EmptyDefinitionFile", "empty", "target", "", "", true, true},
                    SearchCase{"DefinitionReadUpToItsNul", "nul", "target", "", "good", true,
                               true}),
    [](const testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

TEST_F(SearchPresenterTest, APathFailureAfterASuccessEmptiesTheBoxButKeepsSaveAs) {
    const std::string definition = Prepare("good");
    const std::string target = Prepare("target");
    Search(definition, target);
    ASSERT_TRUE(m_view.saveAsEnabled);
    Search(PathOf("無い.wib"), target);
    EXPECT_EQ(m_view.result, "");
    EXPECT_TRUE(m_view.saveAsEnabled);
    // The settings keep the paths of the search that opened its files.
    EXPECT_EQ(Stored(PROFILE_KEY_DEFINITION), definition);

    // Save As now writes an empty file.
    const std::string output = PathOf("出力.txt");
    // The old content makes the check meaningful: only a real write of zero bytes turns "old" into
    // an empty file, and a missing file would read as nullopt instead.
    Write(output, "old");
    m_view.answers = {output};
    m_presenter->OnSaveAs();
    EXPECT_EQ(Read(output), std::string());
}

// A program started from a menu may stand in a folder it cannot write: the work file
// goes elsewhere, and nothing of it stays behind.
TEST_F(SearchPresenterTest, SearchWorksWhereTheCurrentFolderCannotBeWritten) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows keeps a process's current folder from being removed";
#else
    const std::string definition = Prepare("good");
    const std::string target = Prepare("target");
    const std::filesystem::path gone = m_root / "gone";
    const std::filesystem::path temporary = m_root / "tmp";
    std::filesystem::create_directories(gone);
    std::filesystem::create_directories(temporary);
    // The process enters the folder first and removes it afterwards, so its current folder no
    // longer exists while the search runs. TearDown later moves it back to a folder that does.
    std::filesystem::current_path(gone);
    std::filesystem::remove(gone); // even root cannot create a file here now
    const char* savedTmp = std::getenv("TMPDIR");
    // The text is copied because setenv may invalidate the pointer getenv returned. After that
    // call savedTmp only tells whether the variable was set at all.
    const std::string savedTmpText = savedTmp ? savedTmp : "";
    setenv("TMPDIR", temporary.c_str(), 1);
    Search(definition, target);
    // Restored right after the search and before the checks, since the environment is shared by
    // all tests in the process. A variable that was not set before is removed, not set to an empty
    // string.
    savedTmp ? setenv("TMPDIR", savedTmpText.c_str(), 1) : unsetenv("TMPDIR");
    EXPECT_EQ(m_view.messages, std::vector<std::string>());
    EXPECT_EQ(m_view.result, GOOD_RESULT);
    // The folder was created empty for this test, so a work file the search had left behind would
    // show here.
    EXPECT_TRUE(std::filesystem::is_empty(temporary));
#endif
}

TEST_F(SearchPresenterTest, SaveAsWritesTheResultBytesUnderTheDefaultName) {
    Search(Prepare("good"), Prepare("target"));
    const std::string output = PathOf("出力.txt");
    // GOOD_RESULT is 26 bytes long (15 and 11 for its two lines), far shorter than the 100 written
    // here. A save that did not cut the old file off would leave a tail of x.
    Write(output, std::string(100, 'x'));
    m_view.answers = {output};
    m_presenter->OnSaveAs();

    ASSERT_EQ(m_view.requests.size(), 1u);
    EXPECT_EQ(m_view.requests[0].defaultExtension, TEXT_OUTPUT_DEFAULT_EXT);
    EXPECT_EQ(m_view.requests[0].initialFileName, "出力ファイル");
    EXPECT_EQ(m_view.requests[0].filter, TEXT_OUTPUT_FILTER);
    EXPECT_EQ(Read(output), GOOD_RESULT);
    EXPECT_EQ(m_view.messages, std::vector<std::string>{});
    EXPECT_EQ(m_view.result, GOOD_RESULT); // Save As never changes the box
}

TEST_F(SearchPresenterTest, SaveAsInALanguageOfCodeWritesTheValuesByTheNamesExtension) {
    Search(Prepare("good"), Prepare("target"));
    // The capitals show that the extension is matched without regard to case.
    const std::string json = PathOf("値.JSON");
    m_view.answers = {json};
    m_presenter->OnSaveAs();
    const std::optional<std::string> saved = Read(json);
    ASSERT_TRUE(saved) << testing::PrintToString(m_view.messages);
    // Magic is written as the decimal number 16, the same offset the text result prints as
    // 00000010. The size is the length of TARGET: 16 + 4 + 3 + 8 = 31 bytes.
    EXPECT_NE(saved->find("\"Magic\": 16"), std::string::npos) << *saved;
    EXPECT_NE(saved->find("\"size\": 31"), std::string::npos) << *saved;
    EXPECT_EQ(m_view.messages, std::vector<std::string>{});

    // A name that is a word of the language is refused, and nothing is written.
    const std::string definition = PathOf("names.wib");
    // This definition searches without trouble, and "class" only becomes a problem when the value
    // has to be named in a C++ header. The refusal therefore comes from Save As and not from the
    // search.
    Write(definition, "[class]\r\nTYPE=VALUE\r\nVALUE=1\r\n[FORMAT]\r\nx\r\n.\r\n");
    Search(definition, Prepare("target"));
    const std::string header = PathOf("values.hpp");
    m_view.answers = {header};
    m_presenter->OnSaveAs();
    EXPECT_EQ(m_view.messages.size(), 1u);
    EXPECT_FALSE(Read(header));
}

TEST_F(SearchPresenterTest, SaveAsCancelledWritesNothingAndAFailedWriteIsReported) {
    Search(Prepare("good"), Prepare("target"));
    m_view.answers = {std::nullopt};
    m_presenter->OnSaveAs();
    EXPECT_EQ(m_view.messages, std::vector<std::string>{});

    // A folder cannot be replaced by a file.
    m_view.answers = {m_folder};
    m_presenter->OnSaveAs();
    ASSERT_EQ(m_view.messages.size(), 1u);
    // The dialogs and boxes use UTF-8, but this message is in code page 932, so the path is
    // converted before it is quoted on a line of its own.
    EXPECT_EQ(m_view.messages[0],
              std::string(MSG_SAVE_FAILED) + "\r\n\"" + Utf8ToCp932(m_folder) + "\"");
    EXPECT_TRUE(std::filesystem::is_directory(PathFromUtf8(m_folder)));
}

TEST_F(SearchPresenterTest, BrowseFillsOnlyItsBoxAndIsNotRemembered) {
    m_presenter->OnInitDialog();
    // The three answers are taken in the order of the calls below: the definition, a cancelled
    // target dialog, then the target.
    m_view.answers = {PathOf("選んだ.wib"), std::nullopt, PathOf("選んだ.exe")};
    m_presenter->OnBrowseDefinition();
    m_presenter->OnBrowseTarget(); // cancelled
    EXPECT_EQ(m_view.definition, PathOf("選んだ.wib"));
    EXPECT_EQ(m_view.target, "");
    m_presenter->OnBrowseTarget();
    EXPECT_EQ(m_view.target, PathOf("選んだ.exe"));

    // The cancelled dialog counts too, since the view records a request before it looks at the
    // answer.
    ASSERT_EQ(m_view.requests.size(), 3u);
    EXPECT_EQ(m_view.requests[0].defaultExtension, ".wib");
    EXPECT_EQ(m_view.requests[0].initialFileName, "検索定義ファイル");
    EXPECT_EQ(m_view.requests[0].filter, "wibﾌｧｲﾙ (*.wib)|*.wib||");
    // A target can be any kind of file, so no extension is offered for it, unlike the definition.
    EXPECT_EQ(m_view.requests[1].defaultExtension, "");
    EXPECT_EQ(m_view.requests[1].initialFileName, "検索対象ファイル");
    EXPECT_EQ(m_view.requests[1].filter, TEXT_TARGET_FILTER);
    EXPECT_FALSE(Read(m_settings));
}

TEST_F(SearchPresenterTest, APlatformFailureInACommandBecomesAMessage) {
    // The next dialog throws std::bad_alloc out of the view. The presenter has to catch it within
    // the command, or it would leave OnBrowseDefinition and end the test.
    m_view.failNextDialog = true;
    m_presenter->OnBrowseDefinition();
    EXPECT_EQ(m_view.messages, std::vector<std::string>{MSG_OUT_OF_MEMORY});
    // The dialog goes on working.
    m_view.answers = {PathOf("a.wib")};
    m_presenter->OnBrowseDefinition();
    EXPECT_EQ(m_view.definition, PathOf("a.wib"));
}

TEST_F(SearchPresenterTest, StartPathsFillTheBoxesOverTheRememberedOnes) {
    std::filesystem::create_directories(PathFromUtf8(m_settings).parent_path());
    WritePrivateProfileString(PROFILE_SECTION, PROFILE_KEY_DEFINITION, "saved.wib", m_settings);
    WritePrivateProfileString(PROFILE_SECTION, PROFILE_KEY_TARGET, "saved.exe", m_settings);
    const std::string here = Utf8FromPath(PathFromUtf8(m_folder).lexically_normal());
    std::filesystem::current_path(PathFromUtf8(m_folder));
    // Turns "a/b" into the platform's own form and takes its middle character, which gives "/" or
    // "\". The expected paths below are then right on either kind of system.
    const std::string sep =
        Utf8FromPath(std::filesystem::path("a/b").make_preferred()).substr(1, 1);

    struct Row {
        std::vector<std::string> arguments;
        std::string definition, target;
    };
    // Relative paths are completed from the current folder, and "sub/.." is folded away although
    // no folder sub exists. None of the named files exist either, so filling the boxes does not
    // depend on that. An empty or absent argument keeps the remembered path, and a third one is
    // ignored.
    const Row rows[] = {
        {{}, "saved.wib", "saved.exe"},
        {{"定義.wib"}, here + sep + "定義.wib", "saved.exe"},
        {{"定義.wib", "sub/../対象.exe"}, here + sep + "定義.wib", here + sep + "対象.exe"},
        {{"a.exe", "b.wib"}, here + sep + "a.exe", here + sep + "b.wib"}, // the order decides
        {{"", "対象.exe"}, "saved.wib", here + sep + "対象.exe"},
        {{"定義.wib", "対象.exe", "x"}, here + sep + "定義.wib", here + sep + "対象.exe"},
        {{here + sep + "定義.wib"}, here + sep + "定義.wib", "saved.exe"},
    };
    for (const Row& row : rows) {
        // Puts the remembered paths back into the boxes, so no row sees what the row before it
        // filled in.
        m_presenter->OnInitDialog();
        m_presenter->ApplyStartPaths(StartPathsFromArguments(row.arguments));
        EXPECT_EQ(m_view.definition, row.definition) << testing::PrintToString(row.arguments);
        EXPECT_EQ(m_view.target, row.target) << testing::PrintToString(row.arguments);
    }
    EXPECT_EQ(m_view.result, "untouched"); // no search
    std::filesystem::current_path(m_root);
}

TEST_F(SearchPresenterTest, DroppedFilesFillTheBoxesTheyLandOn) {
    // The only real entry among the dropped names. Files that do not exist are taken all the same,
    // while a folder is passed over.
    std::filesystem::create_directories(PathFromUtf8(PathOf("sub")));
    struct Row {
        DropZone zone;
        std::vector<std::string> files;
        bool taken;
        std::string definition, target;
    };
    // "-" means the box must stay as it was. A drop on a box takes the first file whatever its
    // extension. A drop elsewhere on the dialog sorts by extension: the first .wib, in any case,
    // goes to the definition and the first other file to the target, so b.exe and c.wib are left
    // out.
    const Row rows[] = {
        {DropZone::DefinitionBox, {"定義.wib"}, true, "定義.wib", "-"},
        {DropZone::DefinitionBox, {"対象.exe"}, true, "対象.exe", "-"},
        {DropZone::TargetBox, {"定義.wib"}, true, "-", "定義.wib"},
        {DropZone::TargetBox, {"b.exe", "a.wib"}, true, "-", "b.exe"},
        {DropZone::Dialog, {"定義.WIB"}, true, "定義.WIB", "-"},
        {DropZone::Dialog,
         {"対象.exe", "b.exe", "定義.wib", "c.wib"},
         true,
         "定義.wib",
         "対象.exe"},
        {DropZone::DefinitionBox, {"sub"}, false, "-", "-"},
        {DropZone::Dialog, {"sub", "x.wib"}, true, "x.wib", "-"},
    };
    for (const Row& row : rows) {
        m_view.definition = m_view.target = "-";
        std::vector<std::string> paths;
        for (const std::string& file : row.files)
            paths.push_back(PathOf(file));
        // The return value tells whether any box was filled: a lone folder gives false, but a
        // folder followed by x.wib gives true.
        EXPECT_EQ(m_presenter->OnFilesDropped(row.zone, paths), row.taken);
        EXPECT_EQ(m_view.definition, row.definition == "-" ? "-" : PathOf(row.definition));
        EXPECT_EQ(m_view.target, row.target == "-" ? "-" : PathOf(row.target));
    }
    EXPECT_EQ(m_view.result, "untouched"); // a drop never searches
    EXPECT_EQ(m_view.messages, std::vector<std::string>{});
}

TEST(SettingsLocationTest, TheFileBesideTheProgramReplacesItsLastThreeCharacters) {
    // The extension is replaced only when it has exactly three characters; otherwise ".ini" is
    // added, so x.ex becomes x.ex.ini. Characters are counted, not bytes: the Japanese extension
    // takes nine bytes in UTF-8 but is three characters. A dot in a folder's name does not count.
    const std::pair<std::string, std::string> rows[] = {
        {"C:\\Tools\\tool.exe", "C:\\Tools\\tool.ini"}, {"/opt/wib2.EXE", "/opt/wib2.ini"},
        {"/usr/bin/wib2", "/usr/bin/wib2.ini"},         {"/opt/x.ex", "/opt/x.ex.ini"},
        {"C:\\a.bcd\\wib2", "C:\\a.bcd\\wib2.ini"},     {"/opt/検索.実行形", "/opt/検索.ini"},
    };
    for (const auto& [module, settings] : rows)
        EXPECT_EQ(SettingsPathBeside(module), settings) << module;
}

// The command line of the dialog: "--" ends the options, an option the program does not
// know and a third path are usage errors, never paths.
TEST(StartArgumentsTest, OptionsAndAThirdPathAreUsageErrors) {
    // The detail goes with the message: the option as typed, or for too many paths their number,
    // so three paths give "3". Only the first "--" ends the options, and a second one is a path
    // like any other. Unlike StartPathsFromArguments, which drops a third path, this function
    // refuses it.
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> paths; // when accepted
        std::optional<MessageId> error;
        std::string detail;
    } rows[] = {
        {{}, {}, std::nullopt, ""},
        {{"d.wib", "t.exe"}, {"d.wib", "t.exe"}, std::nullopt, ""},
        {{"-", ""}, {"-", ""}, std::nullopt, ""}, // a lone dash and an empty path are paths
        {{"--", "-x.wib"}, {"-x.wib"}, std::nullopt, ""},
        {{"d.wib", "--", "--"}, {"d.wib", "--"}, std::nullopt, ""},
        {{"--bogus"}, {}, MessageId::UnknownOption, "--bogus"},
        {{"d.wib", "-Z"}, {}, MessageId::UnknownOption, "-Z"},
        {{"a", "b", "c"}, {}, MessageId::DialogTakesTwoPaths, "3"},
    };
    for (const auto& row : rows) {
        CResult<std::vector<std::string>, CStartArgumentError> paths =
            StartArgumentPaths(row.arguments);
        // An assertion and not an expectation, because the branches below read either the paths or
        // the expected error, and reading the one that is absent is undefined.
        ASSERT_EQ(bool(paths), !row.error) << row.detail;
        if (paths) {
            EXPECT_EQ(*paths, row.paths);
        } else {
            EXPECT_EQ(paths.Error().id, *row.error);
            EXPECT_EQ(paths.Error().detail, row.detail);
        }
    }
}

// A file left beside an installed program, in a folder the user cannot write, would
// never take new paths: the per-user file is used, starting as a copy of it.
TEST(SettingsLocationTest, AnInstalledProgramKeepsItsSettingsPerUser) {
    // The flag alone decides: true picks the file beside the program, false the user's own.
    EXPECT_EQ(ChooseSettingsPath("b", true, "u"), "b");
    EXPECT_EQ(ChooseSettingsPath("b", false, "u"), "u");
    // Copying needs all three conditions at once: a file beside the program, a folder that cannot
    // be written and no user file yet. Each other row breaks one of them, and the last has nothing
    // to copy.
    const struct {
        bool besideExists, folderWritable, userExists, seeds;
    } seeds[] = {
        {true, false, false, true}, // left beside an installed copy: copied once
        {true, false, true, false}, // the user's own file already holds newer paths
        {true, true, false, false}, // a portable copy keeps its file
        {false, false, false, false},
    };
    for (const auto& c : seeds)
        EXPECT_EQ(SeedsUserSettings(c.besideExists, c.folderWritable, c.userExists), c.seeds)
            << c.besideExists << c.folderWritable << c.userExists;
}

TEST_F(SearchPresenterTest, ABackgroundSearchTurnsOffThePathControlsUntilItEnds) {
    const std::string definition = Prepare("good");
    const std::string target = Prepare("target");
    m_view.definition = definition;
    m_view.target = target;
    // Returns while the search is still going. Nothing holds the search back here, so the checks
    // below rely on the searching state lasting until OnSearchEnded is called, however soon the
    // threads finish.
    m_presenter->OnSearchPressed();
    EXPECT_TRUE(m_presenter->IsSearching());
    EXPECT_FALSE(m_view.pathControlsEnabled);
    EXPECT_TRUE(m_view.running);
    // Meanwhile the boxes keep the paths the search took.
    EXPECT_FALSE(m_presenter->OnFilesDropped(DropZone::DefinitionBox, {target}));
    // Browsing is ignored during a search, so the view receives no request at all instead of an
    // answer that is thrown away.
    m_presenter->OnBrowseTarget();
    EXPECT_TRUE(m_view.requests.empty());
    EXPECT_EQ(m_view.definition, definition);

    // Plays the part of the dialog's message loop: it waits until a search thread has posted the
    // end, then delivers it on the thread that owns the view.
    m_view.work.WaitForEnd();
    m_presenter->OnSearchEnded();
    EXPECT_FALSE(m_presenter->IsSearching());
    EXPECT_TRUE(m_view.pathControlsEnabled);
    EXPECT_FALSE(m_view.running);
    EXPECT_EQ(m_view.result, GOOD_RESULT);
    EXPECT_TRUE(m_view.saveAsEnabled);
    EXPECT_EQ(Stored(PROFILE_KEY_TARGET), target);
    // An end posted again, or after the dialog closed, changes nothing.
    m_presenter->OnSearchEnded();
    EXPECT_EQ(m_view.messages, std::vector<std::string>{});
}

TEST_F(SearchPresenterTest, CancelEscapeAndCloseStopARunningSearchAndChangeNothing) {
    // Large enough to be read in several windows: the search is held at its first
    // progress report while the user acts.
    const std::string target = PathOf("large.bin");
    {
        std::ofstream out(PathFromUtf8(target), std::ios::binary);
        // Seeks to 64 MiB and writes one byte there, which makes a file of 67,108,865 bytes
        // without writing the rest. The gap reads as zeros, so the pattern AA BB CC DD occurs
        // nowhere.
        out.seekp(64 << 20);
        out.put('\0');
    }
    // Left to finish, this search would show a message, empty the box and disable Save As. The
    // unchanged values checked below therefore prove that it was cancelled and did not merely end
    // early.
    const std::string definition = Prepare("notfound");
    enum class Action { SearchAgain, Escape, Close };
    for (const Action action : {Action::SearchAgain, Action::Escape, Action::Close}) {
        m_view.result = "untouched";
        m_view.saveAsEnabled = true;
        m_view.definition = definition;
        m_view.target = target;
        // Set before the search starts, because its thread may report progress at once. It is set
        // again for every action, as each runs a new search.
        m_view.work.holdFirstProgress = true;
        m_presenter->OnSearchPressed();
        // Makes sure the search is under way and stopped at its report before the user's action
        // comes, so the outcome does not depend on timing.
        m_view.work.WaitForProgress();
        if (action == Action::SearchAgain) {
            m_presenter->OnSearchPressed(); // Search, now Cancel
        } else if (action == Action::Escape) {
            EXPECT_FALSE(m_presenter->OnEscape()); // cancels; the dialog stays
        }
        // Search and Escape have asked for the cancel by now, so the thread finds it as soon as it
        // goes on. For Close the release has to come first: OnClose waits for the thread, and a
        // thread still held would never end.
        m_view.work.Release();
        if (action == Action::Close) {
            m_presenter->OnClose(); // cancels and waits, reporting nothing
        } else {
            // A cancelled search still posts its end, and only the call to OnSearchEnded turns the
            // path controls back on. Close needs neither, having waited itself.
            m_view.work.WaitForEnd();
            m_presenter->OnSearchEnded();
        }
        EXPECT_FALSE(m_presenter->IsSearching());
        EXPECT_TRUE(m_view.pathControlsEnabled);
        EXPECT_FALSE(m_view.running);
        EXPECT_EQ(m_view.result, "untouched");
        EXPECT_TRUE(m_view.saveAsEnabled);
        EXPECT_EQ(m_view.messages, std::vector<std::string>{});
    }
    EXPECT_TRUE(m_presenter->OnEscape()); // nothing runs: the dialog may close
}

TEST_F(SearchPresenterTest, AToolOpensOnTheBoxesPathsOnceTheFilesItNeedsExist) {
    const std::string definition = Prepare("good");
    const std::string target = Prepare("target");
    const std::string missing = Prepare("missing");
    struct Row {
        ToolKind kind;
        std::string definition, target;
        const char* message; // "" when the tool opens
    };
    // Check and Repair are opened with both files, Make with a target alone. The last row gives
    // Make a good definition, which does not make up for the missing target.
    const Row rows[] = {
        {ToolKind::Check, definition, target, ""},
        {ToolKind::Repair, definition, target, ""},
        {ToolKind::Make, "", target, ""}, // make needs no definition
        {ToolKind::Check, missing, target, Japanese(MessageId::DefinitionNotFound)},
        {ToolKind::Repair, definition, "", Japanese(MessageId::TargetNotFound)},
        {ToolKind::Make, definition, missing, Japanese(MessageId::TargetNotFound)},
    };
    for (const Row& row : rows) {
        // One view serves all the rows, so what the previous row recorded is cleared before the
        // next command.
        m_view.tools.clear();
        m_view.messages.clear();
        m_view.definition = row.definition;
        m_view.target = row.target;
        m_presenter->OnTool(row.kind);
        // Asked before the row's message is looked at, since a tool that is not built gives the
        // same answer for the rows with missing files as for the good ones.
        if (!ToolBuilt(row.kind)) {
            // A build without the signature maker says so, whatever the paths.
            EXPECT_EQ(m_view.messages,
                      std::vector<std::string>{ToolNotBuiltMessage(row.kind, Language::Japanese)});
            EXPECT_TRUE(m_view.tools.empty());
        } else if (*row.message) {
            EXPECT_EQ(m_view.messages, std::vector<std::string>{row.message});
            EXPECT_TRUE(m_view.tools.empty());
        } else {
            EXPECT_TRUE(m_view.messages.empty());
            ASSERT_EQ(m_view.tools.size(), 1u);
            EXPECT_EQ(m_view.tools[0].first, row.kind);
            // The tool receives the boxes' text unchanged, including the empty definition in the
            // row for Make.
            EXPECT_EQ(m_view.tools[0].second.definition, row.definition);
            EXPECT_EQ(m_view.tools[0].second.target, row.target);
        }
    }
    EXPECT_EQ(m_view.result, "untouched");
}
