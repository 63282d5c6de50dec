#pragma once
// A small ini reader and writer on byte strings, for "settings.ini" and
// "abonents.dat". Its behaviour is the one those files rely on:
// - section and key names match without regard to ASCII letter case and keep
//   the spelling they were first written with;
// - of two equal keys the first wins; repeated section lines merge into the
//   first section of that name;
// - only lines that begin with ";" are comments; they stay where they are;
// - lines before the first section are dropped unless they are comments;
// - blanks around keys and values are dropped when read;
// - writing an empty value removes the key (its section stays);
// - deleting a key removes the section too when no other key is left in it;
// - the file is written as "key=value" lines, a blank line between
//   sections, LF line ends, all at once through a temporary file and a rename;
// - a leading UTF-8 byte-order mark is ignored when read; a line end inside
//   a written name or value becomes a blank, so an entry stays one line.
// No Qt: the standard library and the file routines of CodePages.h.

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class IniFile {
public:
    IniFile() = default;
    IniFile(const IniFile& other);
    IniFile& operator=(const IniFile& other);
    IniFile(IniFile&&) = default;
    IniFile& operator=(IniFile&&) = default;

    // Reads the file; a missing file gives an empty ini. Returns false only
    // when the file exists but cannot be read (the content is then empty;
    // `reason` says why).
    bool Load(const std::string& path, std::string* reason = nullptr);
    // Parses a text as the content of a file.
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
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    // A value that is no whole decimal number within 32 bits (empty included)
    // gives the default.
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t defaultValue) const;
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

private:
    struct Line {
        bool comment = false;
        std::string key;   // the whole line for a comment
        std::string value;
    };
    using LineList = std::list<Line>;
    struct Section {
        std::string name;
        LineList lines;
        // Folded key -> its first line, so that large sections ("abonents.dat")
        // are read and written without scanning.
        std::unordered_map<std::string, LineList::iterator> firstByKey;

        Section() = default;
        Section(const Section& other);
        Section& operator=(const Section& other);
        Section(Section&&) = default;
        Section& operator=(Section&&) = default;
        void RebuildIndex();
    };

    Section* FindSection(std::string_view name);
    const Section* FindSection(std::string_view name) const;
    static const Line* FindKey(const Section& section, std::string_view key);
    static void AddLine(Section& section, Line line);
    static void EraseKey(Section& section, std::string_view key);

    Section& AppendSection(std::string name);
    void RebuildSectionIndex();

    std::vector<std::string> leadingComments_;
    std::list<Section> sections_;
    // Folded section name -> its section, so that a file of many sections
    // loads in linear time.
    std::unordered_map<std::string, Section*> sectionByName_;
};
