/*
 * Reads and changes the abonents book through IniFile, and resolves numbers to names through a
 * TAbonentLookup built from that book. A lookup first tries the number as written, then in
 * phone-code mode 1 a ten-character key behind each of its usual prefixes. Each write function
 * loads the book through LoadBookForChange, changes the section in memory and saves once, so a
 * failed step leaves the file as it was. TNoNameCollector gathers placeholder lines for numbers
 * that nothing names. AddNoNameNumbersFromTable or AddNoNameNumbersFromList feeds it, and
 * WriteNoNameNumbers stores what it collected.
 */
#include "app/core/AbonentsBook.h"

#include "app/core/CodePages.h"
#include "dbf/TDbf.h"
#include "util/DataFiles.h"
#include "util/IniFile.h"

#include <filesystem>
#include <system_error>

namespace {

// The version header step before each change of the book, then the book read
// as an ini file. The header line creates a missing book; on an existing one
// it stays only until the ini rewrite drops it. Both writes are atomic.
bool LoadBookForChange(const std::string& path, IniFile& ini, std::string* reason)
{
    WriteVersionHeader(path, kVersionText, ""); // a failure here is ignored
    if (ini.Load(path, reason))
        return true;
    if (reason)
        *reason = "the book cannot be read: " + *reason;
    return false;
}

// Counts bytes for windows-1251 text. For UTF-8 it counts every byte that is not a continuation
// byte (10xxxxxx), so a two-byte Cyrillic letter counts once and "+7" counts two.
std::size_t CharCount(std::string_view text, bool utf8)
{
    if (!utf8)
        return text.size();
    std::size_t n = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

} // namespace

TAbonentLookup LoadAbonentLookup(const std::string& path, bool saveFileInUTF8)
{
    return TAbonentLookup::FromFile(path, saveFileInUTF8);
}

std::string FindAbonentName(const std::string& number, const std::string& townCode, int modePhoneCode,
                            const TAbonentLookup& lookup)
{
    if (number.empty() || number[0] == 'S')
        return {};
    // The number exactly as written is tried first; the variants are built only when that finds
    // nothing.
    if (const auto& name = lookup.Find(number); !name.empty())
        return name;
    return FindAbonentNameByVariants(number, townCode, modePhoneCode, lookup);
}

std::string FindAbonentNameByVariants(const std::string& number, const std::string& townCode, int modePhoneCode,
                                      const TAbonentLookup& lookup)
{
    // Variants are tried only in phone-code mode 1.
    if (number.empty() || number[0] == 'S' || modePhoneCode != 1)
        return {};
    std::string s = number;
    // A local number gets the town code in front: "1234567" with town code "495" becomes
    // "4951234567", while an 11-character "89161234567" keeps its length.
    if (s.size() >= 5 && s.size() <= 8)
        s = townCode + number;
    // Nine characters or fewer cannot give a ten-character key, so no variant is tried.
    if (s.size() <= 9)
        return {};
    // "89161234567" gives the key "9161234567", which is tried bare and behind "7", "+7" and "8".
    // The "8" form equals the number and is skipped.
    const std::string key = s.substr(s.size() - 10);
    static const char* const prefixes[] = {"", "7", "+7", "8"};
    std::string variant;
    for (const char* prefix : prefixes) {
        variant.assign(prefix);
        variant += key;
        // A form equal to the number was looked up already and named nothing.
        if (variant == number)
            continue;
        if (const auto& name = lookup.Find(variant); !name.empty())
            return name;
    }
    return {};
}

bool IsSafeAbonentNumber(std::string_view number)
{
    // A '=' would split the text into another key and value, and a line break would start a new
    // line.
    if (number.find_first_of("=\r\n") != std::string_view::npos)
        return false;
    // The reader looks at a line without its leading blanks.
    const auto first = number.find_first_not_of(" \t");
    // A first non-blank '[' would read back as a section header and a ';' as a comment line; an
    // all-blank number passes.
    return first == std::string_view::npos || (number[first] != '[' && number[first] != ';');
}

std::vector<TAbonentEntry> LoadAbonentsBookEntries(const std::string& path, bool saveFileInUTF8, bool* readOk)
{
    std::vector<TAbonentEntry> entries;
    IniFile ini;
    const bool ok = ini.Load(path);
    if (readOk)
        *readOk = ok;
    if (!ok)
        return entries;
    // Reserving room for the section's key count avoids regrowth. Names are converted to UTF-8
    // only when the file holds windows-1251.
    entries.reserve(ini.KeyCount(kAbonentsSection));
    ini.ForEachEntry(kAbonentsSection, [&](std::string_view key, std::string_view value) {
        entries.push_back(
            {std::string(key), saveFileInUTF8 ? std::string(value) : ConvertCoding(value, cmWin1251ToUtf8)});
    });
    return entries;
}

std::optional<std::vector<std::string>> LoadAbonentNumbers(const std::string& path)
{
    // The existence check comes first, so a missing book gives nullopt rather than an empty list.
    if (!FileExists(path))
        return std::nullopt;
    IniFile ini;
    if (!ini.Load(path))
        return std::nullopt;
    return ini.ReadSection(kAbonentsSection);
}

TAbonentWrite TryWriteAbonentEntry(const std::string& path, const std::string& oldNumber,
                                   const std::string& number, const std::string& nameUtf8, bool namesInUtf8,
                                   std::string* reason)
{
    // The conversion and its check come before the book is touched, so a refusal writes nothing,
    // not even the version header.
    const std::string name = namesInUtf8 ? nameUtf8 : ConvertCoding(nameUtf8, cmUtf8ToWin1251);
    // An empty value would remove the entry rather than name it.
    if (name.empty() && !nameUtf8.empty())
        return TAbonentWrite::NameRefused;
    IniFile ini;
    if (!LoadBookForChange(path, ini, reason))
        return TAbonentWrite::NotWritten;
    // One line goes: the dialog shows a row per line, and the rows it still
    // shows are the lines left.
    if (!oldNumber.empty())
        ini.DeleteKey(kAbonentsSection, oldNumber);
    ini.WriteString(kAbonentsSection, number, name);
    return ini.Save(path, reason) ? TAbonentWrite::Written : TAbonentWrite::NotWritten;
}

bool WriteAbonentEntry(const std::string& path, const std::string& oldNumber, const std::string& number,
                       const std::string& nameUtf8, bool namesInUtf8)
{
    // Both NameRefused and NotWritten come out as false here, and no reason is asked for.
    return TryWriteAbonentEntry(path, oldNumber, number, nameUtf8, namesInUtf8) == TAbonentWrite::Written;
}

bool DeleteAbonentEntry(const std::string& path, const std::string& number, std::string* reason)
{
    IniFile ini;
    if (!LoadBookForChange(path, ini, reason))
        return false;
    // Deleting a key the book does not hold changes nothing.
    if (!ini.KeyExists(kAbonentsSection, number))
        return true;
    ini.DeleteKey(kAbonentsSection, number);
    return ini.Save(path, reason);
}

TNoNameCollector::TNoNameCollector(const TAbonentLookup& lookup, const TNoNameOptions& options, int minLength,
                                   bool textsAreUtf8)
    : lookup_(lookup),
      options_(options),
      minLength_(minLength),
      utf8_(textsAreUtf8)
{
}

void TNoNameCollector::Add(std::string_view number, std::string_view name)
{
    if (!name.empty())
        return;
    const std::size_t length = CharCount(number, utf8_);
    // A negative minimum counts as zero, so the length check then rejects no number.
    if (length < static_cast<std::size_t>(minLength_ < 0 ? 0 : minLength_))
        return;
    // number_ is a member reused across calls, so assign keeps its capacity for the std::string
    // that FindAbonentName takes.
    number_.assign(number);
    // A number already named under any of its forms gets no placeholder.
    if (!FindAbonentName(number_, options_.PhoneCodeTown, options_.modePhoneCode, lookup_).empty())
        return;
    // A number that would not read back as one key line is left out of the book.
    if (!IsSafeAbonentNumber(number_))
        return;
    std::string key;
    // In mode 1 a short local number is stored in full form: "1234567" with town code "495" gives
    // "+74951234567". Longer numbers go in as read.
    if (options_.modePhoneCode == 1 && length < 8)
        key = "+7" + options_.PhoneCodeTown + number_;
    else
        key = number_;
    // seen_ holds the keys already collected. A number repeated over many rows, or two forms that
    // give one key, yield a single line.
    if (!seen_.insert(key).second)
        return;
    lines_.push_back(key + "=" + options_.NoNameAbonent);
}

TNoNameCollection AddNoNameNumbersFromTable(TDbf& table, int nameFieldIndex, int minLength,
                                            const TNoNameOptions& options, const std::string& bookPath,
                                            bool saveFileInUTF8)
{
    TNoNameCollection result;
    // The index must leave a number field before it and lie inside the table.
    if (!table.Active() || nameFieldIndex < 1 || nameFieldIndex >= table.FieldCount())
        return result;
    if (!FileExists(bookPath)) {
        result.BookMissing = true;
        // A missing book leaves the table on its first record.
        table.First();
        return result;
    }
    const TAbonentLookup lookup = LoadAbonentLookup(bookPath, saveFileInUTF8);
    // Table texts are windows-1251, so lengths are counted in bytes.
    TNoNameCollector collector(lookup, options, minLength, false);
    for (table.First(); !table.Eof(); table.Next())
        collector.Add(table.FieldView(nameFieldIndex - 1), table.FieldView(nameFieldIndex));
    result.Lines = collector.Lines();
    return result;
}

TNoNameCollection AddNoNameNumbersFromList(int rowCount, const TListCell& cell, int nameColumn, int minLength,
                                           const TNoNameOptions& options, const std::string& bookPath,
                                           bool saveFileInUTF8)
{
    TNoNameCollection result;
    if (nameColumn < 1)
        return result;
    // There is no existence check here: a missing file gives an empty lookup, so every unnamed
    // number that passes the other checks is collected.
    const TAbonentLookup lookup = LoadAbonentLookup(bookPath, saveFileInUTF8);
    // List-view texts are UTF-8, so lengths count characters.
    TNoNameCollector collector(lookup, options, minLength, true);
    for (int row = 0; row < rowCount; ++row)
        collector.Add(cell(row, nameColumn - 1), cell(row, nameColumn));
    result.Lines = collector.Lines();
    return result;
}

bool WriteNoNameNumbers(const std::string& path, const std::vector<std::string>& lines,
                        const std::string& noNameAbonent, bool saveFileInUTF8, std::vector<std::string>* numbers)
{
    // An empty collection returns false before the book is loaded, so no version header is
    // written.
    if (lines.empty())
        return false;
    IniFile ini;
    if (!LoadBookForChange(path, ini, nullptr))
        return false;
    // The placeholder is windows-1251, as the language file holds it, and is converted only when
    // the book stores UTF-8.
    const std::string value = saveFileInUTF8 ? ConvertCoding(noNameAbonent, cmWin1251ToUtf8) : noNameAbonent;
    // An empty placeholder would remove a number that stands in the book with
    // an empty name; such a line is kept.
    if (!value.empty())
        for (const auto& line : lines)
            ini.WriteString(kAbonentsSection, NameOfLine(line), value);
    // The book is saved even when the placeholder is empty and no key changed.
    if (!ini.Save(path))
        return false;
    if (numbers)
        *numbers = ini.ReadSection(kAbonentsSection);
    return true;
}
