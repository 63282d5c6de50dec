// The name=value lookup shared by the abonents book and the codes/types list:
// a line answers for the text before its first "=", compared without regard to
// letter case, and the first such line counts even when its value is empty.
// A key is folded by what it really is (StoredText): a windows-1251 key, as
// the collection of unnamed numbers writes from bill texts, answers for the
// same letters in UTF-8 and the other way round.
#pragma once

#include "util/IdHashTable.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The key a text is looked up by: ComparableKey, letter case folded in either
// encoding ("ё" stays apart from "е").
std::string FoldNameKey(std::string_view text);

// The text before the first "=" of a line, or the whole line without one.
std::string_view NameOfLine(std::string_view line);
// The text after the first "=", or empty without one.
std::string_view ValueOfLine(std::string_view line);

// A hash index over the lines, built once, that answers as a scan from the top
// would: the first line whose key matches gives the value. The lines are kept
// as one text and the index holds line numbers, so a large book costs little
// more than its text.
class TNameValueLookup {
public:
    TNameValueLookup() = default;
    explicit TNameValueLookup(const std::vector<std::string>& lines);

    // Loads the file's lines, converting windows-1251 to UTF-8 unless
    // `fileIsUtf8`. A missing or unreadable file gives an empty lookup;
    // `readOk` (when given) tells whether the file could be read.
    static TNameValueLookup FromFile(const std::string& path, bool fileIsUtf8, bool* readOk = nullptr);

    // The value of the first line whose key matches; empty when there is none
    // or when that first line's value is empty. The text is a buffer of the
    // object, good until the next call: one thread at a time.
    const std::string& Find(std::string_view key) const;

    // The lines, made on each call.
    std::vector<std::string> Lines() const;
    bool HasLines() const { return !text_.empty(); }
    std::size_t Size() const { return index_.Count(); }

private:
    // Takes `text`, lines cut as ReadTextLines cuts them, and indexes them.
    // Ids are numbers of the indexed lines, in file order.
    void TakeText(std::string text);
    std::string_view Line(std::size_t id) const;
    std::uint32_t FindLine(std::string_view foldedKey, std::uint32_t hash) const;

    std::string text_;                  // the lines, each followed by LF
    std::vector<std::uint32_t> starts_; // where the first line of each key begins in text_
    IdHashTable index_;                 // the first line of each folded key
    mutable std::string foldBuffer_;
    mutable std::string lineKeyBuffer_;
    mutable std::string found_;
};
