#pragma once

#include "messages/Language.h"

#include <functional>
#include <string>

// Runs one command of the dialog. A platform failure that escapes it (a file
// exception, memory exhaustion) ends the command with a message, given CP932 to
// showMessage in the language given, and leaves the dialog running. Returns false
// when the command was ended that way.
bool RunCommand(const std::function<void(const std::string&)>& showMessage,
                const std::function<void()>& command, Language language = UserLanguage());

// The message that a file the user chose could not be saved (Save As, Repair's Save),
// naming it with its control characters escaped. CP932.
std::string SaveFailedMessage(const std::string& path, Language language);
