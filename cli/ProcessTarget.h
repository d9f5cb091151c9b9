#pragma once

#include "cli/PrivateWorkDirectory.h"
#include "cli/Terminal.h"
#include "cli/UsageError.h"
#include "image/ImageLayout.h"
#include "platform/ProcessMemory.h"
#include "platform/Result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// --pid PID and --module NAME, as every command that takes a running process reads them.
struct CProcessOptions {
    std::optional<uint32_t> pid;
    std::string module; // empty: the program itself
};

// The process id of --pid: a positive decimal number.
CResult<uint32_t, CUsageError> ReadPid(const std::string& text);
// Takes the value of --pid into the options.
CResult<void, CUsageError> TakePid(CProcessOptions& options, const std::string& text);

// Refuses --module without --pid.
CResult<void, CUsageError> CheckProcessOptions(const CProcessOptions& options);

// The message for a process that could not be read, on one line (UTF-8).
std::string ProcessFailureText(const CProcessFailure& failure, uint32_t pid,
                               const CTerminal& terminal);

// A module of a running process as the target of a command: read once, its bytes put
// into a file of the run's private folder (removed with it, and on SIGINT and SIGTERM),
// which the command reads as a memory dump at the module's load address. Pages that
// could not be read hold zeros there and are listed.
class CProcessTarget {
public:
    // Reads the module; the failure is the exit status, its message already printed.
    static CResult<CProcessTarget, int> Open(const CProcessOptions& options,
                                             const CTerminal& terminal);

    const std::string& Path() const { return m_path; } // the file of its bytes
    const CProcessModule& Module() const { return m_module; }
    uint32_t Pid() const { return m_pid; }
    CImageReading Reading() const { return {true, m_module.base}; }
    const std::vector<CByteRange>& Unreadable() const { return m_unreadable; }
    uint64_t UnreadableBytes() const { return CountBytes(m_unreadable); }

private:
    CProcessTarget(CPrivateWorkDirectory folder) : m_folder(std::move(folder)) {}

    CPrivateWorkDirectory m_folder;
    std::string m_path;
    uint32_t m_pid = 0;
    CProcessModule m_module;
    std::vector<CByteRange> m_unreadable;
};
