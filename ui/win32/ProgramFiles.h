#pragma once

#include <string>

// Facts about the running program, UTF-8.

// The executable's full path.
std::string ModulePath();

// The caption of every message box: the executable's file name without extension.
std::wstring ApplicationTitle();

// The settings file: beside the executable when its folder can be written (a portable
// copy), else %APPDATA%\wib2\wib2.ini (an installed copy), which a file left beside the
// executable seeds once.
std::string ProgramSettingsPath();
