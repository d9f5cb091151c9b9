#pragma once

#include <functional>

class QWidget;

// Runs one command of the dialog. A platform failure that escapes it (a file
// exception, memory exhaustion) ends the command with a message box over parent and
// leaves the dialog running. Returns false when the command was ended that way.
bool RunCommand(QWidget* parent, const std::function<void()>& command);
