#pragma once

#include "messages/MessageId.h"
#include "platform/Result.h"

#include <optional>
#include <string>
#include <vector>

// Paths that reach the dialog from outside: the command line and dropped files.
// All paths are UTF-8.

// The paths of the command line wib2 [DEFINITION [TARGET]], for the path boxes.
struct CStartPaths {
    std::optional<std::string> definition;
    std::optional<std::string> target;
};

// What is wrong with the command line wib2 [DEFINITION [TARGET]]: the message and its
// detail (UTF-8).
struct CStartArgumentError {
    MessageId id;
    std::string detail;
};

// The paths of the command line after the program name (and after the toolkit has
// taken its own options): "--" ends the options and is left out, an argument before it
// that begins with "-" is an option the program does not know, and a third path is one
// too many. Both are usage errors.
CResult<std::vector<std::string>, CStartArgumentError>
StartArgumentPaths(const std::vector<std::string>& arguments);

// arguments: the paths of the command line (StartArgumentPaths). An empty argument gives no
// path; arguments after the second are ignored. Relative paths are made absolute from
// the current folder, so the settings file keeps paths that work from anywhere.
CStartPaths StartPathsFromArguments(const std::vector<std::string>& arguments);

// Where a drop lands: on one of the path boxes, or anywhere else on the dialog.
enum class DropZone { DefinitionBox, TargetBox, Dialog };

struct CDroppedPaths {
    std::optional<std::string> definition;
    std::optional<std::string> target;

    bool Empty() const { return !definition && !target; }
};

// The paths that dropped files give. Folders do not count. A box takes the first
// file; the dialog gives the first .wib file to the definition box and the first
// other file to the target box.
CDroppedPaths RouteDroppedFiles(const std::vector<std::string>& paths, DropZone zone);
