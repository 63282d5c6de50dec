#include "app/core/Settings.h"
#include "app/core/IniFile.h"

void ReadSettingsFirst(const IniFile&, TSettings&) {}
void ReadSettingsSecond(const IniFile&, TSettings&) {}
void WriteSettings(const TSettings&, IniFile&, bool, bool) {}
bool WriteSettingsFile(const std::string&, const TSettings&, bool, bool) { return false; }
bool ReadSettingsFile(const std::string&, TSettings&) { return true; }
