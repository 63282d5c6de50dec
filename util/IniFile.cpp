#include "util/IniFile.h"

#include "util/FileReplace.h"
#include "util/TextFiles.h"
#include "util/Utf8Text.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

// A name with its letter case folded, Russian letters included, in the file's encoding
// (UTF-8 when `utf8`, else windows-1251); ASCII names (every key of the abonents book)
// stay as they are.
std::string_view FoldedName(std::string_view name, std::string& buffer, bool utf8)
{
    if (IsAsciiText(name))
        return name;
    FoldLetterCaseAsInto(buffer, name, utf8);
    return buffer;
}

bool SameName(std::string_view a, std::string_view b, bool utf8)
{
    if (a.size() != b.size())
        return false;
    thread_local std::string foldedA, foldedB;
    a = FoldedName(a, foldedA, utf8);
    b = FoldedName(b, foldedB, utf8);
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

// FNV-1a of the folded name, after a seed.
std::uint32_t FoldedHash(std::string_view name, std::uint64_t seed, bool utf8)
{
    thread_local std::string folded;
    name = FoldedName(name, folded, utf8);
    std::uint64_t h = 1469598103934665603ULL ^ (seed * 0x9E3779B97F4A7C15ULL);
    for (char c : name) {
        h ^= static_cast<unsigned char>(AsciiLower(c));
        h *= 1099511628211ULL;
    }
    return static_cast<std::uint32_t>(h ^ (h >> 32));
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

// Calls `line(trimmed)` for every line of the text that is not blank, in order.
template <class Line>
void ForEachFilledLine(std::string_view all, std::size_t pos, const Line& line)
{
    while (pos <= all.size()) {
        std::size_t end = all.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = all.size();
        const std::string_view trimmed = Trim(all.substr(pos, end - pos));
        pos = end + 1;
        if (!trimmed.empty())
            line(trimmed);
    }
}

bool IsSectionLine(std::string_view line)
{
    return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

} // namespace

std::string_view IniFile::Span(std::uint32_t start, std::uint32_t length) const
{
    return std::string_view(text_).substr(start, length & ~kWrittenKey);
}

bool IniFile::IsComment(const Line& line) const
{
    return !(line.length & kWrittenKey) && text_[line.start] == ';';
}

std::string_view IniFile::KeyOf(const Line& line) const
{
    const std::string_view span = Span(line.start, line.length);
    if (line.length & kWrittenKey)
        return span;
    const size_t eq = span.find('=');
    return eq == std::string_view::npos ? span : Trim(span.substr(0, eq));
}

std::string_view IniFile::ValueOf(const Line& line) const
{
    if (line.value != 0 && line.value != kNone)
        return values_[line.value - 1];
    if (line.length & kWrittenKey)
        return {};
    const std::string_view span = Span(line.start, line.length);
    const size_t eq = span.find('=');
    return eq == std::string_view::npos ? std::string_view() : Trim(span.substr(eq + 1));
}

std::uint32_t IniFile::SectionHash(std::uint32_t id) const
{
    return FoldedHash(Name(sections_[id]), 0, utf8_);
}

std::uint32_t IniFile::LineHash(std::uint32_t id) const
{
    const Line& line = lines_[id];
    return FoldedHash(KeyOf(line), std::uint64_t(line.section) + 1, utf8_);
}

std::uint32_t IniFile::FindSection(std::string_view name) const
{
    return sectionIndex_.Find(FoldedHash(name, 0, utf8_),
                              [&](std::uint32_t id) { return SameName(Name(sections_[id]), name, utf8_); });
}

std::uint32_t IniFile::FindKey(std::uint32_t section, std::string_view key) const
{
    return keyIndex_.Find(FoldedHash(key, std::uint64_t(section) + 1, utf8_), [&](std::uint32_t id) {
        return lines_[id].section == section && SameName(KeyOf(lines_[id]), key, utf8_);
    });
}

std::uint32_t IniFile::AppendText(std::string_view text)
{
    if (text_.size() + text.size() >= kWrittenKey)
        return kNone;
    const auto start = static_cast<std::uint32_t>(text_.size());
    text_ += text;
    return start;
}

std::uint32_t IniFile::AppendSection(std::uint32_t nameStart, std::uint32_t nameLength, bool indexed)
{
    const auto id = static_cast<std::uint32_t>(sections_.size());
    Section added;
    added.nameStart = nameStart;
    added.nameLength = nameLength;
    sections_.push_back(added);
    if (indexed)
        sectionIndex_.Insert(SectionHash(id), id);
    return id;
}

void IniFile::AddLine(std::uint32_t section, Line line)
{
    const auto id = static_cast<std::uint32_t>(lines_.size());
    line.section = section;
    line.next = kNone;
    lines_.push_back(line);
    std::uint32_t& first = section == kNone ? leadingFirst_ : sections_[section].first;
    std::uint32_t& last = section == kNone ? leadingLast_ : sections_[section].last;
    if (last == kNone)
        first = id;
    else
        lines_[last].next = id;
    last = id;
    if (section == kNone)
        return;
    if (IsComment(lines_[id])) {
        sections_[section].comments = true;
        return;
    }
    ++sections_[section].keys;
    // The first line of a key answers for it.
    if (FindKey(section, KeyOf(lines_[id])) == kNone)
        keyIndex_.Insert(LineHash(id), id);
}

void IniFile::EraseKey(std::uint32_t section, std::string_view key)
{
    const std::uint32_t found = FindKey(section, key);
    if (found == kNone)
        return;
    keyIndex_.Erase(LineHash(found), found);
    if (!LineIsUtf8(lines_[found]))
        --nonUtf8_;
    lines_[found].value = kNone;
    --sections_[section].keys;
    // A later line with the same key now comes first.
    for (std::uint32_t id = lines_[found].next; id != kNone; id = lines_[id].next) {
        const Line& line = lines_[id];
        if (line.value != kNone && !IsComment(line) && SameName(KeyOf(line), key, utf8_)) {
            keyIndex_.Insert(LineHash(id), id);
            break;
        }
    }
}

void IniFile::Clear()
{
    text_.clear();
    values_.clear();
    lines_.clear();
    sections_.clear();
    leadingFirst_ = leadingLast_ = kNone;
    sectionIndex_.Clear();
    keyIndex_.Clear();
    utf8_ = true;
    nonUtf8_ = 0;
}

void IniFile::Reindex()
{
    sectionIndex_.Clear();
    keyIndex_.Clear();
    // The first section of a name answers for it, as when read.
    for (std::uint32_t s = 0; s < sections_.size(); ++s) {
        Section& section = sections_[s];
        if (section.erased)
            continue;
        const std::uint32_t first = FindSection(Name(section));
        if (first == kNone) {
            sectionIndex_.Insert(SectionHash(s), s);
            continue;
        }
        if (repeated_ != IniRepeatedSection::JoinFirst)
            continue;
        // Its lines go on at the end of the first section's; its name is no more written.
        Section& joined = sections_[first];
        for (std::uint32_t id = section.first; id != kNone; id = lines_[id].next)
            lines_[id].section = first;
        if (section.first != kNone) {
            if (joined.last == kNone)
                joined.first = section.first;
            else
                lines_[joined.last].next = section.first;
            joined.last = section.last;
        }
        joined.keys += section.keys;
        joined.comments = joined.comments || section.comments;
        section.first = section.last = kNone;
        section.keys = 0;
        section.erased = true;
        if (!IsUtf8Text(Name(section)))
            --nonUtf8_;
    }
    // The first line of a key answers for it.
    for (std::uint32_t s = 0; s < sections_.size(); ++s) {
        if (sections_[s].erased)
            continue;
        for (std::uint32_t id = sections_[s].first; id != kNone; id = lines_[id].next) {
            const Line& line = lines_[id];
            if (line.value != kNone && !IsComment(line) && FindKey(s, KeyOf(line)) == kNone)
                keyIndex_.Insert(LineHash(id), id);
        }
    }
}

bool IniFile::LineIsUtf8(const Line& line) const
{
    if (IsComment(line))
        return IsUtf8Text(Span(line.start, line.length));
    return IsUtf8Text(KeyOf(line)) && IsUtf8Text(ValueOf(line));
}

void IniFile::CountNonUtf8()
{
    nonUtf8_ = 0;
    for (std::uint32_t id = leadingFirst_; id != kNone; id = lines_[id].next)
        nonUtf8_ += !LineIsUtf8(lines_[id]);
    for (const Section& section : sections_) {
        if (section.erased)
            continue;
        nonUtf8_ += !IsUtf8Text(Name(section));
        for (std::uint32_t id = section.first; id != kNone; id = lines_[id].next)
            if (lines_[id].value != kNone)
                nonUtf8_ += !LineIsUtf8(lines_[id]);
    }
}

void IniFile::SettleCoding()
{
    // Joining sections only takes names away, so this ends after two turns at most.
    while (utf8_ != (nonUtf8_ == 0)) {
        utf8_ = nonUtf8_ == 0;
        Reindex();
    }
}

bool IniFile::Load(const std::string& path, std::string* reason)
{
    Clear();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return !ec; // a missing file is an empty ini
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) {
        if (reason)
            *reason = std::strerror(errno);
        return false;
    }
    if (bytes.size() >= kWrittenKey) {
        if (reason)
            *reason = "the file is too large";
        return false;
    }
    text_ = std::move(bytes);
    Parse();
    return true;
}

void IniFile::LoadFromText(std::string_view text)
{
    Clear();
    if (text.size() >= kWrittenKey)
        return;
    text_.assign(text);
    Parse();
}

void IniFile::Parse()
{
    const std::string_view all(text_);
    // One encoding for every name of the file: a name's own bytes may look like
    // UTF-8 by chance in a windows-1251 file.
    utf8_ = IsUtf8Text(all);
    // An editor's UTF-8 mark would hide the first section line.
    const std::size_t start = all.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;

    // Counted first, so that blank lines and comments take no room in the
    // indexes and nothing is reserved twice over.
    std::size_t sections = 0;
    std::size_t entries = 0;
    std::size_t commentRuns = 0;
    bool inSection = false;
    bool afterComment = false;
    ForEachFilledLine(all, start, [&](std::string_view line) {
        const bool comment = line.front() == ';';
        if (IsSectionLine(line)) {
            ++sections;
            inSection = true;
        } else if (comment) {
            commentRuns += !afterComment;
        } else if (inSection) {
            ++entries;
        }
        afterComment = comment && !IsSectionLine(line);
    });
    sections_.reserve(sections);
    lines_.reserve(entries + commentRuns);
    keyIndex_.Reserve(entries);

    std::uint32_t current = kNone;
    inSection = false;
    // The comment line that the next comment line joins: a run of comment lines,
    // blank lines between them included, is kept as one line (ToText writes its
    // lines one by one).
    std::uint32_t openComment = kNone;
    ForEachFilledLine(all, start, [&](std::string_view line) {
        const auto at = static_cast<std::uint32_t>(line.data() - all.data());
        if (IsSectionLine(line)) {
            openComment = kNone;
            const std::string_view name = Trim(line.substr(1, line.size() - 2));
            const std::uint32_t first = FindSection(name);
            if (first != kNone && repeated_ == IniRepeatedSection::JoinFirst)
                current = first;
            else
                current = AppendSection(static_cast<std::uint32_t>(name.data() - all.data()),
                                        static_cast<std::uint32_t>(name.size()), first == kNone);
            inSection = true;
            return;
        }
        const bool comment = line.front() == ';';
        if (!comment) {
            openComment = kNone;
            if (!inSection)
                return; // before the first section and no comment
        }
        if (comment && openComment != kNone) {
            lines_[openComment].length = at + static_cast<std::uint32_t>(line.size()) - lines_[openComment].start;
            return;
        }
        Line entry;
        entry.start = at;
        entry.length = static_cast<std::uint32_t>(line.size());
        AddLine(current, entry);
        if (comment)
            openComment = static_cast<std::uint32_t>(lines_.size() - 1);
    });
    // The lines dropped (before the first section, a repeated section's line) are not
    // written back: what is kept decides.
    if (!utf8_) {
        CountNonUtf8();
        SettleCoding();
    }
}

void IniFile::AppendComment(std::string& out, const Line& line) const
{
    ForEachFilledLine(Span(line.start, line.length), 0, [&](std::string_view comment) {
        out += comment;
        out += '\n';
    });
}

std::string IniFile::ToText() const
{
    std::string out;
    for (std::uint32_t id = leadingFirst_; id != kNone; id = lines_[id].next)
        AppendComment(out, lines_[id]);
    bool first = true;
    for (const Section& section : sections_) {
        if (section.erased)
            continue;
        if (!first)
            out += '\n';
        first = false;
        out += '[';
        out += Name(section);
        out += "]\n";
        for (std::uint32_t id = section.first; id != kNone; id = lines_[id].next) {
            const Line& line = lines_[id];
            if (line.value == kNone)
                continue;
            if (IsComment(line)) {
                AppendComment(out, line);
            } else {
                out += KeyOf(line);
                out += '=';
                out += ValueOf(line);
                out += '\n';
            }
        }
    }
    return out;
}

bool IniFile::Save(const std::string& path, std::string* reason) const
{
    return WriteFileAtomically(path, ToText(), reason);
}

bool IniFile::SectionExists(std::string_view section) const
{
    return FindSection(section) != kNone;
}

bool IniFile::KeyExists(std::string_view section, std::string_view key) const
{
    const std::uint32_t s = FindSection(section);
    return s != kNone && FindKey(s, key) != kNone;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const
{
    const std::uint32_t s = FindSection(section);
    const std::uint32_t line = s == kNone ? kNone : FindKey(s, key);
    return std::string(line == kNone ? defaultValue : ValueOf(lines_[line]));
}

std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key, std::int32_t defaultValue) const
{
    const std::uint32_t s = FindSection(section);
    const std::uint32_t line = s == kNone ? kNone : FindKey(s, key);
    if (line == kNone)
        return defaultValue;
    std::string_view text = ValueOf(lines_[line]);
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
    const std::uint32_t s = FindSection(section);
    const std::uint32_t line = s == kNone ? kNone : FindKey(s, key);
    if (line == kNone)
        return defaultValue;
    const std::string_view value = ValueOf(lines_[line]);
    if (value.empty())
        return defaultValue;
    return value.front() == '1';
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    if (key.empty())
        return;
    if (value.empty()) {
        // The key goes, its section stays even when left empty.
        if (const std::uint32_t s = FindSection(section); s != kNone)
            EraseKey(s, key);
        SettleCoding();
        return;
    }
    // A windows-1251 text makes the file windows-1251 when it is read back, so
    // its names fold so from now on (SettleCoding undoes it when the text is not kept).
    if (utf8_ && !(IsUtf8Text(section) && IsUtf8Text(key) && IsUtf8Text(value))) {
        utf8_ = false;
        Reindex();
    }
    // Looked up as it is stored, so a name with a line end finds the section
    // it made before instead of making another of the same name.
    const std::string name = OneLine(section);
    std::uint32_t s = FindSection(name);
    if (s == kNone) {
        const std::uint32_t start = AppendText(name);
        if (start == kNone) {
            SettleCoding();
            return; // past 4 GB of text: nothing more is taken
        }
        s = AppendSection(start, static_cast<std::uint32_t>(name.size()));
        nonUtf8_ += !IsUtf8Text(name);
    }
    const std::uint32_t found = FindKey(s, key);
    values_.push_back(OneLine(value));
    if (found != kNone) {
        nonUtf8_ -= !LineIsUtf8(lines_[found]);
        lines_[found].value = static_cast<std::uint32_t>(values_.size());
        nonUtf8_ += !LineIsUtf8(lines_[found]);
        SettleCoding();
        return;
    }
    const std::string stored = OneLine(key);
    const std::uint32_t start = AppendText(stored);
    if (start == kNone) {
        values_.pop_back();
        SettleCoding();
        return;
    }
    Line entry;
    entry.start = start;
    entry.length = static_cast<std::uint32_t>(stored.size()) | kWrittenKey;
    entry.value = static_cast<std::uint32_t>(values_.size());
    AddLine(s, entry);
    nonUtf8_ += !LineIsUtf8(entry);
    SettleCoding();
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
    const std::uint32_t s = FindSection(section);
    if (s == kNone || FindKey(s, key) == kNone)
        return;
    EraseKey(s, key);
    // The section line goes with its last key, unless the user's comment
    // lines stand in it: they stay where they are.
    Section& found = sections_[s];
    if (found.keys == 0 && !found.comments) {
        sectionIndex_.Erase(SectionHash(s), s);
        found.erased = true;
        nonUtf8_ -= !IsUtf8Text(Name(found));
        // A section of the same name that stood apart now answers for it.
        if (repeated_ == IniRepeatedSection::StandApart)
            for (auto id = s + 1; id < sections_.size(); ++id)
                if (!sections_[id].erased && SameName(Name(sections_[id]), Name(sections_[s]), utf8_)) {
                    sectionIndex_.Insert(SectionHash(id), id);
                    break;
                }
    }
    SettleCoding();
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const
{
    std::vector<std::string> keys;
    const std::uint32_t s = FindSection(section);
    if (s == kNone)
        return keys;
    keys.reserve(sections_[s].keys);
    for (std::uint32_t id = sections_[s].first; id != kNone; id = lines_[id].next) {
        const Line& line = lines_[id];
        if (line.value != kNone && !IsComment(line))
            keys.emplace_back(KeyOf(line));
    }
    return keys;
}

std::vector<std::string> IniFile::ReadSections() const
{
    std::vector<std::string> names;
    for (const Section& s : sections_)
        if (!s.erased)
            names.emplace_back(Name(s));
    return names;
}

std::size_t IniFile::KeyCount(std::string_view section) const
{
    const std::uint32_t s = FindSection(section);
    return s == kNone ? 0 : sections_[s].keys;
}
