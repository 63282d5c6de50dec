/*
 * Keeps an ini file in memory as sections of lines, so that comments and order survive, and
 * answers reads and writes with section and key names matched regardless of ASCII case. Each
 * Section keeps its lines, and firstByKey maps each folded key to its first non-comment line.
 * sectionByName_ maps folded section names to pointers into sections_. These indexes point into
 * the containers, so copies rebuild them, and additions and removals go through AppendSection,
 * AddLine, EraseKey or DeleteKey, which update the indexes along with the containers. Load and
 * LoadFromText replace all content; Save writes ToText.
 */
#include "app/core/IniFile.h"

#include "app/core/CodePages.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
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

// Only ASCII letters are folded. Names that contain other bytes match only when those bytes are
// identical.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c; }

std::string Folded(std::string_view name)
{
    std::string out(name);
    for (char& c : out)
        c = AsciiLower(c);
    return out;
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

// An entry is one line: a line end inside a name or value would let it
// write lines of its own into the file.
std::string OneLine(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c == '\n' || c == '\r')
            c = ' ';
    return out;
}

} // namespace

// A copy must point into its own lines.
IniFile::Section::Section(const Section& other) : name(other.name), lines(other.lines)
{
    // The copied lines are new, so the index is built from this section's own lines rather than
    // reusing iterators into `other`.
    RebuildIndex();
}

IniFile::Section& IniFile::Section::operator=(const Section& other)
{
    if (this != &other) {
        name = other.name;
        lines = other.lines;
        RebuildIndex();
    }
    return *this;
}

void IniFile::Section::RebuildIndex()
{
    firstByKey.clear();
    for (auto it = lines.begin(); it != lines.end(); ++it)
        if (!it->comment)
            firstByKey.emplace(Folded(it->key), it);
}

IniFile::IniFile(const IniFile& other) : leadingComments_(other.leadingComments_), sections_(other.sections_)
{
    // The copied section pointers would point into `other`, so each name is mapped again to this
    // object's own sections.
    RebuildSectionIndex();
}

IniFile& IniFile::operator=(const IniFile& other)
{
    if (this != &other) {
        leadingComments_ = other.leadingComments_;
        sections_ = other.sections_;
        RebuildSectionIndex();
    }
    return *this;
}

void IniFile::RebuildSectionIndex()
{
    sectionByName_.clear();
    for (Section& s : sections_)
        sectionByName_.emplace(Folded(s.name), &s);
}

IniFile::Section& IniFile::AppendSection(std::string name)
{
    sections_.emplace_back();
    Section& added = sections_.back();
    added.name = std::move(name);
    // emplace leaves an existing entry in place. LoadFromText and WriteString look a name up
    // first, so repeated names reuse one section instead of adding another.
    sectionByName_.emplace(Folded(added.name), &added);
    return added;
}

bool IniFile::Load(const std::string& path, std::string* reason)
{
    leadingComments_.clear();
    sections_.clear();
    sectionByName_.clear();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return !ec; // a missing file is an empty ini
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) {
        if (reason)
            *reason = std::strerror(errno);
        return false;
    }
    LoadFromText(bytes);
    return true;
}

void IniFile::LoadFromText(std::string_view text)
{
    leadingComments_.clear();
    sections_.clear();
    sectionByName_.clear();
    // An editor's UTF-8 mark would hide the first section line.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    Section* current = nullptr;
    size_t pos = 0;
    // The <= lets a last line without a line end still be read. A CR LF pair yields an empty piece
    // between the two characters, and that piece is skipped.
    while (pos <= text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty())
            continue;
        // A bracketed line opens a section. A name seen before, matched regardless of case,
        // reopens the earlier section, so the keys of both are merged into it.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            std::string_view name = Trim(line.substr(1, line.size() - 2));
            current = FindSection(name);
            if (!current)
                current = &AppendSection(std::string(name));
            continue;
        }
        // Comments before any section are kept apart in leadingComments_ and written first by
        // ToText.
        if (line.front() == ';') {
            if (current)
                current->lines.push_back(Line{true, std::string(line), {}});
            else
                leadingComments_.emplace_back(line);
            continue;
        }
        // Key lines before the first section are dropped and are not written back.
        if (!current)
            continue; // before the first section and no comment
        size_t eq = line.find('=');
        Line entry;
        // A line without '=' becomes a key with an empty value; ToText writes it back with '='
        // appended.
        if (eq == std::string_view::npos) {
            entry.key = std::string(line);
        } else {
            entry.key = std::string(Trim(line.substr(0, eq)));
            entry.value = std::string(Trim(line.substr(eq + 1)));
        }
        AddLine(*current, std::move(entry));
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
        // One empty line separates sections on output. Blank lines in the loaded text are not
        // kept.
        if (!first)
            out += '\n';
        first = false;
        out += '[';
        out += section.name;
        out += "]\n";
        for (const Line& line : section.lines) {
            // A comment line keeps its whole text in key and is written back without '='.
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

bool IniFile::Save(const std::string& path, std::string* reason) const
{
    return WriteFileAtomically(path, ToText(), reason);
}

IniFile::Section* IniFile::FindSection(std::string_view name)
{
    auto it = sectionByName_.find(Folded(name));
    return it == sectionByName_.end() ? nullptr : it->second;
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const
{
    auto it = sectionByName_.find(Folded(name));
    return it == sectionByName_.end() ? nullptr : it->second;
}

const IniFile::Line* IniFile::FindKey(const Section& section, std::string_view key)
{
    auto it = section.firstByKey.find(Folded(key));
    // Reads see only the first non-comment line with the key, matched regardless of case.
    return it == section.firstByKey.end() ? nullptr : &*it->second;
}

void IniFile::AddLine(Section& section, Line line)
{
    section.lines.push_back(std::move(line));
    const Line& added = section.lines.back();
    if (!added.comment)
        section.firstByKey.emplace(Folded(added.key), std::prev(section.lines.end()));
}

void IniFile::EraseKey(Section& section, std::string_view key)
{
    const std::string folded = Folded(key);
    auto found = section.firstByKey.find(folded);
    if (found == section.firstByKey.end())
        return;
    // Only the first line with the key is removed. The scan that follows indexes the next line
    // with the same key, so reads then return its value.
    auto next = section.lines.erase(found->second);
    section.firstByKey.erase(found);
    // A later line with the same key now comes first.
    for (; next != section.lines.end(); ++next)
        if (!next->comment && SameName(next->key, key)) {
            section.firstByKey.emplace(folded, next);
            break;
        }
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
    // After one '+', a second '+' or a '-' gives the default. from_chars must use up the whole
    // text, so "5x", a blank, or a value that overflows 32 bits also falls back to the default.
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
    // Only a leading '1' reads as true: "1" and "10" are true, while "0", "true" and "yes" are
    // false.
    return line->value.front() == '1';
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    if (key.empty())
        return;
    // An empty value never produces "key=" in the file; the call acts as removing the key, and a
    // missing section stays missing.
    if (value.empty()) {
        // The key goes, its section stays even when left empty.
        if (Section* s = FindSection(section))
            EraseKey(*s, key);
        return;
    }
    // Looked up as it is stored, so a name with a line end finds the section
    // it made before instead of making another of the same name.
    const std::string name = OneLine(section);
    Section* s = FindSection(name);
    if (!s)
        s = &AppendSection(name);
    auto it = s->firstByKey.find(Folded(key));
    if (it != s->firstByKey.end())
        it->second->value = OneLine(value);
    else
        AddLine(*s, Line{false, OneLine(key), OneLine(value)});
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
    // Only the first section whose name matches is examined. If that section lacks the key,
    // nothing changes.
    for (auto si = sections_.begin(); si != sections_.end(); ++si) {
        if (!SameName(si->name, section))
            continue;
        if (!FindKey(*si, key))
            return;
        EraseKey(*si, key);
        // The section line goes with its last key, unless the user's comment
        // lines stand in it: they stay where they are.
        const bool commented = std::any_of(si->lines.begin(), si->lines.end(), [](const Line& line) { return line.comment; });
        // An empty firstByKey means no key lines remain. The index entry is removed before the
        // section, while si is still valid.
        if (si->firstByKey.empty() && !commented) {
            sectionByName_.erase(Folded(si->name));
            sections_.erase(si);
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
