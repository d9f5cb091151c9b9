#pragma once

#include <functional>

class QWidget;

// Runs one command of the dialog through the presenter's guard: a platform failure
// that escapes it ends the command with a message box over parent. Returns false when
// the command was ended that way.
bool RunCommand(QWidget* parent, const std::function<void()>& command);
