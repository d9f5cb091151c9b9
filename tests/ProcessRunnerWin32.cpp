/*
 * Starts a program with its standard streams on three pipes and gathers its output, errors and
 * exit code. The arguments are converted to UTF-16 and quoted into a single command line. After
 * the start, one thread drains the errors while the caller's thread sends the input and reads the
 * output; the exit code is fetched once both streams have ended.
 */
#include "ProcessRunner.h"

#include <string>
#include <thread>
#include <windows.h>

namespace {

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty())
        return std::wstring();
    const int size = static_cast<int>(utf8.size());
    std::wstring wide(
        static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0)), L'\0');
    // The explicit size means no terminating zero is converted or counted.
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), static_cast<int>(wide.size()));
    return wide;
}

// One argument quoted so that CommandLineToArgvW gives it back as it was.
std::wstring Quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special only before a quote: there they are doubled and one more escapes
        // the quote, so \" becomes \\\" (1 * 2 + 1 = 3). Before other characters they stay as they
        // are.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    // The closing quote comes next, so trailing backslashes are doubled to keep them from escaping
    // it.
    out.append(backslashes * 2, L'\\');
    out.push_back(L'"');
    return out;
}

void ReadAll(HANDLE pipe, std::string& out) {
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0)
        out.append(buffer, got);
}

} // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& workDir,
                         const std::string& input,
                         const std::vector<std::string>& /*environment*/) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE outRead, outWrite, errRead, errWrite, inRead, inWrite;
    if (!CreatePipe(&outRead, &outWrite, &inherit, 0) ||
        !CreatePipe(&errRead, &errWrite, &inherit, 0) ||
        !CreatePipe(&inRead, &inWrite, &inherit, 0))
        return {};
    // If the child inherited inWrite, its input would never end, even after this process closes
    // its own handle.
    for (HANDLE own : {outRead, errRead, inWrite})
        SetHandleInformation(own, HANDLE_FLAG_INHERIT, 0);

    std::wstring commandLine;
    for (const std::string& argument : argv)
        commandLine += (commandLine.empty() ? L"" : L" ") + Quoted(Wide(argument));
    const std::wstring folder = Wide(workDir);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inRead;
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    PROCESS_INFORMATION process = {};
    // No console of its own: nothing may wait for a window, and messages come in UTF-8.
    // Under wine on a busy machine a start now and then fails for want of resources; a
    // start that fails for good fails every time.
    bool started = false;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        if (attempt > 0)
            Sleep(200);
        started =
            CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS,
                           nullptr, folder.empty() ? nullptr : folder.c_str(), &startup, &process);
    }
    // ReadAll ends when no write handle is left, so this process has to give up its copies.
    for (HANDLE theirs : {outWrite, errWrite, inRead})
        CloseHandle(theirs);

    ProcessResult result;
    if (started) {
        // Reading the streams one after the other could hang: a child blocked on a full error pipe
        // would never finish its output.
        std::thread errors([&] { ReadAll(errRead, result.err); });
        DWORD written = 0;
        if (!input.empty())
            WriteFile(inWrite, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
        CloseHandle(inWrite);
        ReadAll(outRead, result.out);
        errors.join();
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        if (GetExitCodeProcess(process.hProcess, &code))
            result.status = static_cast<int>(code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    } else {
        CloseHandle(inWrite);
    }
    CloseHandle(outRead);
    CloseHandle(errRead);
    return result;
}
