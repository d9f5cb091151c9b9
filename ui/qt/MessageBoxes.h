#pragma once

#include <functional>

#include <QString>
#include <string>

class QWidget;

// The caption of every message box: the executable's file name without its extension.
QString ApplicationTitle();

// Shows a CP932 text in a plain message box: warning icon, OK only, modal
// over parent (the whole application when there is none); returns when closed.
void ShowMessageBox(QWidget* parent, const std::string& cp932Text);

// Shows a message of the application: through ShowMessageBox, unless a presenter was
// set (tests collect the texts instead).
void ShowMessage(QWidget* parent, const std::string& cp932Text);

using MessagePresenter = std::function<void(const std::string& cp932Text)>;
// Installs a presenter (an empty one restores the message box); returns the previous.
MessagePresenter SetMessagePresenter(MessagePresenter presenter);
