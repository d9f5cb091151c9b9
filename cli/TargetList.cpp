#include "cli/TargetList.h"

#include "platform/File.h"
#include "platform/InputLimits.h"
#include "platform/PrintableText.h"
#include "platform/StandardStreams.h"

#include <algorithm>

std::vector<std::string> SplitTargetList(std::string_view text, bool nulSeparated) {
    const char end = nulSeparated ? '\0' : '\n';
    std::vector<std::string> paths;
    while (!text.empty()) {
        const size_t at = text.find(end);
        std::string_view path = text.substr(0, at);
        // Without a final terminator the rest is the last entry, and emptying the text ends the
        // loop. By lines, "a\r\n\nb" gives "a" and "b".
        text.remove_prefix(at == std::string_view::npos ? text.size() : at + 1);
        // One CR at most is dropped; in the NUL form CR and LF stay part of the path.
        if (!nulSeparated && !path.empty() && path.back() == '\r')
            path.remove_suffix(1);
        if (!path.empty())
            paths.emplace_back(path);
    }
    return paths;
}

CResult<std::vector<std::string>, CTargetListFailure> ReadTargetList(const std::string& path,
                                                                     bool nulSeparated) {
    std::string text;
    if (path == "-") {
        if (!ReadStandardInput(text, MAX_TARGET_LIST_BYTES))
            return Failure(CTargetListFailure{TargetListError::NotRead, path});
    } else {
        CFile file;
        if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone))
            return Failure(CTargetListFailure{TargetListError::NotOpened, path});
        text.resize(
            static_cast<size_t>(std::min<uint64_t>(file.GetLength(), MAX_TARGET_LIST_BYTES + 1)));
        text.resize(static_cast<size_t>(file.Read(text.data(), text.size())));
    }
    if (text.size() > MAX_TARGET_LIST_BYTES)
        return Failure(CTargetListFailure{TargetListError::TooLarge, path});
    // A path cut at a NUL byte would name another file than the line does.
    if (const size_t nul = text.find('\0'); !nulSeparated && nul != std::string::npos)
        return Failure(CTargetListFailure{
            TargetListError::NulByte, path,
            1 + static_cast<size_t>(std::count(text.begin(), text.begin() + nul, '\n'))});
    return SplitTargetList(text, nulSeparated);
}

std::string TargetListFailureText(const CTargetListFailure& failure, const CTerminal& terminal) {
    const std::string path = PrintableText(failure.path, PrintableForm::Utf8Text);
    switch (failure.error) {
    case TargetListError::NotRead:
        return terminal.Phrase(MessageId::TargetListNotRead);
    case TargetListError::NotOpened:
        return terminal.Phrase(MessageId::TargetListNotOpened, {path});
    case TargetListError::TooLarge:
        return terminal.Phrase(MessageId::TargetListTooLarge,
                               {path, std::to_string(MAX_TARGET_LIST_BYTES)});
    case TargetListError::NulByte:
        break;
    }
    return terminal.Phrase(MessageId::TargetListNulByte, {path, std::to_string(failure.line)});
}
