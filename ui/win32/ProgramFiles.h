#pragma once

#include <string>

// Facts about the running program, UTF-8.

// The executable's full path.
std::string ModulePath();

// The caption of every message box: the executable's file name without extension.
std::wstring ApplicationTitle();

// The settings file: beside the executable when it is there already or its folder
// can be written (a portable copy), else %APPDATA%\wib2\wib2.ini (an installed copy).
std::string ProgramSettingsPath();
