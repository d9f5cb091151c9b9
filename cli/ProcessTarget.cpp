#include "cli/ProcessTarget.h"

#include "cli/ExitStatus.h"
#include "cli/OutputFile.h"
#include "platform/ReplaceFileContents.h"

#include <charconv>

CResult<uint32_t, CUsageError> ReadPid(const std::string& text) {
    uint32_t pid = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, pid);
    if (text.empty() || error != std::errc() || at != end || pid == 0)
        return Failure(CUsageError{MessageId::BadPid, {text}});
    return pid;
}

CResult<void, CUsageError> TakePid(CProcessOptions& options, const std::string& text) {
    CResult<uint32_t, CUsageError> pid = ReadPid(text);
    if (!pid)
        return Failure(pid.Error());
    options.pid = *pid;
    return {};
}

CResult<void, CUsageError> CheckProcessOptions(const CProcessOptions& options) {
    if (!options.module.empty() && !options.pid)
        return Failure(CUsageError{MessageId::OptionNeedsOption, {"--module", "--pid"}});
    return {};
}

std::string ProcessFailureText(const CProcessFailure& failure, uint32_t pid,
                               const CTerminal& terminal) {
    const std::string id = std::to_string(pid);
    switch (failure.error) {
    case ProcessError::NoSuchProcess:
        return terminal.Phrase(MessageId::ProcessNotFound, {id});
    case ProcessError::NotAllowedScope:
        return terminal.Phrase(MessageId::ProcessNotAllowedScope, {id, failure.detail});
    case ProcessError::OtherUser:
        return terminal.Phrase(MessageId::ProcessNotAllowedUser, {id});
    case ProcessError::NotAllowed:
        return terminal.Phrase(MessageId::ProcessNotAllowed, {id, failure.detail});
    case ProcessError::NoSuchModule:
        return terminal.Phrase(MessageId::ModuleNotFound, {id, failure.detail});
    case ProcessError::Ended:
        return terminal.Phrase(MessageId::ProcessEnded, {id});
    case ProcessError::ReadFailed:
        return terminal.Phrase(MessageId::ProcessReadFailed, {id, failure.detail});
    }
    return {};
}

CResult<CProcessTarget, int> CProcessTarget::Open(const CProcessOptions& options,
                                                  const CTerminal& terminal) {
    CResult<CModuleImage, CProcessFailure> image = ReadProcessModule(*options.pid, options.module);
    if (!image) {
        terminal.Error(ProcessFailureText(image.Error(), *options.pid, terminal));
        return Failure(static_cast<int>(EXIT_NO_FILE));
    }
    CResult<CPrivateWorkDirectory, MessageId> folder = CPrivateWorkDirectory::Create();
    if (!folder) {
        terminal.Error(folder.Error());
        return Failure(static_cast<int>(EXIT_FAILED));
    }
    CProcessTarget target(std::move(*folder));
    target.m_path = target.m_folder.FilePath(image->module.name);
    target.m_pid = *options.pid;
    target.m_module = image->module;
    target.m_unreadable = std::move(image->unreadable);
    const std::string_view bytes(reinterpret_cast<const char*>(image->bytes.data()),
                                 image->bytes.size());
    if (const CFileWriteResult written = ReplaceFileContents(target.m_path, bytes); !written) {
        terminal.Error(FileWriteFailureText(written.Error(), terminal));
        return Failure(static_cast<int>(EXIT_FAILED));
    }
    return target;
}
