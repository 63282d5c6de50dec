// The fonts the windows' and the report's design sizes were drawn for:
// Liberation Sans and Liberation Mono, metric-compatible with Arial and
// Courier New. Where they are not installed, the system's sans and monospace.
#pragma once

#include <QFont>

// The point size the windows' pixel sizes were drawn for: a 13-pixel label
// holds one line of it.
constexpr int kDesignPointSize = 8;

// The sans at the given point size (the application's size when 0 or less).
QFont DesignSansFont(int pointSize = 0, bool bold = false);
// The monospace at the given point size (the application's size when 0 or less).
QFont DesignMonoFont(int pointSize = 0);
// Makes the sans at the design size the application's default font.
void UseDesignFonts();
