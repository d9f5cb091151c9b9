#include "platform/ProcessMemory.h"

#include "platform/win32/SystemError.h"
#include "platform/win32/Unicode.h"

#include <windows.h>

#include <tlhelp32.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr uint64_t PAGE = 4096;
// Bytes asked for in one read of the other process's memory.
constexpr uint64_t READ_CHUNK = 1u << 20;
// A module snapshot taken while the process loads a module fails with a partial copy;
// taken again it succeeds.
constexpr int SNAPSHOT_TRIES = 5;

// Reading and asking whether it still runs: no more.
constexpr DWORD READ_RIGHTS = PROCESS_VM_READ | PROCESS_QUERY_LIMITED_INFORMATION;

class CHandle {
public:
    explicit CHandle(HANDLE handle) : m_handle(handle) {}
    CHandle(const CHandle&) = delete;
    CHandle& operator=(const CHandle&) = delete;
    ~CHandle() {
        if (IsOpen())
            CloseHandle(m_handle);
    }
    bool IsOpen() const { return m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_handle; }

private:
    HANDLE m_handle;
};

CProcessFailure FailureFor(DWORD error) {
    switch (error) {
    case ERROR_INVALID_PARAMETER:
        return {ProcessError::NoSuchProcess, {}};
    case ERROR_ACCESS_DENIED:
        return {ProcessError::NotAllowed, DescribeSystemError(error)};
    default:
        return {ProcessError::ReadFailed, DescribeSystemError(error)};
    }
}

bool StillRunning(HANDLE process) {
    DWORD code = 0;
    return GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
}

CResult<std::vector<CProcessModule>, CProcessFailure> Modules(uint32_t pid) {
    for (int attempt = 0;; ++attempt) {
        CHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, pid));
        if (!snapshot.IsOpen()) {
            const DWORD error = GetLastError();
            if (error == ERROR_PARTIAL_COPY && attempt + 1 < SNAPSHOT_TRIES)
                continue;
            return Failure(FailureFor(error));
        }
        std::vector<CProcessModule> modules;
        MODULEENTRY32W entry;
        entry.dwSize = sizeof entry;
        for (BOOL more = Module32FirstW(snapshot.Get(), &entry); more;
             more = Module32NextW(snapshot.Get(), &entry)) {
            CProcessModule module;
            module.name = Utf8FromWide(entry.szModule);
            module.path = Utf8FromWide(entry.szExePath);
            module.base = reinterpret_cast<uintptr_t>(entry.modBaseAddr);
            module.size = entry.modBaseSize;
            modules.push_back(std::move(module));
        }
        return modules;
    }
}

// A module's file name as Windows compares it: without regard to case.
bool SameName(const std::string& a, const std::string& b) {
    const std::wstring wa = WideFromUtf8(a), wb = WideFromUtf8(b);
    return CompareStringOrdinal(wa.c_str(), static_cast<int>(wa.size()), wb.c_str(),
                                static_cast<int>(wb.size()), TRUE) == CSTR_EQUAL;
}

bool ReadRemote(HANDLE process, uint64_t address, unsigned char* buffer, uint64_t count) {
    SIZE_T read = 0;
    return ReadProcessMemory(process, reinterpret_cast<LPCVOID>(static_cast<uintptr_t>(address)),
                             buffer, static_cast<SIZE_T>(count), &read) &&
           read == count;
}

void AddUnreadable(std::vector<CByteRange>& ranges, uint64_t offset, uint64_t size) {
    if (!ranges.empty() && ranges.back().offset + ranges.back().size == offset) {
        ranges.back().size += size;
        return;
    }
    ranges.push_back({offset, size});
}

} // namespace

CResult<std::vector<CProcessModule>, CProcessFailure> ListProcessModules(uint32_t pid) {
    CHandle process(OpenProcess(READ_RIGHTS, FALSE, pid));
    if (!process.IsOpen())
        return Failure(FailureFor(GetLastError()));
    return Modules(pid);
}

CResult<CModuleImage, CProcessFailure> ReadProcessModule(uint32_t pid,
                                                         const std::string& moduleName) {
    CHandle process(OpenProcess(READ_RIGHTS, FALSE, pid));
    if (!process.IsOpen())
        return Failure(FailureFor(GetLastError()));
    CResult<std::vector<CProcessModule>, CProcessFailure> modules = Modules(pid);
    if (!modules)
        return Failure(StillRunning(process.Get()) ? modules.Error()
                                                   : CProcessFailure{ProcessError::Ended, {}});
    // The program itself is the snapshot's first module.
    const auto found =
        moduleName.empty()
            ? modules->begin()
            : std::find_if(modules->begin(), modules->end(), [&](const CProcessModule& m) {
                  return SameName(m.name, moduleName) || SameName(m.path, moduleName);
              });
    if (found == modules->end())
        return Failure(CProcessFailure{ProcessError::NoSuchModule, moduleName});

    CModuleImage image;
    image.module = *found;
    image.bytes.assign(static_cast<size_t>(found->size), 0);
    for (uint64_t at = 0; at < found->size;) {
        const uint64_t count = std::min(READ_CHUNK, found->size - at);
        if (!ReadRemote(process.Get(), found->base + at, image.bytes.data() + at, count)) {
            if (!StillRunning(process.Get()))
                return Failure(CProcessFailure{ProcessError::Ended, {}});
            // Page by page, the pages that cannot be read left as zeros.
            for (uint64_t page = at; page < at + count; page += PAGE) {
                const uint64_t size = std::min(PAGE, at + count - page);
                unsigned char* into = image.bytes.data() + page;
                if (!ReadRemote(process.Get(), found->base + page, into, size)) {
                    std::memset(into, 0, static_cast<size_t>(size));
                    AddUnreadable(image.unreadable, page, size);
                }
            }
        }
        at += count;
    }
    if (!StillRunning(process.Get()))
        return Failure(CProcessFailure{ProcessError::Ended, {}});
    return image;
}
