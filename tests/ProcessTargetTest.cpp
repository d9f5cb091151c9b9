// A running process as the target (--pid, --module, modules, dump): a fixture program
// that the test starts and that loads a library of its own, read by wib2-cli while it
// runs. The values equal those of the same module's file read as a memory dump at the
// load address; a dump of the module gives them again; each refusal names its cause.
#include "ProcessRunner.h"
#include "tests/support/UniqueFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// The fixture program, running until it is destroyed: started with a pipe on its
// standard input, whose closing ends it.
class CRunningFixture {
public:
    CRunningFixture() {
#ifdef _WIN32
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE inRead, outRead, outWrite;
        if (!CreatePipe(&inRead, &m_input, &inherit, 0) ||
            !CreatePipe(&outRead, &outWrite, &inherit, 0))
            return;
        SetHandleInformation(m_input, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = inRead;
        startup.hStdOutput = outWrite;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        std::wstring command = fs::path(WIB2_PROCESS_FIXTURE).wstring();
        command = L"\"" + command + L"\"";
        PROCESS_INFORMATION info{};
        if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                           &startup, &info)) {
            m_process = info.hProcess;
            CloseHandle(info.hThread);
        }
        CloseHandle(inRead);
        CloseHandle(outWrite);
        char c;
        DWORD read = 0;
        while (ReadFile(outRead, &c, 1, &read, nullptr) && read == 1 && c != '\n')
            m_line.push_back(c);
        CloseHandle(outRead);
#else
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            for (int fd : {in[0], in[1], out[0], out[1]})
                close(fd);
            execl(WIB2_PROCESS_FIXTURE, WIB2_PROCESS_FIXTURE, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        m_input = in[1];
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n')
            m_line.push_back(c);
        close(out[0]);
#endif
    }
    ~CRunningFixture() {
#ifdef _WIN32
        if (m_input)
            CloseHandle(m_input);
        if (m_process) {
            WaitForSingleObject(m_process, 10000);
            CloseHandle(m_process);
        }
#else
        if (m_input >= 0)
            close(m_input);
        if (m_pid > 0)
            waitpid(m_pid, nullptr, 0);
#endif
    }
    CRunningFixture(const CRunningFixture&) = delete;
    CRunningFixture& operator=(const CRunningFixture&) = delete;

    // "ready PID ..." once it runs; the process id as the system knows it.
    bool Ready() const {
        return m_line.rfind("ready ", 0) == 0;
    }
    std::string Pid() const {
        std::istringstream words(m_line.substr(6));
        std::string pid;
        words >> pid;
        return pid;
    }

private:
    std::string m_line;
#ifdef _WIN32
    HANDLE m_input = nullptr;
    HANDLE m_process = nullptr;
#else
    int m_input = -1;
    pid_t m_pid = -1;
#endif
};

std::string Hex(std::string_view text) {
    std::string hex;
    char byte[4];
    for (unsigned char c : text) {
        std::snprintf(byte, sizeof byte, "%02X ", c);
        hex += byte;
    }
    hex.pop_back();
    return hex;
}

// Finds a module's marker, reads words next to it and in the headers.
std::string DefinitionFor(std::string_view marker) {
    return "[Marker]\r\nTYPE=PATTERN\r\nVALUE=" + Hex(marker) +
           "\r\n"
           "[MarkerWord]\r\nTYPE=REFERENCE\r\nVALUE=Marker+8\r\nLENGTH=8\r\n"
           "[Magic]\r\nTYPE=REFERENCE\r\nVALUE=0\r\nLENGTH=4\r\n"
           "[AfterMarker]\r\nTYPE=OFFSET\r\nVALUE=Marker+16\r\n"
           "[FORMAT]\r\nmarker=(Marker:X) word=(MarkerWord:X)\r\n.\r\n";
}

// The entries of a JSON report: names, values and, for patterns, section, RVA and VA.
std::string EntriesOf(const std::string& json) {
    const size_t from = json.find("\"entries\":[");
    const size_t to = json.find(']', from);
    return from == std::string::npos || to == std::string::npos ? "none: " + json
                                                                : json.substr(from, to - from);
}

// The same without the section, RVA and VA of each pattern.
std::string ValuesOf(const std::string& json) {
    std::string entries = EntriesOf(json);
    for (size_t at; (at = entries.find(",\"section\":")) != std::string::npos;)
        entries.erase(at, entries.find('}', at) - at);
    return entries;
}

class ProcessTargetTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = CreateUniqueFolder("wib2-process-test-");
        ASSERT_FALSE(m_dir.empty());
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = (m_dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    ProcessResult Cli(std::vector<std::string> args) {
        args.insert(args.begin(), WIB2_CLI_PATH);
        return RunProcess(args, m_dir.string(), "", {"LANGUAGE=C", "LC_ALL=C"});
    }
    // The load address of the module whose path ends in name, from wib2-cli modules.
    std::string BaseOf(const std::string& modules, const std::string& name) {
        std::istringstream lines(modules);
        std::string line;
        while (std::getline(lines, line)) {
            const std::string path = line.substr(line.find(' ', line.find(' ') + 1) + 1);
            if (fs::path(path).filename().string() == name)
                return line.substr(0, line.find(' '));
        }
        return "";
    }

    fs::path m_dir;
};

TEST_F(ProcessTargetTest, ModulesReadInMemoryGiveTheValuesOfTheirFilesAtTheLoadAddress) {
    CRunningFixture fixture;
    ASSERT_TRUE(fixture.Ready());
    const std::string pid = fixture.Pid();
    auto modules = Cli({"modules", "--pid", pid});
    ASSERT_EQ(modules.status, 0) << modules.err;
    // The program itself comes first.
    EXPECT_NE(modules.out.substr(0, modules.out.find('\n'))
                  .find(fs::path(WIB2_PROCESS_FIXTURE).filename().string()),
              std::string::npos)
        << modules.out;

    struct Module {
        const char* label;
        std::string file;
        std::string marker;
        std::vector<std::string> select; // the options that pick it
    } cases[] = {
        {"the program", WIB2_PROCESS_FIXTURE, "wib2 process fixture: program marker", {}},
        {"its library",
         WIB2_PROCESS_FIXTURE_LIBRARY,
         "wib2 process fixture: library marker",
         {"--module", fs::path(WIB2_PROCESS_FIXTURE_LIBRARY).filename().string()}},
    };
    for (const Module& module : cases) {
        SCOPED_TRACE(module.label);
        const std::string definition = Write("fixture.wib", DefinitionFor(module.marker));
        const std::string base = BaseOf(modules.out, fs::path(module.file).filename().string());
        ASSERT_FALSE(base.empty()) << modules.out;

        std::vector<std::string> live = {"--json", definition, "--pid", pid};
        live.insert(live.end(), module.select.begin(), module.select.end());
        auto fromProcess = Cli(live);
        ASSERT_EQ(fromProcess.status, 0) << fromProcess.err << fromProcess.out;
        EXPECT_NE(fromProcess.out.find("\"pid\":" + pid), std::string::npos);
        EXPECT_NE(fromProcess.out.find("\"unreadable\":"), std::string::npos);
        auto fromFile = Cli({"--json", "--mapped", "--base", base, definition, module.file});
        ASSERT_EQ(fromFile.status, 0) << fromFile.err;
#ifdef _WIN32
        // The linker leaves .bss no room in the file, so the sections after it (the
        // base relocations among them) lie elsewhere than in memory and the file's
        // addresses cannot be read as a dump's: its values are compared.
        EXPECT_EQ(ValuesOf(fromProcess.out), ValuesOf(fromFile.out));
#else
        EXPECT_EQ(EntriesOf(fromProcess.out), EntriesOf(fromFile.out));
#endif

        // A dump of it gives the same again, its headers naming the load address.
        std::vector<std::string> dump = {"dump", "--pid", pid, "-o", "module.dump"};
        dump.insert(dump.end(), module.select.begin(), module.select.end());
        auto dumped = Cli(dump);
        ASSERT_EQ(dumped.status, 0) << dumped.err;
        auto fromDump = Cli({"--json", "--mapped", definition, (m_dir / "module.dump").string()});
        ASSERT_EQ(fromDump.status, 0) << fromDump.err;
        EXPECT_EQ(EntriesOf(fromProcess.out), EntriesOf(fromDump.out));

        // The search, --check and --emit read it too.
        std::vector<std::string> plain = {definition, "--pid", pid};
        plain.insert(plain.end(), module.select.begin(), module.select.end());
        auto searched = Cli(plain);
        EXPECT_EQ(searched.status, 0) << searched.err;
        EXPECT_EQ(searched.out.rfind("marker=", 0), 0u) << searched.out;
        plain.insert(plain.begin(), "--check");
        // Memory holds the marker twice: the page of the file that the writable segment
        // starts in repeats it, so --check finds it ambiguous.
        auto checked = Cli(plain);
        EXPECT_NE(checked.out.find("Marker\t"), std::string::npos) << checked.err << checked.out;
        EXPECT_NE(checked.out.find("bytes of the module could not be read."), std::string::npos)
            << checked.out;
        plain.front() = "--emit";
        plain.insert(plain.begin() + 1, "json");
        auto emitted = Cli(plain);
        EXPECT_EQ(emitted.status, 0) << emitted.err;
        EXPECT_NE(emitted.out.find("\"Marker\": "), std::string::npos) << emitted.out;
    }
}

// make takes a running process as its target and repair as its new build.
TEST_F(ProcessTargetTest, MakeAndRepairTakeAProcess) {
    CRunningFixture fixture;
    ASSERT_TRUE(fixture.Ready());
    const std::string pid = fixture.Pid();
    const std::string definition =
        Write("fixture.wib", DefinitionFor("wib2 process fixture: program marker"));
    // The program's entry point, in its code.
#ifdef _WIN32
    const std::string entry = "[Pe]\r\nTYPE=REFERENCE\r\nVALUE=0x3C\r\nLENGTH=4\r\n"
                              "[Entry]\r\nTYPE=REFERENCE\r\nVALUE=Pe+0x28\r\nLENGTH=4\r\n";
#else
    const std::string entry = "[Entry]\r\nTYPE=REFERENCE\r\nVALUE=0x18\r\nLENGTH=8\r\n";
#endif
    auto found = Cli({"--json", Write("entry.wib", entry), "--pid", pid});
    ASSERT_EQ(found.status, 0) << found.err;
    const size_t at = found.out.find("\"name\":\"Entry\",\"type\":\"REFERENCE\",\"value\":");
    ASSERT_NE(at, std::string::npos) << found.out;
    const size_t from = found.out.find("\"value\":", at) + 8;
    const std::string place = found.out.substr(from, found.out.find(',', from) - from);

    // The pattern that make gives for that place finds it there again.
    char address[32];
    std::snprintf(address, sizeof address, "0x%llx", std::stoull(place));
    auto made = Cli({"make", "--pid", pid, "--name", "Again", address});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string again = Write("again.wib", made.out);
    auto searched = Cli({"--json", again, "--pid", pid});
    ASSERT_EQ(searched.status, 0) << searched.err << made.out;
    EXPECT_NE(searched.out.find("\"name\":\"Again\",\"type\":\"PATTERN\",\"value\":" + place),
              std::string::npos)
        << searched.out;

    // The program's file as the old build, the running program as the new one: the
    // entry point's code lies where it lay.
    auto repaired = Cli({"repair", "--json", again, WIB2_PROCESS_FIXTURE, "--pid", pid});
    EXPECT_EQ(repaired.status, 0) << repaired.err << repaired.out;
    EXPECT_NE(repaired.out.find("\"name\":\"Again\",\"type\":\"PATTERN\",\"status\":\"kept\""),
              std::string::npos)
        << repaired.out;
}

TEST_F(ProcessTargetTest, RefusalsNameTheirCause) {
    CRunningFixture fixture;
    ASSERT_TRUE(fixture.Ready());
    const std::string definition =
        Write("fixture.wib", DefinitionFor("wib2 process fixture: program marker"));
    // No process has an id past the system's largest.
    auto none = Cli({definition, "--pid", "4194305"});
    EXPECT_EQ(none.status, 3);
    EXPECT_NE(none.err.find("No process has the id 4194305."), std::string::npos) << none.err;
    auto noModule = Cli({definition, "--pid", fixture.Pid(), "--module", "no-such-module.so"});
    EXPECT_EQ(noModule.status, 3);
    EXPECT_NE(noModule.err.find("has no module named no-such-module.so."), std::string::npos)
        << noModule.err;
    for (const char* command : {"modules", "dump"}) {
        auto r = Cli({command, "--pid", "4194305", "-o", "x.dump"});
        if (std::string(command) == "modules")
            r = Cli({command, "--pid", "4194305"});
        EXPECT_EQ(r.status, 3) << command;
        EXPECT_NE(r.err.find("No process has the id 4194305."), std::string::npos) << r.err;
    }
    struct Usage {
        std::vector<std::string> args;
        const char* message;
    } usages[] = {
        {{definition, "--pid", "12x"}, "--pid takes a process id"},
        {{definition, "--pid", "0"}, "--pid takes a process id"},
        {{definition, "target.bin", "--pid", "1"}, "with --pid give the definition alone"},
        {{definition, "target.bin", "--module", "a.so"}, "--module needs --pid"},
        {{"dump", "--pid", "1"}, "dump needs -o"},
        {{"modules"}, "modules needs --pid"},
        {{"make", "--pid", "1", "target.bin", "0x10"}, "with --pid give the definition alone"},
        {{"repair", definition, "old.bin", "new.bin", "--pid", "1"},
         "with --pid give the definition alone"},
    };
    for (const Usage& usage : usages) {
        auto r = Cli(usage.args);
        EXPECT_EQ(r.status, 64) << usage.message;
        EXPECT_NE(r.err.find(usage.message), std::string::npos) << r.err;
    }
}

#ifndef _WIN32
// A process that has ended but is not yet reaped keeps its id and no memory.
TEST_F(ProcessTargetTest, AProcessThatEndedIsSaidToHaveEnded) {
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    std::string state;
    for (int wait = 0; wait < 500 && state != "Z"; ++wait) {
        std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
        std::string line;
        std::getline(stat, line);
        const size_t paren = line.rfind(')');
        state = paren == std::string::npos ? "" : line.substr(paren + 2, 1);
        usleep(10000);
    }
    const std::string definition =
        Write("fixture.wib", DefinitionFor("wib2 process fixture: program marker"));
    auto r = Cli({definition, "--pid", std::to_string(child)});
    waitpid(child, nullptr, 0);
    ASSERT_EQ(state, "Z");
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("ended while it was being read."), std::string::npos) << r.err;
}

// Another user's process: as root, wib2-cli run as nobody reads the fixture run as root;
// else it reads the first process, which is root's.
TEST_F(ProcessTargetTest, AnotherUsersProcessIsRefusedSayingSo) {
    CRunningFixture fixture;
    ASSERT_TRUE(fixture.Ready());
    const std::string definition =
        Write("fixture.wib", DefinitionFor("wib2 process fixture: program marker"));
    fs::permissions(m_dir, fs::perms::all, fs::perm_options::add);
    fs::permissions(definition, fs::perms::all, fs::perm_options::add);
    const bool root = geteuid() == 0;
    const std::string pid = root ? fixture.Pid() : "1";
    struct stat owner;
    if (!root && (stat("/proc/1", &owner) != 0 || owner.st_uid == geteuid()))
        GTEST_SKIP() << "no process of another user to read here";
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], 2);
        close(out[0]);
        close(out[1]);
        if (root && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(126);
        setenv("LANGUAGE", "C", 1);
        execl(WIB2_CLI_PATH, WIB2_CLI_PATH, definition.c_str(), "--pid", pid.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string err;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        err.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && (WEXITSTATUS(status) == 126 || WEXITSTATUS(status) == 127))
        GTEST_SKIP() << "the user nobody cannot start wib2-cli here";
    EXPECT_EQ(WEXITSTATUS(status), 3) << err;
    EXPECT_NE(err.find("may not be read: it belongs to another user."), std::string::npos) << err;
}

// Yama's scope: a process of the same user that is no descendant and asked for no reader.
TEST_F(ProcessTargetTest, YamasPtraceScopeIsNamedWhenItRefuses) {
    std::ifstream scopeFile("/proc/sys/kernel/yama/ptrace_scope");
    std::string scope;
    if (!(scopeFile >> scope) || scope == "0" || geteuid() == 0)
        GTEST_SKIP() << "kernel.yama.ptrace_scope refuses nothing to this user here";
    const pid_t sibling = fork();
    if (sibling == 0) {
        pause();
        _exit(0);
    }
    const std::string definition =
        Write("fixture.wib", DefinitionFor("wib2 process fixture: program marker"));
    auto r = Cli({definition, "--pid", std::to_string(sibling)});
    kill(sibling, SIGKILL);
    waitpid(sibling, nullptr, 0);
    // wib2-cli is the sibling's sibling, not its ancestor.
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("kernel.yama.ptrace_scope is " + scope), std::string::npos) << r.err;
}
#endif

} // namespace
