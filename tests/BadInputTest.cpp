// Bad inputs through wib2-cli and through the engine: each ends with its clear message
// and exit status, never hangs, writes nothing where it must not, and leaves no work
// file behind, whether the run fails by a message or by an exception.
#include "definition/ValueEntry.h"
#include "engine/FileSearch.h"
#include "engine/SearchEngine.h"
#include "engine/SearchError.h"
#include "platform/File.h"
#include "tests/support/SearchOutcomeText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <optional>
#include <stop_token>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// The messages as wib2-cli prints them: UTF-8, LF line ends, one newline more.
const std::string DEFINITION_NOT_FOUND =
    "定義ファイルが見つかりませんでした。パスを指定してください。\n";
const std::string TARGET_NOT_FOUND = "検索対象が見つかりませんでした。パスを指定してください。\n";
const std::string DEFINITION_NOT_OPENED = "定義ファイルを開けませんでした。\n";
const std::string TARGET_NOT_OPENED = "検索対象を開けませんでした。\n";
const std::string BAD_FORMAT_LINE_1 = "フォーマットの指定が不正です。\n[FORMAT]1行目\n";

// The raw text is what the program quotes, not always the whole line: for a line over the length
// limit the caller must cut it to the first 1023 bytes itself.
std::string BadLine(int line, const std::string& raw) {
    return "行" + std::to_string(line) + "の指定が正しくありません。\n\"" + raw + "\"\n";
}

std::string Repeat(const std::string& piece, size_t count) {
    std::string text;
    text.reserve(piece.size() * count);
    for (size_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

// "1+1+...+1" with the given number of ones.
std::string Ones(size_t count) {
    // Gives count ones and count - 1 plus signs, so 2 * count - 1 tokens and as many bytes:
    // Ones(512) is 1023 tokens. The count must be at least 1, because count - 1 is unsigned and
    // would wrap at 0.
    return "1" + Repeat("+1", count - 1);
}

// The line with the single dot is not printed, and the body comes out with one CR LF after it:
// Format("ok") prints "ok\r\n".
std::string Format(const std::string& body) {
    return "[FORMAT]\r\n" + body + "\r\n.\r\n";
}

// A definition of one VALUE entry V and a template that prints it.
std::string ValueDefinition(const std::string& value, const std::string& body = "(V:I64u)") {
    return "[V]\r\nTYPE=VALUE\r\nVALUE=" + value + "\r\n" + Format(body);
}

std::string ManyEntries(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "[E" + std::to_string(i) + "]\r\nTYPE=VALUE\r\nVALUE=" + std::to_string(i) + "\r\n";
    return text;
}

// The 16 bytes are what the expected sizes and offsets below rest on: #size prints 16, and an
// 8-byte read fits at offset 8 at the latest.
const std::string TARGET = "0123456789ABCDEF";

// A file that cannot be opened reads as an empty string, the same as an empty file. Tests that
// care whether a file exists compare a Listing() as well.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, destroyed at the end of the statement, so the bytes have reached the
// file before the function returns and a child started next can read them.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Sorted because a directory iterator gives names in no fixed order, and the tests compare whole
// listings before and after a run. It looks at one level only; a symbolic link is listed by its
// own name, even when it points nowhere.
std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& item : fs::directory_iterator(folder))
        names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool IsRoot() {
    return geteuid() == 0;
}

constexpr uid_t NOBODY = 65534;

// For a forked child only, as the drop cannot be undone. The groups go first: once setuid() has
// given up root, the process may no longer change them. A failed step ends the child instead of
// returning, since a run that kept root would pass through the very permission bits it is meant to
// meet.
void BecomeNobody() {
    if (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0)
        _exit(126);
}

// Whether the runs that meet permission bits can be made: as root, the user nobody
// must be able to start wib2-cli and reach the folder (a checkout under a private
// home folder may not let it).
bool CanMeetPermissions(const fs::path& folder) {
    if (!IsRoot())
        return true;
    // The question is asked in a child so that the test process keeps its own user. access()
    // checks the real user id, which setuid() called by root changes along with the effective one,
    // so the answer is the one nobody would get.
    const pid_t pid = fork();
    if (pid == 0) {
        BecomeNobody();
        _exit(access(WIB2_CLI_PATH, X_OK) == 0 && access(folder.c_str(), X_OK) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// How wib2-cli is started. Permission bits do not stop root, so a run that must meet
// them drops to the unprivileged user nobody when the tests run as root.
struct CliRun {
    std::vector<std::string> args;
    // Left empty, this becomes the fixture's work folder in Cli(), which also sets tmpDir for each
    // run. Code that calls StartCli() directly must fill in both.
    fs::path workDir;
    fs::path tmpDir;
    bool unprivileged = false;
    rlim_t fileSizeLimit = RLIM_INFINITY; // a full disk for regular files
};

// The status is the exit code, or 128 plus the signal number for a child that a signal ended (a
// segmentation fault, signal 11, gives 139). It stays -1 after a timeout, so such a run matches no
// expected status.
struct CliResult {
    int status = -1;
    bool timedOut = false;
    std::string out, err;
};

// Far longer than a run should take, so that a hang, such as a blocking open of a FIFO, shows as a
// failed test and does not stall the whole suite.
constexpr auto CLI_TIMEOUT = std::chrono::seconds(30);

// Starts wib2-cli without waiting, which lets several runs overlap. The pid and the same two paths
// must go to FinishCli(), which reaps the child and reads what it wrote. A child that fails before
// the program runs exits with 126 or 127, which no test expects, so a broken set-up is not taken
// for an answer of the program.
pid_t StartCli(const CliRun& run, const fs::path& outPath, const fs::path& errPath) {
    // Everything the child needs is made before the fork.
    std::vector<std::string> environment = {"TMPDIR=" + run.tmpDir.string()};
    // An inherited TMPDIR is left out: with two of them in the environment, the one the program
    // uses would be a matter of chance, and work files might land outside the folder the tests
    // watch.
    for (char** variable = environ; *variable != nullptr; ++variable) {
        if (!std::string_view(*variable).starts_with("TMPDIR="))
            environment.push_back(*variable);
    }
    // These arrays point into the strings of environment, program and args. The pointers are taken
    // only once those vectors are complete, because a vector that grows moves its strings and
    // would leave the pointers dangling. Both arrays end with the null pointer execve() needs.
    std::vector<char*> envp, argv;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string program = WIB2_CLI_PATH;
    std::vector<std::string> args = run.args;
    argv.push_back(program.data());
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const rlimit limit{run.fileSizeLimit, run.fileSizeLimit};
    const bool dropPrivileges = run.unprivileged && IsRoot();

    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // The child: only async-signal-safe calls from here to the exec.
    const int in = open("/dev/null", O_RDONLY);
    // Opened while the child still has its first user's rights: nobody may be unable to create
    // files in the io folder, but descriptors that are already open keep working after the drop.
    // Standard input is /dev/null, so the case that names /dev/stdin meets a character device and
    // never a terminal.
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
        _exit(126);
    if (chdir(run.workDir.c_str()) != 0)
        _exit(126);
    // Ignored signals and resource limits both last through execve(), so the program itself meets
    // the limit as an ordinary write error and is not killed by the signal. The limit holds for
    // each regular file the child writes, the captured standard output and error among them.
    if (run.fileSizeLimit != RLIM_INFINITY) {
        signal(SIGXFSZ, SIG_IGN); // a write beyond the limit then fails with EFBIG
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(126);
    }
    if (dropPrivileges)
        BecomeNobody();
    // Returns only when the program could not be started, so reaching the line after it is itself
    // the failure. _exit() skips the exit handlers and stream buffers copied from the test
    // process.
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
}

// Waits for the child; kills it when it has not ended in time.
CliResult FinishCli(pid_t pid, const fs::path& outPath, const fs::path& errPath) {
    CliResult result;
    const auto deadline = std::chrono::steady_clock::now() + CLI_TIMEOUT;
    int wstatus = 0;
    // WNOHANG makes waitpid() return 0 while the child still runs, which leaves room to check the
    // deadline between short sleeps. It asks for this pid alone, so other children started at the
    // same time are not reaped by mistake.
    while (waitpid(pid, &wstatus, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // SIGKILL cannot be caught or ignored, so this wait ends; it also reaps the child,
            // which would otherwise stay as a zombie.
            waitpid(pid, &wstatus, 0);
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!result.timedOut)
        result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    // Read only after the child has ended, when nothing more can be added to the files. After a
    // timeout they hold whatever was written up to then.
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    return result;
}

// Gives each test a new folder tree of its own: work for inputs and outputs, tmp as the program's
// TMPDIR, and io for the captured streams. The captured streams are kept apart so that listings of
// work and tmp show only what the test and the program put there.
class BadInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An array and not a pointer to a literal, because mkdtemp() writes the name it chose over
        // the X characters. The folder it makes is open to its owner alone, which is why
        // permissions are widened further down.
        char pattern[] = "/tmp/wib2-bad-input-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        m_work = m_root / "work";
        m_tmp = m_root / "tmp";
        m_io = m_root / "io";
        fs::create_directories(m_work);
        fs::create_directories(m_tmp);
        fs::create_directories(m_io);
        // Open to nobody, for the runs that drop to it.
        fs::permissions(m_root, fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
        // Set explicitly because the mode given at creation is cut by the umask, which would
        // usually take away the right of others to write.
        fs::permissions(m_work, fs::perms::all);
        // The mode of a usual /tmp: everyone may create files, but the sticky bit lets a user
        // remove only their own.
        fs::permissions(m_tmp, fs::perms::all | fs::perms::sticky_bit);
        // Asked last, since the answer depends on the permissions just set on the root and on the
        // work folder.
        m_meetsPermissions = CanMeetPermissions(m_work);
    }

    // Tests leave folders without write permission, whose contents an ordinary user could not
    // delete. Each folder gets its owner's rights back while the iterator still stands on it,
    // before it steps inside, and then the whole tree can be removed. Errors are passed over, as
    // the test has its result by now.
    void TearDown() override {
        std::error_code ignored;
        for (const auto& item : fs::recursive_directory_iterator(m_root, ignored)) {
            if (item.is_directory(ignored))
                fs::permissions(item.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
        fs::remove_all(m_root, ignored);
    }

    CliResult Cli(std::vector<std::string> args) { return Cli(CliRun{std::move(args), {}, {}}); }
    // Runs the program to its end and checks two things for every caller: that it ended in time,
    // and that TMPDIR is empty again. The tmp folder must therefore be empty before the call. All
    // calls share one pair of capture files, so runs that overlap must use StartCli() and
    // FinishCli() with paths of their own.
    CliResult Cli(CliRun run) {
        if (run.workDir.empty())
            run.workDir = m_work;
        run.tmpDir = m_tmp;
        const fs::path out = m_io / "stdout", err = m_io / "stderr";
        CliResult result = FinishCli(StartCli(run, out, err), out, err);
        EXPECT_FALSE(result.timedOut) << "wib2-cli did not end";
        EXPECT_EQ(Listing(m_tmp), std::vector<std::string>()) << "a work folder was left";
        return result;
    }

    // Replaces a file of that name, if there is one, and returns the full path, which stays valid
    // when a run starts in another folder.
    fs::path Put(const std::string& name, const std::string& bytes) {
        const fs::path path = m_work / name;
        WriteFile(path, bytes);
        return path;
    }

    fs::path m_root, m_work, m_tmp, m_io;
    // False only when the tests run as root and the user nobody cannot start the program or enter
    // the work folder. Cases that depend on permission bits are then skipped, since root would
    // pass them by.
    bool m_meetsPermissions = true;
};

// ---------------------------------------------------------------------------------
// The table: two inputs, the exit status and exactly what is printed.

enum class Kind { Bytes, Missing, Dangling, Folder, Fifo, Path, Unreadable };

// Data counts for Bytes and Path; the other kinds are made with it empty, so an Unreadable input
// is an empty file that may not be opened.
struct Input {
    Kind kind;
    std::string data; // the bytes, or the path of Kind::Path
};

Input Bytes(std::string bytes) {
    return {Kind::Bytes, std::move(bytes)};
}
Input Make(Kind kind) {
    return {kind, {}};
}
Input AtPath(std::string path) {
    return {Kind::Path, std::move(path)};
}

// The statuses in the table: 0 for success, 1 for a definition that was read but whose value or
// placeholder failed, 2 for a line that was refused, 3 for an input that was not found or not
// opened. In the second round of runs, with -o, the text in out is expected in the output file and
// standard output stays empty.
struct CliCase {
    std::string name;
    Input definition;
    Input target;
    int status;
    std::string out; // standard output on success
    std::string err; // standard error, exactly
};

std::vector<CliCase> CliCases() {
    // Three MiB on one line. A line over the limit is quoted by its first 1023 bytes: where
    // "VALUE=" takes 6 of them, 1017 of the letters are left for the message.
    const std::string megaLine = std::string(3 << 20, 'A');
    // The longest line that is accepted, its line end not counted. One "y" more and it is refused,
    // with the message quoting everything but that "y".
    const std::string lineOf1023 = std::string(1023, 'x');
    std::vector<CliCase> cases = {
        // Paths that name nothing, nothing readable, or nothing regular.
        {"missing definition", Make(Kind::Missing), Bytes(TARGET), 3, "", DEFINITION_NOT_FOUND},
        {"empty definition path", AtPath(""), Bytes(TARGET), 3, "", DEFINITION_NOT_FOUND},
        {"dangling link as definition", Make(Kind::Dangling), Bytes(TARGET), 3, "",
         DEFINITION_NOT_FOUND},
        {"missing target", Bytes(""), Make(Kind::Missing), 3, "", TARGET_NOT_FOUND},
        {"empty target path", Bytes(""), AtPath(""), 3, "", TARGET_NOT_FOUND},
        {"folder as definition", Make(Kind::Folder), Bytes(TARGET), 3, "", DEFINITION_NOT_OPENED},
        {"folder as target", Bytes(""), Make(Kind::Folder), 3, "", TARGET_NOT_OPENED},
        {"FIFO as definition", Make(Kind::Fifo), Bytes(TARGET), 3, "", DEFINITION_NOT_OPENED},
        {"FIFO as target", Bytes(""), Make(Kind::Fifo), 3, "", TARGET_NOT_OPENED},
        {"/dev/null as definition", AtPath("/dev/null"), Bytes(TARGET), 3, "",
         DEFINITION_NOT_OPENED},
        {"/dev/zero as definition", AtPath("/dev/zero"), Bytes(TARGET), 3, "",
         DEFINITION_NOT_OPENED},
        {"/dev/zero as target", Bytes(""), AtPath("/dev/zero"), 3, "", TARGET_NOT_OPENED},
        {"/dev/stdin as target", Bytes(""), AtPath("/dev/stdin"), 3, "", TARGET_NOT_OPENED},
        {"unreadable definition", Make(Kind::Unreadable), Bytes(TARGET), 3, "",
         DEFINITION_NOT_OPENED},
        {"unreadable target", Bytes(""), Make(Kind::Unreadable), 3, "", TARGET_NOT_OPENED},

        // Empty files and NUL bytes.
        {"empty definition", Bytes(""), Bytes(TARGET), 0, "", ""},
        {"empty target", Bytes(Format("(#size:u) (#md5:)")), Bytes(""), 0,
         "0 d41d8cd98f00b204e9800998ecf8427e\r\n", ""},
        {"NUL ends the definition", Bytes(Format("ok") + "\0[bad\r\n"s), Bytes(TARGET), 0, "ok\r\n",
         ""},
        {"NUL inside a line", Bytes("[FORMAT]\r\nab\0cd\r\n"s), Bytes(TARGET), 0, "ab\r\n", ""},
        {"NUL bytes in the target",
         Bytes("[P]\r\nTYPE=PATTERN\r\nVALUE=00 AA\r\n" + Format("(P:d)")),
         Bytes("\xAA\0\0\xAA\0"s), 0, "2\r\n", ""},

        // Long lines, many sections, many tokens, deep parentheses.
        {"megabyte line in an entry", Bytes("[X]\r\nVALUE=" + megaLine + "\r\n"), Bytes(TARGET), 2,
         "", BadLine(2, "VALUE=" + megaLine.substr(0, 1017))},
        {"megabyte line in [FORMAT]", Bytes("[FORMAT]\r\n" + megaLine), Bytes(TARGET), 2, "",
         BadLine(2, megaLine.substr(0, 1023))},
        {"megabyte text without line end", Bytes(megaLine), Bytes(TARGET), 2, "",
         BadLine(1, megaLine.substr(0, 1023))},
        {"line of 1023 bytes", Bytes("[FORMAT]\r\n" + lineOf1023), Bytes(TARGET), 0,
         lineOf1023 + "\r\n", ""},
        {"line of 1024 bytes", Bytes("[FORMAT]\r\n" + lineOf1023 + "y"), Bytes(TARGET), 2, "",
         BadLine(2, lineOf1023)},
        {"1024 sections", Bytes(ManyEntries(1024) + Format("(E1023:d)")), Bytes(TARGET), 0,
         "1023\r\n", ""},
        {"1025 sections", Bytes(ManyEntries(1025) + Format("(E1024:d)")), Bytes(TARGET), 2, "",
         BadLine(3 * 1024 + 1, "[E1024]")},
        {"longest VALUE line of tokens", Bytes(ValueDefinition(Ones(509))), Bytes(TARGET), 0,
         "509\r\n", ""},
        {"deep parentheses",
         Bytes(ValueDefinition(std::string(508, '(') + "1" + std::string(508, ')'))), Bytes(TARGET),
         0, "1\r\n", ""},
        {"unclosed deep parentheses", Bytes(ValueDefinition(std::string(1000, '(') + "1")),
         Bytes(TARGET), 1, "", "値が計算できません。\nV\n"},

        // Widths, precisions and conversions the placeholders refuse.
        {"width 255", Bytes(Format("(#size:255d)")), Bytes(TARGET), 0,
         std::string(253, ' ') + "16\r\n", ""},
        {"width 256", Bytes(Format("(#size:256d)")), Bytes(TARGET), 1, "", BAD_FORMAT_LINE_1},
        {"width 300", Bytes(Format("(#size:300d)")), Bytes(TARGET), 1, "", BAD_FORMAT_LINE_1},
        {"width 2^31", Bytes(Format("(#size:2147483648d)")), Bytes(TARGET), 1, "",
         BAD_FORMAT_LINE_1},
        {"width 2^64", Bytes(Format("(#size:18446744073709551616d)")), Bytes(TARGET), 1, "",
         BAD_FORMAT_LINE_1},
        {"precision 300", Bytes(Format("(#size:.300d)")), Bytes(TARGET), 1, "", BAD_FORMAT_LINE_1},
        {"precision 2^31", Bytes(Format("(#size:.2147483648I64x)")), Bytes(TARGET), 1, "",
         BAD_FORMAT_LINE_1},
        {"width -2^31 from the value", Bytes(ValueDefinition("0x80000000", "(V:*d)")),
         Bytes(TARGET), 1, "", BAD_FORMAT_LINE_1},
        {"three words", Bytes(Format("(#size:d%d%d)")), Bytes(TARGET), 1, "", BAD_FORMAT_LINE_1},
        {"64 bits and one word more", Bytes(Format("(#size:I64d%d)")), Bytes(TARGET), 1, "",
         BAD_FORMAT_LINE_1},
        {"width, precision and value", Bytes(Format("(#size:*.*d)")), Bytes(TARGET), 1, "",
         BAD_FORMAT_LINE_1},
        {"wide character", Bytes(Format("(#size:wc)")), Bytes(TARGET), 1, "", BAD_FORMAT_LINE_1},
    };
    // Strings, pointers, counts, floats and wide characters are never formatted.
    static const std::string REFUSED[] = {"s", "S", "p", "n", "e", "E", "f",   "F",
                                          "g", "G", "a", "A", "C", "Z", "I64s"};
    // In a printf-style formatter %s would read from the number as if it were an address, %n would
    // write to it, and a float conversion would fetch an argument of the wrong type. Each must
    // therefore end as a format error. One case for each conversion lets a failure name the one
    // that got through.
    for (const std::string& conversion : REFUSED) {
        cases.push_back({"refused conversion %" + conversion,
                         Bytes(Format("(#size:" + conversion + ")")), Bytes(TARGET), 1, "",
                         BAD_FORMAT_LINE_1});
    }
    return cases;
}

// Makes the input in the folder under the given name and returns the path to hand to the program.
// Missing creates nothing and returns the path all the same; Path ignores folder and name and
// returns its data unchanged, so it may be empty or a device.
fs::path MakeInput(const Input& input, const fs::path& folder, const std::string& name) {
    const fs::path path = folder / name;
    switch (input.kind) {
    case Kind::Bytes:
    case Kind::Unreadable:
        WriteFile(path, input.data);
        // Taken away only after the bytes are written, as an ordinary user could not open the file
        // for writing any more.
        if (input.kind == Kind::Unreadable)
            fs::permissions(path, fs::perms::none);
        break;
    case Kind::Missing:
        break;
    case Kind::Dangling:
        // The link points to a name that no case creates, so it shows up in listings but opening
        // it finds nothing.
        fs::create_symlink(folder / "nowhere", path);
        break;
    case Kind::Folder:
        fs::create_directory(path);
        break;
    case Kind::Fifo:
        // Nobody opens the other end, so a program that opened it in the ordinary blocking way
        // would wait until the timeout.
        EXPECT_EQ(mkfifo(path.c_str(), 0666), 0);
        break;
    case Kind::Path:
        return input.data;
    }
    return path;
}

// Each case is run to standard output, then with --check when the inputs were refused, then with
// -o into an existing file. Status and message must be the same each time, and the folder must
// hold the same names afterwards.
TEST_F(BadInputTest, CliAnswersEveryBadInputWithItsMessageAndStatus) {
    for (const CliCase& c : CliCases()) {
        SCOPED_TRACE(c.name);
        // The fixture is set up once for the whole table, so the folder is made anew for each
        // case. Otherwise inputs of the case before would remain, and creating a link, folder or
        // FIFO over them would fail.
        fs::remove_all(m_work);
        fs::create_directory(m_work);
        fs::permissions(m_work, fs::perms::all);
        const fs::path definition = MakeInput(c.definition, m_work, "d.wib");
        const fs::path target = MakeInput(c.target, m_work, "t.bin");
        const bool unprivileged =
            c.definition.kind == Kind::Unreadable || c.target.kind == Kind::Unreadable;
        if (unprivileged && !m_meetsPermissions)
            continue;
        // Taken after the inputs are made and before the first run, so a name that the program
        // adds or removes shows as a difference.
        const std::vector<std::string> before = Listing(m_work);

        CliResult r = Cli({{definition.string(), target.string()}, {}, {}, unprivileged});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(Listing(m_work), before);
        if (c.status == 3) {
            // The pattern check opens the files on its own: the same refusal, no hang.
            r = Cli({{"--check", definition.string(), target.string()}, {}, {}, unprivileged});
            EXPECT_EQ(r.status, 3);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, c.err);
        }
        if (unprivileged)
            continue; // nobody may not write into the folder

        // Again into an existing output file: replaced on success, else untouched.
        const fs::path output = Put("out.txt", "old contents\n");
        r = Cli({"-o", output.string(), definition.string(), target.string()});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
        // A failed run must not have touched the file, and a successful one must leave exactly the
        // bytes that went to standard output before, with nothing of the old contents.
        EXPECT_EQ(ReadFile(output), c.status == 0 ? c.out : "old contents\n");
        // The only new name allowed is out.txt, which the test itself created; a temporary file
        // left beside it would make the listings differ.
        std::vector<std::string> withOutput = before;
        withOutput.push_back("out.txt");
        std::sort(withOutput.begin(), withOutput.end());
        EXPECT_EQ(Listing(m_work), withOutput);
    }
}

// ---------------------------------------------------------------------------------
// Output files, work files and folders.

class BadOutputTest : public BadInputTest {
protected:
    // The command line's own messages, in English (the runs inherit the environment).
    void SetUp() override {
        if (const char* language = std::getenv("LANGUAGE"))
            m_language = language;
        setenv("LANGUAGE", "en", 1);
        BadInputTest::SetUp();
        m_definition = Put("d.wib", Format("size=(#size:u)")).string();
        m_target = Put("t.bin", TARGET).string();
    }

    // A folder that the unprivileged run cannot write into.
    fs::path ReadOnlyFolder(const std::string& name) {
        const fs::path folder = m_work / name;
        fs::create_directory(folder);
        // Everyone may list and enter the folder but nobody may create or remove names in it. That
        // does not stop root, so the cases built on it run unprivileged. TearDown() gives the
        // owner's rights back so that it can be deleted.
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec |
                                    fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
        return folder;
    }

    void TearDown() override {
        BadInputTest::TearDown();
        if (m_language)
            setenv("LANGUAGE", m_language->c_str(), 1);
        else
            unsetenv("LANGUAGE");
    }

    std::string m_definition, m_target;
    std::optional<std::string> m_language;
};

// Writes to /dev/full always fail with "No space left on device". A program that writes a new file
// and renames it over the output would put a regular file in the device's place, most easily when
// run as root, so the test checks that both devices are still character devices.
TEST_F(BadOutputTest, FullDeviceIsWrittenDirectlyAndKept) {
    CliResult r = Cli({"-o", "/dev/full", m_definition, m_target});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "wib2-cli: cannot write \"/dev/full\": No space left on device\n");
    struct stat info;
    ASSERT_EQ(stat("/dev/full", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode)) << "the device was replaced";

    r = Cli({"-o", "/dev/null", m_definition, m_target});
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}

TEST_F(BadOutputTest, UnwritablePlacesAreRefusedAndLeftAlone) {
    const fs::path readOnly = ReadOnlyFolder("ro");
    WriteFile(readOnly / "out.txt", "old contents\n");
    fs::permissions(readOnly, fs::perms::owner_write, fs::perm_options::add);
    ASSERT_EQ(mkfifo((readOnly / "fifo").c_str(), 0666), 0);
    // root's file that anyone may write, in a folder where only a file's owner replaces it
    const fs::path sticky = m_work / "sticky";
    fs::create_directory(sticky);
    fs::permissions(sticky, fs::perms::all | fs::perms::sticky_bit);
    WriteFile(sticky / "out.txt", "old contents\n");
    fs::permissions(sticky / "out.txt", fs::perms::all);
    ReadOnlyFolder("ro");
    struct Case {
        const char* name;
        fs::path output;
        bool unprivileged;
        std::string err;
    };
    const Case cases[] = {
        {"missing folder", m_work / "missing" / "out.txt", false,
         "cannot create a file in \"" + (m_work / "missing").string() +
             "/\": No such file or directory"},
        {"a folder", readOnly, false, "cannot open \"" + readOnly.string() + "\": Is a directory"},
        {"new file in a read-only folder", readOnly / "new.txt", true,
         "cannot create a file in \"" + readOnly.string() + "/\": Permission denied"},
        {"old file the user may not write", readOnly / "out.txt", true,
         "cannot write \"" + (readOnly / "out.txt").string() + "\": Permission denied"},
        {"a FIFO, which no one reads", readOnly / "fifo", false,
         "\"" + (readOnly / "fifo").string() +
             "\" is a FIFO or a socket, which would wait for a reader: it is not written"},
        {"another user's file in a sticky folder", sticky / "out.txt", true,
         "cannot replace \"" + (sticky / "out.txt").string() +
             "\": it belongs to another user, and its folder lets only a file's owner replace "
             "it"},
    };
    const std::vector<std::string> before = Listing(m_work), inside = Listing(readOnly);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.unprivileged && !m_meetsPermissions)
            continue;
        if (c.output.parent_path() == sticky && !IsRoot())
            continue; // the file must be another user's
        CliResult r =
            Cli({{"-o", c.output.string(), m_definition, m_target}, {}, {}, c.unprivileged});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "wib2-cli: " + c.err + "\n");
        EXPECT_EQ(Listing(m_work), before);
        EXPECT_EQ(Listing(readOnly), inside);
        EXPECT_EQ(ReadFile(readOnly / "out.txt"), "old contents\n");
        EXPECT_EQ(ReadFile(sticky / "out.txt"), "old contents\n");
        EXPECT_EQ(Listing(sticky), std::vector<std::string>{"out.txt"});
    }
}

// -o through a link to nothing makes the file the link names, and the link stays; a
// replaced file keeps its owner and its permission bits.
TEST_F(BadOutputTest, OutputThroughLinksKeepsLinksAndOwners) {
    fs::create_symlink("made.txt", m_work / "dangling");
    CliResult r = Cli({"-o", (m_work / "dangling").string(), m_definition, m_target});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(m_work / "dangling"));
    EXPECT_EQ(ReadFile(m_work / "made.txt"), "size=16\r\n");
    if (!IsRoot())
        return;
    const fs::path theirs = Put("theirs.txt", "old contents\n");
    ASSERT_EQ(chown(theirs.c_str(), NOBODY, NOBODY), 0);
    ASSERT_EQ(chmod(theirs.c_str(), 0640), 0);
    r = Cli({"-o", theirs.string(), m_definition, m_target});
    EXPECT_EQ(r.status, 0) << r.err;
    struct stat info;
    ASSERT_EQ(stat(theirs.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, NOBODY);
    EXPECT_EQ(info.st_gid, NOBODY);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadFile(theirs), "size=16\r\n");
}

TEST_F(BadOutputTest, FullDiskKeepsTheOldOutputFile) {
    // The result text in CP932 fits under the limit, so the work file can be written;
    // converted to UTF-8 it is half as long again and the output file cannot.
    const std::string a = "\x82\xa0"; // あ
    // Eight lines of 500 characters are 8 * (500 * 2 + 2) = 8016 bytes in CP932, below the limit
    // of 10000, and 8 * (500 * 3 + 2) = 12016 bytes in UTF-8, above it. At 1000 bytes a line stays
    // within the 1023 that a definition line may have.
    std::string body;
    for (int line = 0; line < 8; ++line)
        body += Repeat(a, 500) + "\r\n";
    const fs::path definition = Put("jp.wib", "[FORMAT]\r\n" + body);
    const fs::path output = Put("out.txt", "old contents\n");
    const std::vector<std::string> before = Listing(m_work);

    CliResult r = Cli(
        {{"--utf8", "-o", output.string(), definition.string(), m_target}, {}, {}, false, 10000});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "wib2-cli: cannot write \"" + output.string() + "\": File too large\n");
    EXPECT_EQ(ReadFile(output), "old contents\n");
    EXPECT_EQ(Listing(m_work), before) << "a temporary file was left";
}

TEST_F(BadOutputTest, FailedWorkFileWriteRemovesTheWorkFile) {
    const fs::path output = Put("out.txt", "old contents\n");
    // A text longer than the 1 MiB staged in memory goes through the work file.
    const fs::path definition =
        Put("big.wib", "[FORMAT]\r\n" + Repeat(std::string(1000, 'x') + "\r\n", 1100));
    const std::vector<std::string> before = Listing(m_work);
    CliResult r =
        Cli({{"-o", output.string(), definition.string(), m_target}, {}, {}, false, 4096});
    EXPECT_EQ(r.status, 1);
    // The work file is in memory, in no folder.
    EXPECT_EQ(r.err, "wib2-cli: cannot write \"wib.tmp (in memory)\": File too large\n");
    EXPECT_EQ(ReadFile(output), "old contents\n");
    EXPECT_EQ(Listing(m_work), before) << "a work file was left";
    // Cli() has checked that nothing was left in TMPDIR.
}

TEST_F(BadOutputTest, ReadOnlyCurrentFolderIsNoHindrance) {
    if (!m_meetsPermissions)
        GTEST_SKIP() << "the user nobody cannot reach wib2-cli";
    const fs::path readOnly = ReadOnlyFolder("ro");
    // Both inputs are full paths, so they are found from the other folder. The run can create
    // nothing in its current folder, and success shows that it does not need to.
    CliResult r = Cli({{m_definition, m_target}, readOnly, {}, true});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "size=16\r\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Listing(readOnly), std::vector<std::string>());
}

TEST_F(BadOutputTest, RunsAtOnceInOneFolderDoNotMeet) {
    // A target large enough that the runs overlap while they digest it.
    const fs::path target = Put("big.bin", std::string(16 << 20, '\x5A'));
    const fs::path definition =
        Put("md5.wib", Format("(#md5:)(#md5:)(#md5:)(#md5:)\r\n(#size:I64u)"));
    const std::vector<std::string> before = Listing(m_work);
    constexpr int RUNS = 4;
    pid_t pids[RUNS];
    for (int i = 0; i < RUNS; ++i) {
        // Started directly, because Cli() would wait for each run before the next. Each has its
        // own capture files but shares the current folder and TMPDIR, where files of the same name
        // would collide. All are started before the first is waited for.
        CliRun run{{definition.string(), target.string()}, m_work, m_tmp};
        pids[i] =
            StartCli(run, m_io / ("out" + std::to_string(i)), m_io / ("err" + std::to_string(i)));
    }
    std::string first;
    for (int i = 0; i < RUNS; ++i) {
        SCOPED_TRACE(i);
        CliResult r = FinishCli(pids[i], m_io / ("out" + std::to_string(i)),
                                m_io / ("err" + std::to_string(i)));
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        // Four digests of 32 hexadecimal digits, CR LF, the 8 digits of 16777216, CR LF: 140
        // bytes.
        EXPECT_EQ(r.out.size(), 4 * 32 + 2 + 8 + 2);
        EXPECT_TRUE(r.out.ends_with("\r\n16777216\r\n"));
        // The first run's output is the measure for the others: a digest disturbed by a neighbour
        // would keep its length but differ in its digits.
        if (i == 0)
            first = r.out;
        EXPECT_EQ(r.out, first);
    }
    EXPECT_EQ(Listing(m_work), before);
    EXPECT_EQ(Listing(m_tmp), std::vector<std::string>());
}

// ---------------------------------------------------------------------------------
// The engine itself: what the command line cannot reach, and its own work file.

class BadEngineInputTest : public BadInputTest {
protected:
    void SetUp() override {
        BadInputTest::SetUp();
        m_targetPath = Put("t.bin", TARGET);
    }

    // Runs entry V (and A, whose value is 1) with the template "(V:I64u)".
    int RunEngine(const std::string& type, const std::string& value, std::string& text,
                  const std::string& workFile = {}) {
        CValueEntry entries[2];
        entries[0].SetProperty(EntryProperty::NAME, "V");
        entries[0].SetProperty(EntryProperty::TYPE, type);
        entries[0].SetProperty(EntryProperty::VALUE, value);
        // With a length of 8, a read from the 16-byte target fits only at offsets 0 to 8.
        if (type == "REFERENCE")
            entries[0].SetProperty(EntryProperty::LENGTH, "8");
        entries[1].SetProperty(EntryProperty::NAME, "A");
        entries[1].SetProperty(EntryProperty::TYPE, "VALUE");
        entries[1].SetProperty(EntryProperty::VALUE, "1");
        CSearchEngine engine;
        engine.SetFormat("(V:I64u)");
        // By default the work file lies in the tmp folder, so an empty listing of that folder
        // after the call shows that the engine removed it.
        engine.SetWorkFilePath(workFile.empty() ? (m_tmp / "wib.tmp").string() : workFile);
        CFile target;
        EXPECT_TRUE(target.Open(m_targetPath.string(), CFile::modeRead | CFile::shareDenyNone));
        const CSearchEngine::CRunResult run = engine.Run(entries, target);
        text = run ? run->resultText : run.Error().Text(Language::Japanese);
        // Gives 1 when the run succeeded and 0 when it did not, with the result or the Japanese
        // message in text. A platform failure thrown as an exception goes through to the caller.
        return static_cast<bool>(run);
    }

    fs::path m_targetPath;
};

// The message of the code with the detail straight after it: the entry's name for a value that
// failed, nothing for a work file.
std::string Failure(SearchError code, const std::string& detail) {
    return std::string(SearchErrorMessage(code, Language::Japanese)) + detail;
}

TEST_F(BadEngineInputTest, ExpressionsBeyondTheLimitsFailCleanly) {
    const std::string notComputable = Failure(SearchError::ValueNotComputable, "V");
    struct Case {
        const char* name;
        std::string type;
        std::string value;
        int ran;
        std::string text;
    };
    // Called directly, the engine has no limit on line length, so these reach its own limit of
    // 1023 tokens. Ones(512) is 512 + 511 = 1023; "~1" and 511 times "+1" is 2 + 1022 = 1024. 511
    // parentheses on each side of a "1" make 1023 as well, and 512 make 1025. A is 1, so A-1 is a
    // divisor of zero that appears only on evaluation. The bytes "89ABCDEF" at offset 8, read
    // lowest first, are 0x4645444342413938, or 5063528411713059128.
    const Case cases[] = {
        {"1023 tokens", "VALUE", Ones(512), 1, "512"},
        {"1024 tokens", "VALUE", "~1" + Repeat("+1", 511), 0, notComputable},
        {"1023 tokens of names", "VALUE", "A" + Repeat("+A", 511), 1, "512"},
        {"1025 tokens of names", "VALUE", "A" + Repeat("+A", 512), 0, notComputable},
        {"511 parentheses deep", "VALUE", std::string(511, '(') + "1" + std::string(511, ')'), 1,
         "1"},
        {"512 parentheses deep", "VALUE", std::string(512, '(') + "1" + std::string(512, ')'), 0,
         notComputable},
        {"a million parentheses", "VALUE", std::string(1000000, '('), 0, notComputable},
        {"a megabyte of tokens", "VALUE", Ones(500000), 0, notComputable},
        {"a megabyte name", "VALUE", std::string(1 << 20, 'n'), 0, notComputable},
        {"number of 21 digits", "VALUE", std::string(21, '9'), 0, notComputable},
        {"hexadecimal of 17 digits", "VALUE", "0x" + std::string(17, 'F'), 0, notComputable},
        {"division by zero", "VALUE", "1/(A-1)", 0, notComputable},
        {"remainder by zero", "VALUE", "1%(A-1)", 0, notComputable},
        {"offset below zero", "OFFSET", "0-1", 0, Failure(SearchError::OutOfFile, "V")},
        {"last byte read as 8 bytes", "REFERENCE", "15", 0, Failure(SearchError::OutOfFile, "V")},
        {"last 8 bytes", "REFERENCE", "8", 1, "5063528411713059128"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        EXPECT_EQ(RunEngine(c.type, c.value, text), c.ran);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(Listing(m_tmp), std::vector<std::string>());
    }
}

TEST_F(BadEngineInputTest, WorkFileThatCannotBeHadIsReportedAndLeftAlone) {
    const std::string workFileNotCreated = Failure(SearchError::WorkFileNotCreated, "");
    std::string text;

    // A folder where the work file should be.
    const fs::path folder = m_tmp / "wib.tmp";
    fs::create_directory(folder);
    EXPECT_EQ(RunEngine("VALUE", "1", text, folder.string()), 0);
    EXPECT_EQ(text, workFileNotCreated);
    EXPECT_TRUE(fs::is_directory(folder));
    fs::remove(folder);

    // Another run holds the work file: it is neither emptied nor removed.
    const std::string held = (m_tmp / "held.tmp").string();
    CFile holder;
    ASSERT_TRUE(holder.Open(held, CFile::modeCreate | CFile::modeReadWrite));
    // The contents make emptying visible: had the file been empty, a run that truncated it would
    // go unnoticed.
    holder.Write("in use", 6);
    EXPECT_EQ(RunEngine("VALUE", "1", text, held), 0);
    EXPECT_EQ(text, workFileNotCreated);
    EXPECT_EQ(ReadFile(held), "in use");
    holder.Close();
    // The refused run has to leave the file, so the test removes it. The next run creates the same
    // path anew, which shows that the refusal came from the holder and not from the path.
    fs::remove(held);

    // Released, it serves the next run and is gone afterwards.
    EXPECT_EQ(RunEngine("VALUE", "1", text, held), 1);
    EXPECT_EQ(text, "1");
    EXPECT_FALSE(fs::exists(held));

    // A link or a FIFO planted at the work file's name is refused, never written through.
    const fs::path victim = m_tmp / "victim.txt";
    const fs::path link = m_tmp / "link.tmp";
    { std::ofstream(victim) << "keep me"; }
    fs::create_symlink(victim, link);
    // Opening the path in the ordinary way would follow the link and overwrite the victim, whose
    // contents are checked afterwards.
    EXPECT_EQ(RunEngine("VALUE", "1", text, link.string()), 0);
    EXPECT_EQ(text, workFileNotCreated);
    EXPECT_EQ(ReadFile(victim.string()), "keep me");
    fs::remove(link);
    fs::remove(victim);
    const fs::path fifo = m_tmp / "fifo.tmp";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // This call runs inside the test process, with no timeout around it: an open that waited for
    // the FIFO's other end would hang the test.
    EXPECT_EQ(RunEngine("VALUE", "1", text, fifo.string()), 0);
    EXPECT_EQ(text, workFileNotCreated);
    fs::remove(fifo);
}

// The core reports through values only: whatever a search meets, standard error stays
// the front end's.
TEST_F(BadEngineInputTest, CoreWritesNothingToStandardError) {
    const std::string definitions[] = {
        "[A]\r\nTYPE=bad\r\n",                                           // a bad line
        "[A]\r\nTYPE=VALUE\r\nVALUE=1/0\r\n",                            // a failed run
        "[A]\r\nTYPE=PATTERN\r\nVALUE=41\r\n" + Format("(A:d) (#md5:)"), // a good one
    };
    for (const std::string& text : definitions) {
        SearchRequest request;
        request.definitionPath = Put("d.wib", text).string();
        request.targetPath = m_targetPath.string();
        request.workFilePath = (m_tmp / "wib.tmp").string();
        testing::internal::CaptureStderr();
        const SearchOutcome outcome = RunFileSearch(request);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << text;
        EXPECT_EQ(OutcomeMessage(outcome, Language::Japanese).empty(),
                  StatusOf(outcome) == SearchStatus::Ok)
            << text;
    }
}

// Searches that share one work path: each either has the work file to itself or is
// told it could not be created; none meets a file that another search removed.
TEST_F(BadEngineInputTest, SearchesSharingAWorkPathNeverTripOverEachOther) {
    const std::string shared = (m_tmp / "wib.tmp").string();
    constexpr int PROCESSES = 4, RUNS = 300;
    std::vector<pid_t> children;
    for (int p = 0; p < PROCESSES; ++p) {
        // Separate processes stand for separate runs of the program, each trying for the same path
        // 300 times in turn. An expectation that fails inside a child is not counted by the
        // parent, so the exit code carries the verdict.
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int code = 0;
            for (int run = 0; run < RUNS && code == 0; ++run) {
                try {
                    std::string text;
                    const bool ran = RunEngine("VALUE", "1", text, shared);
                    // Two outcomes are right: the run had the file to itself and gave "1", or it
                    // was told that the file could not be created. Any other text means that it
                    // met another search's file halfway.
                    if (ran ? text != "1" : text != Failure(SearchError::WorkFileNotCreated, ""))
                        code = 1;
                } catch (const CFileException&) {
                    code = 2;
                }
            }
            // Leaves without returning to the test framework, which in the child would go on to
            // TearDown() and delete the folder the other processes are still using.
            _exit(code);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: wrong text, 2: a platform failure";
    }
    // Whichever search had the file last must have removed it.
    EXPECT_FALSE(fs::exists(shared));
}

TEST_F(BadEngineInputTest, TargetThatShrinksIsReadAsItIsNow) {
    const fs::path definition =
        Put("d.wib", "[Last]\r\nTYPE=REFERENCE\r\nVALUE=9\r\n" + Format("(#size:u) (Last:02X)"));
    const fs::path target = Put("big.bin", std::string(1 << 16, 'A') + "Z");
    SearchRequest request;
    request.definitionPath = definition.string();
    request.targetPath = target.string();
    request.workFilePath = (m_tmp / "wib.tmp").string();
    // Cut once both files are open, before anything of them is read.
    request.onFilesOpened = [&] { fs::resize_file(target, 10); };
    const SearchOutcome shrunk = RunFileSearch(request);
    EXPECT_EQ(StatusOf(shrunk), SearchStatus::Ok);
    EXPECT_EQ(ResultTextOf(shrunk), "10 41\r\n");

    // While another thread keeps cutting and restoring it, every run either sees a
    // consistent image or fails saying the file changed size; none reads past what it
    // loaded, and none leaves its work file.
    const fs::path sized = Put("sized.wib", Format("(#size:u)"));
    request.definitionPath = sized.string();
    request.onFilesOpened = nullptr;
    std::jthread cutter([&](std::stop_token stop) {
        for (size_t i = 0; !stop.stop_requested(); ++i) {
            std::error_code ignored;
            fs::resize_file(target, i % 2 ? 0 : (1 << 20) + i % 7, ignored);
        }
    });
    for (int i = 0; i < 200 && !HasFailure(); ++i) {
        try {
            const SearchOutcome outcome = RunFileSearch(request);
            EXPECT_EQ(StatusOf(outcome), SearchStatus::Ok)
                << OutcomeMessage(outcome, Language::Japanese);
            EXPECT_LE(std::stoul("0" + ResultTextOf(outcome)), (1u << 20) + 6);
        } catch (const CFileException& e) {
            EXPECT_TRUE(e.ChangedSizeWhileRead()) << e.what();
        }
        EXPECT_EQ(Listing(m_tmp), std::vector<std::string>());
    }
    cutter.request_stop();
    EXPECT_EQ(Listing(m_tmp), std::vector<std::string>());
}

} // namespace
