/*
 * Lists the ELF files mapped into another process and copies the memory of one of them, using the
 * /proc text files and process_vm_readv. Both public functions parse the maps file, group its
 * lines into modules and find the program itself through the exe link. The other process is not
 * stopped, so the mappings are a snapshot that can go stale before the memory is read. Errors that
 * concern the whole process end the call with a CProcessFailure, while single pages that cannot be
 * read stay zero and are reported as ranges.
 */
#include "platform/ProcessMemory.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>

#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// The step of the second, finer pass over a chunk whose read failed.
constexpr uint64_t PAGE = 4096;
// Bytes asked for in one read of the other process's memory.
constexpr uint64_t READ_CHUNK = 1u << 20;

// One line of /proc/PID/maps.
struct CMapping {
    // Addresses in the other process; end is the first byte past the mapping.
    uint64_t start = 0;
    uint64_t end = 0;
    bool readable = false;
    // Where in the file the mapping begins; zero marks the start of a module in ModulesOf.
    uint64_t offset = 0;
    std::string path; // empty for anonymous memory
};

std::string ProcPath(uint32_t pid, const char* leaf) {
    return "/proc/" + std::to_string(pid) + "/" + leaf;
}

// An ended process that is not yet reaped still has its folder, so true does not promise memory to
// read; ReadMappings tells that case by an empty list.
bool ProcessExists(uint32_t pid) {
    struct stat info;
    return stat(ProcPath(pid, "").c_str(), &info) == 0;
}

// Why the system refused: another user's process, Yama's ptrace scope, or the
// system's own reason.
CProcessFailure Refusal(uint32_t pid, int error) {
    // The process may have ended since the failed call, so this is asked before any reason about
    // rights.
    if (error == ESRCH || !ProcessExists(pid))
        return {ProcessError::NoSuchProcess, {}};
    struct stat info;
    const uid_t self = geteuid();
    // Root is exempt: a refusal to root has some other cause than the owner.
    if (self != 0 && stat(ProcPath(pid, "").c_str(), &info) == 0 && info.st_uid != self)
        return {ProcessError::OtherUser, {}};
    std::ifstream scopeFile("/proc/sys/kernel/yama/ptrace_scope");
    std::string scope;
    if (scopeFile >> scope && scope != "0")
        return {ProcessError::NotAllowedScope, scope};
    return {ProcessError::NotAllowed, std::strerror(error)};
}

CProcessFailure FailureFor(uint32_t pid, int error) {
    if (error == EACCES || error == EPERM)
        return Refusal(pid, error);
    // The same error code is told apart by whether the process is still there: gone means
    // NoSuchProcess, otherwise the read itself failed.
    if (error == ESRCH || error == ENOENT)
        return ProcessExists(pid) ? CProcessFailure{ProcessError::ReadFailed, std::strerror(error)}
                                  : CProcessFailure{ProcessError::NoSuchProcess, {}};
    return {ProcessError::ReadFailed, std::strerror(error)};
}

CResult<std::vector<CMapping>, CProcessFailure> ReadMappings(uint32_t pid) {
    if (!ProcessExists(pid))
        return Failure(CProcessFailure{ProcessError::NoSuchProcess, {}});
    std::ifstream maps(ProcPath(pid, "maps"));
    if (!maps)
        return Failure(FailureFor(pid, errno));
    std::vector<CMapping> mappings;
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range, perms, offset, device, inode;
        if (!(fields >> range >> perms >> offset >> device >> inode))
            continue;
        CMapping mapping;
        const size_t dash = range.find('-');
        if (dash == std::string::npos)
            continue;
        // The range is hexadecimal without a prefix: "1000-3000" gives start 0x1000 and end
        // 0x3000.
        mapping.start = std::stoull(range.substr(0, dash), nullptr, 16);
        mapping.end = std::stoull(range.substr(dash + 1), nullptr, 16);
        mapping.readable = !perms.empty() && perms[0] == 'r';
        mapping.offset = std::stoull(offset, nullptr, 16);
        std::string path;
        // Takes the rest of the line, since a path may contain spaces. Anonymous memory has
        // nothing there, the read fails and path stays empty.
        std::getline(fields >> std::ws, path);
        mapping.path = path;
        mappings.push_back(std::move(mapping));
    }
    // A running process has memory: one that ended and is not yet reaped has none.
    if (mappings.empty())
        return Failure(CProcessFailure{ProcessError::Ended, {}});
    return mappings;
}

std::string_view FileName(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The modules: each file mapped from its start, with the mappings of the same file
// that follow it.
std::vector<CProcessModule> ModulesOf(const std::vector<CMapping>& mappings) {
    std::vector<CProcessModule> modules;
    // Path to index of its latest module; an index stays valid when the vector grows, a pointer
    // would not.
    std::map<std::string, size_t> open;
    for (const CMapping& mapping : mappings) {
        // Leaves out anonymous memory and kernel names such as [heap] and [stack].
        if (mapping.path.empty() || mapping.path.front() != '/')
            continue;
        const auto at = open.find(mapping.path);
        if (mapping.offset == 0 || at == open.end()) {
            // A file mapped only from its middle has no known base, so it makes no module.
            if (mapping.offset != 0)
                continue;
            CProcessModule module;
            module.path = mapping.path;
            module.name = std::string(FileName(mapping.path));
            module.base = mapping.start;
            module.size = mapping.end - mapping.start;
            open[mapping.path] = modules.size();
            modules.push_back(std::move(module));
            continue;
        }
        CProcessModule& module = modules[at->second];
        // The size spans gaps too: 0x1000-0x3000 followed by 0x5000-0x6000 of the same file grows
        // from 0x2000 to 0x5000.
        module.size = std::max(module.size, mapping.end - module.base);
    }
    return modules;
}

// The program's own file, as the kernel names it in the mappings.
std::string ProgramPath(uint32_t pid) {
    char buffer[4096];
    // readlink writes no terminating zero, so the string is built from the returned length.
    const ssize_t length = readlink(ProcPath(pid, "exe").c_str(), buffer, sizeof buffer);
    return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}

// Reads count bytes at address into buffer: true when all were read, false when some
// page could not be; errno set for a failure of the process as a whole.
bool ReadRemote(pid_t pid, uint64_t address, unsigned char* buffer, uint64_t count, int& error) {
    iovec local{buffer, static_cast<size_t>(count)};
    iovec remote{reinterpret_cast<void*>(address), static_cast<size_t>(count)};
    const ssize_t read = process_vm_readv(pid, &local, 1, &remote, 1, 0);
    if (read == static_cast<ssize_t>(count))
        return true;
    // A partial read is no error to the system, so it reports 0 and the caller goes on to smaller
    // pieces.
    error = read < 0 ? errno : 0;
    return false;
}

void AddUnreadable(std::vector<CByteRange>& ranges, uint64_t offset, uint64_t size) {
    if (size == 0)
        return;
    // Joins a range that touches the last one, {0, 4096} and {4096, 4096} becoming {0, 8192}. This
    // relies on callers adding ranges in ascending order.
    if (!ranges.empty() && ranges.back().offset + ranges.back().size == offset) {
        ranges.back().size += size;
        return;
    }
    ranges.push_back({offset, size});
}

} // namespace

CResult<std::vector<CProcessModule>, CProcessFailure> ListProcessModules(uint32_t pid) {
    CResult<std::vector<CMapping>, CProcessFailure> mappings = ReadMappings(pid);
    if (!mappings)
        return Failure(mappings.Error());
    std::vector<CProcessModule> modules = ModulesOf(*mappings);
    // Programs and libraries, not the data files a process maps (locale archives, caches):
    // those that start with an ELF header.
    std::vector<CProcessModule> programs;
    for (CProcessModule& module : modules) {
        unsigned char magic[4];
        int error = 0;
        // A module whose first bytes fail for any other reason is left out of the list without an
        // error.
        if (ReadRemote(static_cast<pid_t>(pid), module.base, magic, sizeof magic, error)) {
            if (std::memcmp(magic,
                            "\x7F"
                            "ELF",
                            sizeof magic) == 0)
                programs.push_back(std::move(module));
        } else if (error == ESRCH) {
            return Failure(CProcessFailure{ProcessError::Ended, {}});
        } else if (error == EPERM || error == EACCES) {
            return Failure(Refusal(pid, error));
        }
    }
    modules = std::move(programs);
    // The program itself first.
    const std::string program = ProgramPath(pid);
    const auto self = std::find_if(modules.begin(), modules.end(),
                                   [&](const CProcessModule& m) { return m.path == program; });
    // Rotating keeps the order of the others: a, b, program, c becomes program, a, b, c.
    if (self != modules.end())
        std::rotate(modules.begin(), self, self + 1);
    return modules;
}

CResult<CModuleImage, CProcessFailure> ReadProcessModule(uint32_t pid,
                                                         const std::string& moduleName) {
    CResult<std::vector<CMapping>, CProcessFailure> mappings = ReadMappings(pid);
    if (!mappings)
        return Failure(mappings.Error());
    std::vector<CProcessModule> modules = ModulesOf(*mappings);
    const std::string program = ProgramPath(pid);
    // An empty name asks for the program itself. When several modules share a file name, the first
    // in the mappings wins; a full path is more exact.
    const auto found = std::find_if(modules.begin(), modules.end(), [&](const CProcessModule& m) {
        return moduleName.empty() ? m.path == program
                                  : m.name == moduleName || m.path == moduleName;
    });
    if (found == modules.end()) {
        if (moduleName.empty())
            return Failure(FailureFor(pid, program.empty() ? errno : ENOENT));
        return Failure(CProcessFailure{ProcessError::NoSuchModule, moduleName});
    }

    CModuleImage image;
    image.module = *found;
    // Zero-filled, so gaps and unreadable parts need no writing; the byte at address A sits at
    // index A - base.
    image.bytes.assign(static_cast<size_t>(found->size), 0);
    const uint64_t base = found->base;
    const uint64_t end = base + found->size;
    uint64_t covered = base; // every byte below it is read or listed as unreadable
    for (const CMapping& mapping : *mappings) {
        // Clipped to the module's span but not matched by path, so anonymous memory inside the
        // span, such as zero-initialised data, is copied too.
        const uint64_t from = std::max(mapping.start, base);
        const uint64_t to = std::min(mapping.end, end);
        if (from >= to || from < covered)
            continue;
        // The hole between the previous mapping and this one; with no hole the size is zero and
        // nothing is added.
        AddUnreadable(image.unreadable, covered - base, from - covered);
        covered = to;
        if (!mapping.readable) {
            AddUnreadable(image.unreadable, from - base, to - from);
            continue;
        }
        for (uint64_t at = from; at < to;) {
            const uint64_t count = std::min(READ_CHUNK, to - at);
            int error = 0;
            unsigned char* into = image.bytes.data() + (at - base);
            if (!ReadRemote(static_cast<pid_t>(pid), at, into, count, error)) {
                if (error == ESRCH)
                    return Failure(CProcessFailure{ProcessError::Ended, {}});
                if (error == EPERM || error == EACCES)
                    return Failure(Refusal(pid, error));
                // Page by page, the pages that cannot be read left as zeros.
                for (uint64_t page = at; page < at + count; page += PAGE) {
                    // The last piece may be shorter than a page, which keeps the write inside the
                    // chunk.
                    const uint64_t size = std::min(PAGE, at + count - page);
                    unsigned char* pageInto = image.bytes.data() + (page - base);
                    if (!ReadRemote(static_cast<pid_t>(pid), page, pageInto, size, error)) {
                        if (error == ESRCH)
                            return Failure(CProcessFailure{ProcessError::Ended, {}});
                        // Clears what the failed chunk read or a partial page read may have left,
                        // so listed ranges hold only zeros.
                        std::memset(pageInto, 0, static_cast<size_t>(size));
                        AddUnreadable(image.unreadable, page - base, size);
                    }
                }
            }
            at += count;
        }
    }
    // Whatever lies past the last mapping up to the module's end, so that the ranges account for
    // the whole image.
    AddUnreadable(image.unreadable, covered - base, end - covered);
    // Reads that failed because the process went away could pass for unreadable pages, so its
    // folder is checked once more before the image is handed out.
    if (!ProcessExists(pid))
        return Failure(CProcessFailure{ProcessError::Ended, {}});
    return image;
}
