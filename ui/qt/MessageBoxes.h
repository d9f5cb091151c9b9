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

// Asks a CP932 question with Yes and No, No the default: true for Yes. Through a
// question box, unless an answerer was set (tests answer instead).
bool AskYesNo(QWidget* parent, const std::string& cp932Text);
using QuestionAnswerer = std::function<bool(const std::string& cp932Text)>;
QuestionAnswerer SetQuestionAnswerer(QuestionAnswerer answerer);

using MessagePresenter = std::function<void(const std::string& cp932Text)>;
// Installs a presenter (an empty one restores the message box); returns the previous.
MessagePresenter SetMessagePresenter(MessagePresenter presenter);
