#pragma once

#include "ui/qt/StartPaths.h"

#include <utility>

// The application object: sets up the user interface and runs the main dialog.
class CSearchApp {
public:
    // startPaths: the paths of the command line, shown instead of the saved ones.
    explicit CSearchApp(CStartPaths startPaths = {}) : m_startPaths(std::move(startPaths)) {}

    // Runs the main dialog until it closes. Returns false: there is nothing left to
    // run after it. A QApplication must exist.
    bool InitInstance();

private:
    CStartPaths m_startPaths;
};
