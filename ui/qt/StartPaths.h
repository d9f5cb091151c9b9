#pragma once

#include "ui/presenter/PathsFromOutside.h"

#include <QByteArrayList>

class CSearchDialog;

// arguments: the command line after the program name, as the bytes the system gave.
CStartPaths StartPathsFromArguments(const QByteArrayList& arguments);

// Puts the paths that were given into their boxes (through the dialog's presenter);
// the others keep the saved paths. Starts no search.
void ApplyStartPaths(const CStartPaths& paths, CSearchDialog& dialog);
