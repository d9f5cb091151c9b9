#pragma once

#include "platform/Result.h"

#include <cstdint>
#include <string>
#include <vector>

// Another running process, read and never written: its loaded modules and the bytes of
// one of them as the system laid it out in memory. Linux reads /proc/PID/maps and the
// memory through process_vm_readv; Windows opens the process with
// PROCESS_VM_READ | PROCESS_QUERY_LIMITED_INFORMATION only, lists its modules with a
// Toolhelp snapshot and reads through ReadProcessMemory.

// A module loaded in a process: where it lies and the file it was loaded from.
struct CProcessModule {
    std::string name;  // the file name (UTF-8), as --module names it
    std::string path;  // the whole path (UTF-8)
    uint64_t base = 0; // the load address
    uint64_t size = 0; // the bytes from base the module spans
};

// A range of a module's image, by its offset from the load address.
struct CByteRange {
    uint64_t offset = 0;
    uint64_t size = 0;
};

enum class ProcessError {
    NoSuchProcess,   // detail: empty
    NotAllowedScope, // Linux: kernel.yama.ptrace_scope forbids it; detail: its value
    OtherUser,       // the process belongs to another user
    NotAllowed,      // the system refused for another reason; detail: its reason
    NoSuchModule,    // detail: the name asked for
    Ended,           // the process ended while it was read
    ReadFailed,      // another failure of the system; detail: its reason
};

struct CProcessFailure {
    ProcessError error = ProcessError::ReadFailed;
    std::string detail; // UTF-8
};

// The modules of the process, the program itself first.
CResult<std::vector<CProcessModule>, CProcessFailure> ListProcessModules(uint32_t pid);

// A module's bytes as they lie in memory from its load address: every page that could
// be read, and zeros in those that could not, which are listed (by ascending offset,
// disjoint, merged where they touch).
struct CModuleImage {
    CProcessModule module;
    std::vector<unsigned char> bytes;
    std::vector<CByteRange> unreadable;
};

// Reads the module of that file name (compared without regard to case on Windows; an
// empty name: the program itself).
CResult<CModuleImage, CProcessFailure> ReadProcessModule(uint32_t pid,
                                                         const std::string& moduleName);

// The number of bytes in the ranges.
uint64_t CountBytes(const std::vector<CByteRange>& ranges);
