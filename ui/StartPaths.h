#pragma once

#include <QByteArrayList>
#include <QString>
#include <optional>

class CSearchDialog;

// The paths of the command line wib2 [DEFINITION [TARGET]], for the path boxes.
struct CStartPaths {
    std::optional<QString> definition;
    std::optional<QString> target;
};

// arguments: the command line after the program name, as the bytes the system gave.
// An empty argument gives no path; arguments after the second are ignored. Relative
// paths are made absolute, so the settings file keeps paths that work from anywhere.
CStartPaths StartPathsFromArguments(const QByteArrayList& arguments);

// Puts the paths that were given into their boxes; the others keep the saved paths.
// Starts no search.
void ApplyStartPaths(const CStartPaths& paths, CSearchDialog& dialog);
