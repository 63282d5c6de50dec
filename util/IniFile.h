#pragma once
// The ini reader and writer on byte strings: "settings.ini", "abonents.dat"
// and the ini files of the data-file helpers. Its behaviour is the one those
// files rely on:
// - section and key names match without regard to letter case (Russian letters
//   too, in the file's encoding: UTF-8 when all the text it would write is valid
//   UTF-8, else windows-1251, decided again after every change, so that it answers
//   as its text read back; "ё" and "е" stay apart) and keep the spelling they were
//   first written with;
// - of two equal keys the first wins; a repeated section line does what the
//   reader's IniRepeatedSection says;
// - only lines that begin with ";" are comments; they stay where they are;
// - lines before the first section are dropped unless they are comments;
// - blanks around keys and values are dropped when read;
// - writing an empty value removes the key (its section stays);
// - deleting a key removes the section too when no other key is left in it;
// - the file is written as "key=value" lines, a blank line between
//   sections, LF line ends, all at once through a temporary file and a rename;
// - a leading UTF-8 byte-order mark is ignored when read; a line end inside
//   a written name or value becomes a blank, so an entry stays one line.
// No Qt: the standard library and util's file routines.

#include "util/IdHashTable.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a section line does whose name an earlier section line already has.
enum class IniRepeatedSection : std::uint8_t {
    // Its lines join the first section of that name: the settings file and
    // the abonents book.
    JoinFirst,
    // It stays a section of its own, listed again by ReadSections and written
    // back apart, while the first section of the name answers every look-up:
    // the data-file helpers' reading.
    StandApart,
};

class IniFile {
public:
    explicit IniFile(IniRepeatedSection repeated = IniRepeatedSection::JoinFirst)
        : repeated_(repeated)
    {
    }

    // Reads the file; a missing file gives an empty ini. Returns false only
    // when the file exists but cannot be read, or holds 4 GB or more (the
    // content is then empty; `reason` says why).
    bool Load(const std::string& path, std::string* reason = nullptr);
    // Parses a text as the content of a file (a text of 4 GB or more gives
    // an empty ini).
    void LoadFromText(std::string_view text);

    // The whole content as it would be written.
    std::string ToText() const;
    // Writes the whole content to `path` atomically; false on failure (the
    // old file then stays as it was; `reason` says why).
    bool Save(const std::string& path, std::string* reason = nullptr) const;

    bool SectionExists(std::string_view section) const;
    bool KeyExists(std::string_view section, std::string_view key) const;

    // A missing key gives the default; a present key with an empty value
    // gives the empty text.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    // A value that is no whole decimal number within 32 bits (empty included)
    // gives the default.
    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t defaultValue) const;
    // An empty or missing value gives the default; otherwise true exactly when
    // the value begins with "1".
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

    // Replaces the value where the key stands or appends the key to its
    // section (the section is appended when missing). An empty value removes
    // the key instead and creates nothing.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    // Written as "1" or "0".
    void WriteBool(std::string_view section, std::string_view key, bool value);

    // Removes the key's line, and the section when no key is left in it
    // (comments do not keep a section). A missing key changes nothing.
    void DeleteKey(std::string_view section, std::string_view key);

    // The section's keys in file order, comments left out.
    std::vector<std::string> ReadSection(std::string_view section) const;
    // Section names in file order.
    std::vector<std::string> ReadSections() const;
    // Each key of ReadSection with the value ReadString gives for it, in
    // file order, without copying the section: `entry(key, value)`. Returns
    // how many there were.
    template <class Entry>
    std::size_t ForEachEntry(std::string_view section, const Entry& entry) const
    {
        const std::uint32_t s = FindSection(section);
        if (s == kNone)
            return 0;
        std::size_t count = 0;
        for (std::uint32_t id = sections_[s].first; id != kNone; id = lines_[id].next) {
            const Line& line = lines_[id];
            if (line.value == kNone || IsComment(line))
                continue;
            const std::string_view key = KeyOf(line);
            entry(key, ValueOf(lines_[FindKey(s, key)]));
            ++count;
        }
        return count;
    }
    // How many keys ReadSection gives.
    std::size_t KeyCount(std::string_view section) const;

private:
    // A large file ("abonents.dat") is kept as its own text and a few
    // integers a line, so reading it holds little more than the file.
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;
    static constexpr std::uint32_t kWrittenKey = 0x80000000; // in Line::length
    struct Line {
        std::uint32_t start = 0;  // the trimmed line in text_ (a run of comment lines), or a written key
        std::uint32_t length = 0; // with kWrittenKey: the span is the key alone
        std::uint32_t next = kNone;
        std::uint32_t section = kNone;
        std::uint32_t value = 0; // 0: as the line has it; kNone: erased; n: values_[n - 1]
    };
    struct Section {
        std::uint32_t nameStart = 0;
        std::uint32_t nameLength = 0;
        std::uint32_t first = kNone;
        std::uint32_t last = kNone;
        std::uint32_t keys = 0; // entry lines not erased
        bool comments = false;
        bool erased = false;
    };

    std::string_view Span(std::uint32_t start, std::uint32_t length) const;
    std::string_view Name(const Section& section) const { return Span(section.nameStart, section.nameLength); }
    bool IsComment(const Line& line) const;
    std::string_view KeyOf(const Line& line) const;
    std::string_view ValueOf(const Line& line) const;

    std::uint32_t SectionHash(std::uint32_t id) const;
    std::uint32_t LineHash(std::uint32_t id) const;
    std::uint32_t FindSection(std::string_view name) const;
    std::uint32_t FindKey(std::uint32_t section, std::string_view key) const;
    // Appends text to text_; kNone when it would not fit.
    std::uint32_t AppendText(std::string_view text);
    // `indexed`: the section answers look-ups of its name.
    std::uint32_t AppendSection(std::uint32_t nameStart, std::uint32_t nameLength, bool indexed = true);
    void AddLine(std::uint32_t section, Line line);
    void EraseKey(std::uint32_t section, std::string_view key);
    void Clear();
    // Indexes every section and key again, folded by utf8_; a section whose name now
    // matches an earlier one's joins it, as it would when read (IniRepeatedSection::JoinFirst).
    void Reindex();
    // Whether the text a line writes (a key and its value, or comments) is valid UTF-8.
    bool LineIsUtf8(const Line& line) const;
    // Counts the written names, values and comments that are not valid UTF-8.
    void CountNonUtf8();
    // Folds by what the text as written would be read as, after a change of it.
    void SettleCoding();
    // Writes a comment line, which may be a run of them, one line each.
    void AppendComment(std::string& out, const Line& line) const;
    // Cuts text_ into sections and lines.
    void Parse();

    std::string text_; // the file's text, then the names and keys written since
    std::vector<std::string> values_;
    std::vector<Line> lines_;
    std::vector<Section> sections_;
    std::uint32_t leadingFirst_ = kNone; // comments before the first section
    std::uint32_t leadingLast_ = kNone;
    IdHashTable sectionIndex_; // by folded name
    IdHashTable keyIndex_;     // the first line of each folded key of a section
    IniRepeatedSection repeated_ = IniRepeatedSection::JoinFirst;
    // Names fold as UTF-8 when the whole text as written (ToText) is valid UTF-8, else as
    // windows-1251, so the object and its text read back fold alike.
    bool utf8_ = true;
    // The written names, values and comments that are not valid UTF-8: utf8_ when none.
    std::uint32_t nonUtf8_ = 0;
};
