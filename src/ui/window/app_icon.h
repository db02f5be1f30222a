// SPDX-License-Identifier: MIT
// The application's icon from the program's resources, for the application and the main window
// alike.
#pragma once

#include <QIcon>

/// The application icon, with its 16, 32 and 48 pixel images.
QIcon AppIcon();
