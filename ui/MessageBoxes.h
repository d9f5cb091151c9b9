#pragma once

#include "platform/MessageBox.h"

#include <QString>
#include <string>

class QWidget;

// The caption of every message box: the executable's file name without its extension.
QString ApplicationTitle();

// Shows a CP932 text the way AfxMessageBox does: warning icon, OK only, modal
// over parent (the whole application when there is none); returns when closed.
void ShowMessageBox(QWidget* parent, const std::string& cp932Text);

// A sink for SetMessageBoxSink that shows every message box over owner.
MessageBoxSink MakeMessageBoxSink(QWidget* owner);
