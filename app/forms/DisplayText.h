// How stored byte texts reach the screen. Records hold windows-1251 bill texts
// next to UTF-8 names and indications, so a cell is decoded on its own.
#pragma once

#include <QString>

#include <functional>
#include <string_view>

// Converts a stored text for display; the main window may replace it to apply
// its interface coding.
using DisplayConverter = std::function<QString(std::string_view)>;

bool IsValidUtf8(std::string_view bytes);
QString Windows1251ToQString(std::string_view bytes);
// Bytes shown as UTF-8 when they are valid UTF-8, else read as windows-1251.
QString DefaultDisplayText(std::string_view bytes);
