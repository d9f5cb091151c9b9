#include "ui/presenter/SettingsLocation.h"

#include <vector>

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

std::string SettingsPathBeside(const std::string& modulePath) {
    size_t nameStart = modulePath.size();
    while (nameStart > 0 && !IsSeparator(modulePath[nameStart - 1]))
        --nameStart;
    // Where each of the name's characters begins, counting characters, not bytes.
    std::vector<size_t> starts;
    for (size_t i = nameStart; i < modulePath.size(); ++i)
        if (!IsContinuationByte(modulePath[i]))
            starts.push_back(i);
    // For wib2.exe the fourth character from the end is the dot, so the text is kept up to index 5
    // and "ini" follows. Counting characters keeps a multi-byte extension from being cut inside a
    // character.
    if (starts.size() >= 4 && modulePath[starts[starts.size() - 4]] == '.')
        return modulePath.substr(0, starts[starts.size() - 3]) + "ini";
    return modulePath + ".ini";
}

std::string ChooseSettingsPath(const std::string& besidePath, bool folderWritable,
                               const std::string& userPath) {
    return folderWritable ? besidePath : userPath;
}

bool SeedsUserSettings(bool besideExists, bool folderWritable, bool userExists) {
    return besideExists && !folderWritable && !userExists;
}
