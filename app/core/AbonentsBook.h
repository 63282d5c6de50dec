// The abonents book "abonents.dat": an ini file whose section "Abonents" holds
// one line number=name per abonent, names windows-1251 on disk unless
// SaveFileInUTF8, UTF-8 in the interface. The number lookup, the collection of
// unnamed numbers and the single-entry writes of the book dialog.
#pragma once

#include "app/core/NameValueLookup.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class TDbf;

inline constexpr const char* kAbonentsFileName = "abonents.dat";
inline constexpr const char* kAbonentsSection = "Abonents";
inline constexpr const char* kVersionText = "Ralvint v.2.3.3.68";
// Shown when the book cannot be written (the file keeps its old content).
inline constexpr const char* kAbonentsWriteErrorMsg = "Error on write Abonents Book!";
// Shown when a name would be stored empty in windows-1251 (the book is not changed).
inline constexpr const char* kAbonentNameRefusedMsg =
    "The name can't be written in windows-1251: the Abonents Book is not changed!";
// Shown when the collection from the record table finds no book to read.
inline constexpr const char* kAbonentsOpenErrorMsg = "Can't open file \"abonents.dat\"!";

// The lookup list: the book's lines as UTF-8, indexed once per operation.
using TAbonentLookup = TNameValueLookup;

// Loads the lookup list; a missing file gives an empty list.
TAbonentLookup LoadAbonentLookup(const std::string& path, bool saveFileInUTF8);

// The name of a number: the number as it is, then in phone-code mode 1 the
// last ten digits (after the town code for 5..8 characters) bare and behind
// "7", "+7" and "8". Empty when nothing names it; numbers beginning with an
// upper-case "S" (charge rows) are never named.
std::string FindAbonentName(const std::string& number, const std::string& townCode, int modePhoneCode,
                            const TAbonentLookup& lookup);
// The same for a caller that has just looked the number itself up and found nothing.
std::string FindAbonentNameByVariants(const std::string& number, const std::string& townCode, int modePhoneCode,
                                      const TAbonentLookup& lookup);

// A number that can stand as a key line of the ini file: no "=", no line
// break, not beginning with "[" or ";" (after leading blanks).
bool IsSafeAbonentNumber(std::string_view number);

struct TAbonentEntry {
    std::string Number;
    std::string Name; // UTF-8
};

// The entries of the section in file order (a repeated key shows the value
// of its first line). A missing file gives none; `readOk` is false when an
// existing file could not be read.
std::vector<TAbonentEntry> LoadAbonentsBookEntries(const std::string& path, bool saveFileInUTF8,
                                                   bool* readOk = nullptr);

// The section's keys in file order, for cbFilterNumber; nothing when the file
// is missing or unreadable (the combo then keeps its items).
std::optional<std::vector<std::string>> LoadAbonentNumbers(const std::string& path);

// Writes number=name (name given as UTF-8, stored in windows-1251 unless
// `namesInUtf8`), first removing the first line of `oldNumber` when it is not empty. The whole
// change is one atomic rewrite: false when the book could not be read or
// written, or when a name would be stored empty (windows-1251 lacks all its
// characters), and then the file is as it was before.
bool WriteAbonentEntry(const std::string& path, const std::string& oldNumber, const std::string& number,
                       const std::string& nameUtf8, bool namesInUtf8);
// The same, telling what failed; for `NotWritten`, `reason` says why.
enum class TAbonentWrite { Written, NameRefused, NotWritten };
TAbonentWrite TryWriteAbonentEntry(const std::string& path, const std::string& oldNumber,
                                   const std::string& number, const std::string& nameUtf8, bool namesInUtf8,
                                   std::string* reason = nullptr);

// Removes the first line of the number (and the section with its last key). A missing
// file is created holding only the version header line. False when the book
// could not be read or written, and `reason` then says why.
bool DeleteAbonentEntry(const std::string& path, const std::string& number, std::string* reason = nullptr);

// What the placeholder lines are made of.
struct TNoNameOptions {
    std::string PhoneCodeTown;
    int modePhoneCode = 0;
    std::string NoNameAbonent; // windows-1251, as the language file holds it
};

// Collects the lines number=placeholder of numbers that have no name, once
// each, in the order first seen.
class TNoNameCollector {
public:
    // `textsAreUtf8`: lengths count UTF-8 characters (list-view texts) rather
    // than bytes (windows-1251 table texts).
    TNoNameCollector(const TAbonentLookup& lookup, const TNoNameOptions& options, int minLength,
                     bool textsAreUtf8);

    void Add(std::string_view number, std::string_view name);
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    const TAbonentLookup& lookup_;
    const TNoNameOptions& options_;
    int minLength_;
    bool utf8_;
    std::string number_;
    std::vector<std::string> lines_;
    std::unordered_set<std::string> seen_;
};

struct TNoNameCollection {
    bool BookMissing = false; // the table variant found no book: nothing was collected
    std::vector<std::string> Lines;
};

// Over the records of the open table from the first; the number field is the
// one before `nameFieldIndex`. The table is left after its last record (on
// its first when the book is missing).
TNoNameCollection AddNoNameNumbersFromTable(TDbf& table, int nameFieldIndex, int minLength,
                                            const TNoNameOptions& options, const std::string& bookPath,
                                            bool saveFileInUTF8);

// Over `rowCount` rows of a list; `cell(row, column)` gives the UTF-8 text of
// a sub-item, and the number column is the one before `nameColumn`. A missing
// book names no number.
using TListCell = std::function<std::string(int row, int column)>;
TNoNameCollection AddNoNameNumbersFromList(int rowCount, const TListCell& cell, int nameColumn, int minLength,
                                           const TNoNameOptions& options, const std::string& bookPath,
                                           bool saveFileInUTF8);

// Applies the collected lines to the book in memory (a key already there gets
// the placeholder where it stands, a new key goes to the end) and writes the
// file once. Nothing happens for an empty collection. An empty placeholder
// adds nothing and removes nothing. On success the section's keys are put into
// `numbers` (for cbFilterNumber); false, silently, when the book could not be
// read or written.
bool WriteNoNameNumbers(const std::string& path, const std::vector<std::string>& lines,
                        const std::string& noNameAbonent, bool saveFileInUTF8, std::vector<std::string>* numbers);
