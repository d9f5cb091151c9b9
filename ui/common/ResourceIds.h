#pragma once

// Ids of the dialogs, controls, strings and icon. Plain definitions, so that the
// resource script of the Windows program reads them too.

// Dialog templates.
#define IDD_ABOUTBOX 100
#define IDD_SEARCH_DIALOG 102

// String table: the window-menu item of the about box.
#define IDS_ABOUTBOX 101

// The program icon.
#define IDR_MAINFRAME 128

// Controls of the main dialog.
#define IDC_DEFINITION_PATH 1000
#define IDC_BROWSE_DEFINITION 1001
#define IDC_SEARCH 1003
#define IDC_TARGET_PATH 1004
#define IDC_BROWSE_TARGET 1005
#define IDC_RESULT 1006
#define IDC_SAVE_AS 1007
// Tools, beside Search: opens the menu of the tool windows.
#define IDC_TOOLS 1008

// Window-menu command of the about box; the low four bits are the system's own.
#define IDM_ABOUTBOX 0x0010
// Window-menu commands of the tool windows, before the about box.
#define IDM_TOOL_CHECK 0x0020
#define IDM_TOOL_REPAIR 0x0030
#define IDM_TOOL_MAKE 0x0040
