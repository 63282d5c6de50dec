// The fonts the windows' and the report's design sizes were drawn for:
// Liberation Sans and Liberation Mono, metric-compatible with Arial and
// Courier New. Where they are not installed, the system's sans and monospace.
#pragma once

#include <QFont>

// The sans at the given point size (the application's size when 0 or less).
QFont DesignSansFont(int pointSize = 0, bool bold = false);
// The monospace at the given point size (the application's size when 0 or less).
QFont DesignMonoFont(int pointSize = 0);
// Makes the sans the application's default font, at the application's size.
void UseDesignFonts();
