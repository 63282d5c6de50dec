#include "app/core/IniFile.h"

#include "app/core/CodePages.h"

#include <charconv>
#include <filesystem>
#include <system_error>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c; }

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

} // namespace

bool IniFile::Load(const std::string& path)
{
    leadingComments_.clear();
    sections_.clear();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return !ec; // a missing file is an empty ini
    std::string bytes;
    if (!ReadFileBytes(path, bytes))
        return false;
    LoadFromText(bytes);
    return true;
}

void IniFile::LoadFromText(std::string_view text)
{
    leadingComments_.clear();
    sections_.clear();
    Section* current = nullptr;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty())
            continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            std::string_view name = Trim(line.substr(1, line.size() - 2));
            current = FindSection(name);
            if (!current) {
                sections_.push_back(Section{std::string(name), {}});
                current = &sections_.back();
            }
            continue;
        }
        if (line.front() == ';') {
            if (current)
                current->lines.push_back(Line{true, std::string(line), {}});
            else
                leadingComments_.emplace_back(line);
            continue;
        }
        if (!current)
            continue; // before the first section and no comment
        size_t eq = line.find('=');
        Line entry;
        if (eq == std::string_view::npos) {
            entry.key = std::string(line);
        } else {
            entry.key = std::string(Trim(line.substr(0, eq)));
            entry.value = std::string(Trim(line.substr(eq + 1)));
        }
        current->lines.push_back(std::move(entry));
    }
}

std::string IniFile::ToText() const
{
    std::string out;
    for (const std::string& c : leadingComments_) {
        out += c;
        out += '\n';
    }
    bool first = true;
    for (const Section& section : sections_) {
        if (!first)
            out += '\n';
        first = false;
        out += '[';
        out += section.name;
        out += "]\n";
        for (const Line& line : section.lines) {
            out += line.key;
            if (!line.comment) {
                out += '=';
                out += line.value;
            }
            out += '\n';
        }
    }
    return out;
}

bool IniFile::Save(const std::string& path) const
{
    return WriteFileAtomically(path, ToText());
}

IniFile::Section* IniFile::FindSection(std::string_view name)
{
    for (Section& s : sections_)
        if (SameName(s.name, name))
            return &s;
    return nullptr;
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const
{
    for (const Section& s : sections_)
        if (SameName(s.name, name))
            return &s;
    return nullptr;
}

const IniFile::Line* IniFile::FindKey(const Section& section, std::string_view key)
{
    for (const Line& line : section.lines)
        if (!line.comment && SameName(line.key, key))
            return &line;
    return nullptr;
}

bool IniFile::SectionExists(std::string_view section) const
{
    return FindSection(section) != nullptr;
}

bool IniFile::KeyExists(std::string_view section, std::string_view key) const
{
    const Section* s = FindSection(section);
    return s && FindKey(*s, key);
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const
{
    const Section* s = FindSection(section);
    const Line* line = s ? FindKey(*s, key) : nullptr;
    return line ? line->value : std::string(defaultValue);
}

std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                                  std::int32_t defaultValue) const
{
    const Section* s = FindSection(section);
    const Line* line = s ? FindKey(*s, key) : nullptr;
    if (!line)
        return defaultValue;
    std::string_view text = line->value;
    bool plus = !text.empty() && text.front() == '+';
    if (plus)
        text.remove_prefix(1); // "+5" is a whole number too, "+-5" is not
    if (text.empty() || text.front() == '+' || (plus && text.front() == '-'))
        return defaultValue;
    std::int32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (ec != std::errc() || end != text.data() + text.size())
        return defaultValue;
    return value;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const
{
    const Section* s = FindSection(section);
    const Line* line = s ? FindKey(*s, key) : nullptr;
    if (!line || line->value.empty())
        return defaultValue;
    return line->value.front() == '1';
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    if (key.empty())
        return;
    if (value.empty()) {
        // The key goes, its section stays even when left empty.
        if (Section* s = FindSection(section)) {
            for (auto it = s->lines.begin(); it != s->lines.end(); ++it)
                if (!it->comment && SameName(it->key, key)) {
                    s->lines.erase(it);
                    break;
                }
        }
        return;
    }
    Section* s = FindSection(section);
    if (!s) {
        sections_.push_back(Section{std::string(section), {}});
        s = &sections_.back();
    }
    for (Line& line : s->lines)
        if (!line.comment && SameName(line.key, key)) {
            line.value = std::string(value);
            return;
        }
    s->lines.push_back(Line{false, std::string(key), std::string(value)});
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value)
{
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

void IniFile::DeleteKey(std::string_view section, std::string_view key)
{
    for (auto si = sections_.begin(); si != sections_.end(); ++si) {
        if (!SameName(si->name, section))
            continue;
        auto& lines = si->lines;
        for (auto it = lines.begin(); it != lines.end(); ++it) {
            if (it->comment || !SameName(it->key, key))
                continue;
            lines.erase(it);
            bool anyKey = false;
            for (const Line& l : lines)
                anyKey = anyKey || !l.comment;
            if (!anyKey)
                sections_.erase(si);
            return;
        }
        return;
    }
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const
{
    std::vector<std::string> keys;
    if (const Section* s = FindSection(section))
        for (const Line& line : s->lines)
            if (!line.comment)
                keys.push_back(line.key);
    return keys;
}

std::vector<std::string> IniFile::ReadSections() const
{
    std::vector<std::string> names;
    for (const Section& s : sections_)
        names.push_back(s.name);
    return names;
}
