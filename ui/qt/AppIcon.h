#pragma once

#include <QIcon>

// The application icon, 16 and 32 pixels.
QIcon LoadAppIcon();
