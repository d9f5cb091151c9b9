#pragma once

// Ids and texts of the Qt dialogs: those shared with the Windows program, and the
// window-menu commands that only the Qt dialog carries out itself.
#include "ui/common/ResourceIds.h"
#include "ui/common/Texts.h"

// Window-menu commands; the low four bits are the platform's own and are masked off.
enum SystemCommand {
    SC_MINIMIZE = 0xF020,
    SC_MAXIMIZE = 0xF030,
    SC_CLOSE = 0xF060,
    SC_RESTORE = 0xF120,
};

// Dialog-unit templates: the main dialog in 10 pt, the about box in 9 pt.
inline constexpr int MAIN_DIALOG_POINT_SIZE = 10;
inline constexpr int ABOUT_DIALOG_POINT_SIZE = 9;
