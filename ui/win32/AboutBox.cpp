#include "ui/win32/AboutBox.h"

#include "ui/common/ResourceIds.h"
#include "ui/win32/UiText.h"

namespace {

INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        // The template's Japanese caption, in the user's language.
        SetWindowTextW(dialog, UiText(MessageId::AboutCaption).c_str());
        CentreDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        // Escape and the close box arrive here as IDCANCEL too.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        break;
    }
    return FALSE;
}

} // namespace

void ShowAboutBox(HINSTANCE instance, HWND owner) {
    DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_ABOUTBOX), owner, AboutProc, 0);
}

void CentreDialog(HWND dialog) {
    RECT area{};
    const HWND owner = GetWindow(dialog, GW_OWNER);
    // A hidden or minimised owner has no useful rectangle to centre on, so the monitor's work area
    // serves instead.
    if (owner != nullptr && IsWindowVisible(owner) && !IsIconic(owner)) {
        GetWindowRect(owner, &area);
    } else {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(dialog, MONITOR_DEFAULTTOPRIMARY), &monitor);
        area = monitor.rcWork;
    }
    RECT own{};
    GetWindowRect(dialog, &own);
    const int width = own.right - own.left;
    const int height = own.bottom - own.top;
    // With an area from 100 to 900 and a width of 300, x is 100 + 500 / 2 = 350.
    const int x = area.left + (area.right - area.left - width) / 2;
    const int y = area.top + (area.bottom - area.top - height) / 2;
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
