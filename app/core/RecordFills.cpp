/*
 * Rewrites fields of a DBF table, and cells of list rows, by lookup: abonent names found from
 * numbers, code and type texts mapped to indications or back to codes, and a find-and-replace on
 * one field. The table fills share ScanRecords, which walks every record and lets a per-fill
 * decision propose texts. It keeps only proposals that change what the table reads back, edits and
 * posts those records, and reports progress to the sink after each record. The row fills write
 * through TListRows::SetItem instead and count the cells they change.
 */
#include "app/core/RecordFills.h"

#include "app/core/AbonentsBook.h"
#include "app/core/StoredText.h"
#include "dbf/TDbf.h"
#include "util/Searching.h"

#include <array>
#include <cstddef>
#include <stdexcept>
#include <unordered_map>

namespace {

std::string_view TrimRightBlanks(std::string_view text)
{
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// What the field would read after storing `value`: cut to its width, trailing
// blanks dropped, as the table gives it back.
bool WouldChange(std::string_view stored, const std::string& value, int width)
{
    // Fast path: a value that fits the width, is not empty and does not end in a blank reads back
    // as it is, so it is compared directly. Any other value is cut and trimmed first, so a value
    // "ab " against a stored "ab" is no change, and an empty value against an empty field is none
    // either.
    if (value.size() <= static_cast<std::size_t>(width) && !value.empty() && value.back() != ' ')
        return stored != value;
    return stored != TrimRightBlanks(DbfCutToWidth(value, static_cast<std::size_t>(width)));
}

// One scan over the table: `decide(fields, values)` gets the current texts of
// the fields and puts a new text in `values[i]` (with `change[i]` set) for
// each field to rewrite. Only a record with a real change is edited and posted.
template <std::size_t N, typename Decide>
TFillOutcome ScanRecords(TDbf& table, const std::array<const char*, N>& names, TFillSink& sink, Decide decide)
{
    TFillOutcome outcome;
    // An inactive table yields zero counts without scanning.
    if (!table.Active())
        return outcome;
    std::array<int, N> index{};
    std::array<int, N> width{};
    for (std::size_t i = 0; i < N; ++i) {
        // Field positions and widths are looked up by name once, before the scan.
        index[i] = table.FieldByName(names[i]).Index();
        width[i] = table.FieldSize(index[i]);
    }
    std::array<std::string_view, N> current;
    std::array<std::string, N> values;
    std::array<bool, N> change{};
    for (table.First(); !table.Eof(); table.Next()) {
        ++outcome.Scanned;
        // current is read fresh for each record. values is reused across records and change is
        // reset each time, so a text left in values from an earlier record is ignored unless the
        // decision sets its flag again.
        for (std::size_t i = 0; i < N; ++i) {
            current[i] = table.FieldView(index[i]);
            change[i] = false;
        }
        decide(current, values, change);
        bool any = false;
        for (std::size_t i = 0; i < N; ++i) {
            // Flags are narrowed to real changes, so a record whose proposals all match what it
            // holds is neither edited nor posted.
            change[i] = change[i] && WouldChange(current[i], values[i], width[i]);
            any = any || change[i];
        }
        if (any) {
            // The record number is taken before editing, so the message names the record that
            // failed. Any std::exception from Edit, SetAsString or Post is rethrown as
            // runtime_error, which ends the scan.
            const std::int64_t recNo = table.RecNo();
            try {
                table.Edit();
                for (std::size_t i = 0; i < N; ++i)
                    if (change[i])
                        table.Fields(index[i]).SetAsString(values[i]);
                table.Post();
            } catch (const std::exception& error) {
                throw std::runtime_error("Record " + std::to_string(recNo)
                                         + " could not be stored: " + error.what());
            }
            ++outcome.Changed;
        }
        // Progress is reported for every record, changed or not.
        sink.RecordDone(table.RecNo(), table.RecordCount());
    }
    return outcome;
}

// For a ScanRecords decision: each non-empty field gets the text `replacement(field)`
// points to; nullptr leaves the field as it is.
template <std::size_t N, typename Replacement>
void ReplaceEachField(const std::array<std::string_view, N>& current, std::array<std::string, N>& values,
                      std::array<bool, N>& change, Replacement replacement)
{
    for (std::size_t i = 0; i < N; ++i) {
        // Empty fields are skipped, so they are never looked up or filled.
        if (current[i].empty())
            continue;
        if (const std::string* text = replacement(current[i])) {
            values[i] = *text;
            change[i] = true;
        }
    }
}

const std::string& IndicationOf(std::string_view field, const TNameValueLookup& codes, std::string& key)
{
    // key is a buffer the caller reuses across calls. The reference comes from codes.Find, and
    // callers treat an empty text as no indication.
    key.assign(field);
    key = CodeTypeKey(key);
    return codes.Find(key);
}

} // namespace

std::string CodeTypeKey(const std::string& text)
{
    std::int32_t value = 0;
    // A text that IsIntStr accepts and TryStrToInt32 parses becomes the decimal form of its value,
    // so numbers written differently share one key. Any other text, including a number out of
    // int32 range, is kept as written.
    if (IsIntStr(text) && TryStrToInt32(text, value))
        return std::to_string(value);
    return text;
}

TFillOutcome FillNumberAbonents(TDbf& table, const TNameValueLookup& book, const std::string& townCode,
                                int modePhoneCode, TFillSink& sink)
{
    std::string number;
    const std::array<const char*, 2> names = {"Number", "Abonent"};
    // Number is only read. Abonent is proposed only when a name is found, so an unknown number
    // leaves the existing name.
    return ScanRecords(table, names, sink, [&](const auto& current, auto& values, auto& change) {
        number.assign(current[0]);
        std::string name = FindAbonentName(number, townCode, modePhoneCode, book);
        if (name.empty())
            return;
        values[1] = std::move(name);
        change[1] = true;
    });
}

TFillOutcome FillCodesTypes(TDbf& table, const TNameValueLookup& codes, TFillSink& sink)
{
    std::string key;
    const std::array<const char*, 2> names = {"Code", "Type"};
    // Code and Type are both looked up in the same table of codes.
    return ScanRecords(table, names, sink, [&](const auto& current, auto& values, auto& change) {
        ReplaceEachField(current, values, change, [&](std::string_view field) -> const std::string* {
            const std::string& indication = IndicationOf(field, codes, key);
            return indication.empty() ? nullptr : &indication;
        });
    });
}

TFillOutcome ReturnCodesTypes(TDbf& table, const std::vector<std::string>& lines, TFillSink& sink)
{
    // The code of the first line for each indication, by the indication's
    // case-free key.
    std::unordered_map<std::string, std::string> codeOf;
    for (const std::string& line : lines) {
        const std::size_t equal = line.find('=');
        // Each line reads code=indication. Lines without '=', or with nothing after it, are
        // skipped, and try_emplace keeps the first line for a key, so a later line whose
        // indication gives the same key is ignored.
        if (equal == std::string::npos || equal + 1 == line.size())
            continue;
        codeOf.try_emplace(ComparableKey(std::string_view(line).substr(equal + 1)), line.substr(0, equal));
    }
    std::string key;
    const std::array<const char*, 2> names = {"Code", "Type"};
    return ScanRecords(table, names, sink, [&](const auto& current, auto& values, auto& change) {
        // Each field is matched by its ComparableKey against the indications, turning an
        // indication back into its code.
        ReplaceEachField(current, values, change, [&](std::string_view field) -> const std::string* {
            ComparableKeyInto(key, field);
            const auto found = codeOf.find(key);
            return found == codeOf.end() ? nullptr : &found->second;
        });
    });
}

TFillOutcome ChangeCodesTypes(TDbf& table, int mode, const std::string& findText, const std::string& replaceText,
                              TFillSink& sink)
{
    // A mode other than 0 (Code) or 1 (Type) returns an empty outcome without scanning.
    if (mode != 0 && mode != 1)
        return {};
    const std::array<const char*, 1> names = {mode == 0 ? "Code" : "Type"};
    return ScanRecords(table, names, sink, [&](const auto& current, auto& values, auto& change) {
        // The same text in either encoding: a bill's windows-1251 text matches
        // the dialog's UTF-8 one when they read alike, letter case included.
        const bool same = current[0] == findText
            || (EncodingOf(current[0]) == TTextEncoding::Windows1251 && StoredTextToUtf8(current[0]) == findText);
        if (!same)
            return;
        values[0] = replaceText;
        change[0] = true;
    });
}

int FillRowAbonentNames(TListRows& rows, const TNameValueLookup& book, const std::string& townCode,
                        int modePhoneCode)
{
    int changed = 0;
    std::string number;
    const int count = rows.RowCount();
    // The row count is taken once; SetItem changes a cell but never the number of rows. A row
    // whose name cell already holds the found name is not counted.
    for (int row = 0; row < count; ++row) {
        number.assign(rows.Item(row, 2));
        const std::string name = FindAbonentName(number, townCode, modePhoneCode, book);
        if (name.empty() || rows.Item(row, 3) == name)
            continue;
        rows.SetItem(row, 3, name);
        ++changed;
    }
    return changed;
}

int FillRowCodesTypes(TListRows& rows, const TNameValueLookup& codes)
{
    int changed = 0;
    std::string key;
    const int count = rows.RowCount();
    for (int row = 0; row < count; ++row) {
        // Each cell is counted on its own, so one row can add 2 to the result.
        for (int column : {4, 5}) {
            const std::string_view cell = rows.Item(row, column);
            if (cell.empty())
                continue;
            const std::string& indication = IndicationOf(cell, codes, key);
            if (indication.empty() || cell == indication)
                continue;
            rows.SetItem(row, column, indication);
            ++changed;
        }
    }
    return changed;
}
