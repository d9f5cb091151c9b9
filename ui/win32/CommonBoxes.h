#pragma once

#include "ui/presenter/SearchView.h"

#include <windows.h>

#include <optional>
#include <string>

// The boxes both windows of the program open, modal over their owner.

// A message: the exclamation mark, OK only. CP932.
void ShowMessageBox(HWND owner, const std::string& cp932Text);
// A question with Yes and No, No the default. CP932; true for Yes.
bool AskYesNoBox(HWND owner, const std::string& cp932Text);
// The common Open or Save dialog: the chosen full path (UTF-8), or nothing.
std::optional<std::string> AskFilePath(HWND owner, const CFileRequest& request, bool save);
// Puts a UTF-8 text on the clipboard as Unicode text, its lines ended by CR LF.
void CopyTextToClipboard(HWND owner, const std::string& utf8Text);
