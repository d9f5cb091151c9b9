#include "ui/presenter/PathsFromOutside.h"

#include "ui/presenter/Utf8Path.h"

#include <filesystem>
#include <system_error>

namespace {

std::optional<std::string> StartPath(const std::vector<std::string>& arguments, size_t index) {
    if (index >= arguments.size() || arguments[index].empty())
        return std::nullopt;
    const std::filesystem::path given = PathFromUtf8(arguments[index]);
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(given, error);
    if (error)
        path = given;
    // Purely textual: "/work/a/../b.wib" becomes "/work/b.wib" without resolving symbolic links.
    path = path.lexically_normal();
    // "folder/" names the folder itself.
    if (!path.has_filename() && path.has_relative_path())
        path = path.parent_path();
    return Utf8FromPath(path);
}

bool IsDefinitionName(const std::string& path) {
    if (path.size() < 4)
        return false;
    std::string extension = path.substr(path.size() - 4);
    // Folds ASCII letters only, so ".WIB" matches whatever the locale.
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return extension == ".wib";
}

bool IsFolder(const std::string& path) {
    std::error_code error;
    // With the error_code overload, a path that cannot be examined counts as no folder instead of
    // throwing.
    return std::filesystem::is_directory(PathFromUtf8(path), error);
}

} // namespace

CResult<std::vector<std::string>, CStartArgumentError>
StartArgumentPaths(const std::vector<std::string>& arguments) {
    std::vector<std::string> paths;
    bool optionsEnded = false;
    for (const std::string& argument : arguments) {
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && argument.size() > 1 && argument[0] == '-')
            return Failure(CStartArgumentError{MessageId::UnknownOption, argument});
        paths.push_back(argument);
    }
    if (paths.size() > 2)
        return Failure(
            CStartArgumentError{MessageId::DialogTakesTwoPaths, std::to_string(paths.size())});
    return paths;
}

CStartPaths StartPathsFromArguments(const std::vector<std::string>& arguments) {
    return {StartPath(arguments, 0), StartPath(arguments, 1)};
}

CDroppedPaths RouteDroppedFiles(const std::vector<std::string>& paths, DropZone zone) {
    CDroppedPaths routed;
    for (const std::string& path : paths) {
        if (path.empty() || IsFolder(path))
            continue;
        std::optional<std::string>& slot = zone == DropZone::DefinitionBox ? routed.definition
                                           : zone == DropZone::TargetBox   ? routed.target
                                           : IsDefinitionName(path)        ? routed.definition
                                                                           : routed.target;
        // The first file keeps the slot: a.wib, b.exe and c.wib dropped on the dialog give a.wib
        // and b.exe.
        if (!slot)
            slot = path;
    }
    return routed;
}
