#include "app/core/IniFile.h"

bool IniFile::Load(const std::string&) { return true; }
void IniFile::LoadFromText(std::string_view) {}
std::string IniFile::ToText() const { return {}; }
bool IniFile::Save(const std::string&) const { return false; }
bool IniFile::SectionExists(std::string_view) const { return false; }
bool IniFile::KeyExists(std::string_view, std::string_view) const { return false; }
std::string IniFile::ReadString(std::string_view, std::string_view, std::string_view d) const { return std::string(d); }
std::int32_t IniFile::ReadInteger(std::string_view, std::string_view, std::int32_t d) const { return d; }
bool IniFile::ReadBool(std::string_view, std::string_view, bool d) const { return d; }
void IniFile::WriteString(std::string_view, std::string_view, std::string_view) {}
void IniFile::WriteInteger(std::string_view, std::string_view, std::int32_t) {}
void IniFile::WriteBool(std::string_view, std::string_view, bool) {}
void IniFile::DeleteKey(std::string_view, std::string_view) {}
std::vector<std::string> IniFile::ReadSection(std::string_view) const { return {}; }
std::vector<std::string> IniFile::ReadSections() const { return {}; }
