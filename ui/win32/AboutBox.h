#pragma once

#include <windows.h>

// Shows the about box (template IDD_ABOUTBOX) modally over owner.
void ShowAboutBox(HINSTANCE instance, HWND owner);

// Centres a dialog that has just been created: over its owner, or on the work area of
// its monitor when it has none.
void CentreDialog(HWND dialog);
