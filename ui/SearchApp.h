#pragma once

// The application object: sets up the user interface and runs the main dialog.
class CSearchApp {
public:
    // Runs the main dialog until it closes. Returns false: there is nothing left to
    // run after it. A QApplication must exist.
    bool InitInstance();
};
