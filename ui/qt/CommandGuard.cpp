/*
 * Joins the presenter's command guard to Qt: its failure text goes to ShowMessage over parent.
 */
#include "ui/qt/CommandGuard.h"

#include "ui/presenter/CommandGuard.h"
#include "ui/qt/MessageBoxes.h"

#include <string>

bool RunCommand(QWidget* parent, const std::function<void()>& command) {
    return RunCommand([parent](const std::string& text) { ShowMessage(parent, text); }, command);
}
