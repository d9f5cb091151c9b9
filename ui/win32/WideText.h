#pragma once

#include <string>

// Texts at the Windows calls: UTF-16 there, UTF-8 (paths, dialog texts) or CP932
// (results, messages) inside the program.
std::wstring WideFromUtf8(const std::string& utf8);
std::string Utf8FromWide(const std::wstring& wide);
std::wstring WideFromCp932(const std::string& cp932);

// "label|pattern|...||" -> the common dialogs' "label\0pattern\0...\0\0".
std::wstring FileDialogFilter(const std::string& utf8Filter);
