#pragma once

#include <functional>
#include <string>

// Message boxes of the logic. The text is CP932 bytes. Where it goes is up to
// the front end: the GUI shows a dialog, the command line prints, tests capture.
using MessageBoxSink = std::function<void(const std::string& text)>;

// Installs a process-wide sink and returns the previous one. The default sink
// writes the text, converted to UTF-8, and a newline to standard error.
MessageBoxSink SetMessageBoxSink(MessageBoxSink sink);

// Shows the text with an OK button only; returns IDOK (1) when it was closed.
int AfxMessageBox(const std::string& text);
