#include "cli/TargetList.h"

#include "platform/File.h"
#include "platform/StandardStreams.h"

std::vector<std::string> SplitTargetList(std::string_view text, bool nulSeparated) {
    const char end = nulSeparated ? '\0' : '\n';
    std::vector<std::string> paths;
    while (!text.empty()) {
        const size_t at = text.find(end);
        std::string_view path = text.substr(0, at);
        text.remove_prefix(at == std::string_view::npos ? text.size() : at + 1);
        if (!nulSeparated && !path.empty() && path.back() == '\r')
            path.remove_suffix(1);
        if (!path.empty())
            paths.emplace_back(path);
    }
    return paths;
}

CResult<std::vector<std::string>, MessageId> ReadTargetList(const std::string& path,
                                                            bool nulSeparated) {
    std::string text;
    if (path == "-") {
        if (!ReadStandardInput(text))
            return Failure(MessageId::TargetListNotRead);
    } else {
        CFile file;
        if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone))
            return Failure(MessageId::TargetListNotOpened);
        const std::vector<unsigned char> bytes = file.ReadWhole();
        text.assign(bytes.begin(), bytes.end());
    }
    return SplitTargetList(text, nulSeparated);
}
