#include "app/core/FilterEngine.h"

#include "app/core/Formats.h"
#include "app/core/StoredText.h"
#include "dbf/TDbf.h"
#include "util/Case.h"
#include "util/Dates.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr std::int64_t kPrefetchRows = 32;  // rows whose bytes a scan asks for ahead of their turn

// Digits at [from, from + count) as a number; false when one is no digit.
bool ReadDigits(std::string_view text, std::size_t from, std::size_t count, int& value)
{
    value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (!IsDigit(text[i]))
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// Whether the text begins "yyyy.mm.dd"; `valid` says whether that date exists, and
// then `date` holds it.
bool ParseFixedDate(std::string_view s, TDateKey& date, bool& valid)
{
    int year, month, day;
    if (s.size() < 10 || s[4] != '.' || s[7] != '.' || !ReadDigits(s, 0, 4, year) || !ReadDigits(s, 5, 2, month) ||
        !ReadDigits(s, 8, 2, day))
        return false;
    valid = year >= 1 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
    if (valid)
        date = MakeDateKey(year, month, day);
    return true;
}

// The fixed form the table holds: "yyyy.mm.dd" or "yyyy.mm.dd hh:mm:ss".
// Returns false when the text has another shape, so that the general parser
// can judge it; `valid` then says nothing.
bool ParseFixedDateTime(std::string_view s, TDateKey& date, bool& valid)
{
    if (s.size() != 10 && s.size() != 19)
        return false;
    TDateKey day = 0;
    if (!ParseFixedDate(s, day, valid))
        return false;
    if (s.size() == 19) {
        int hour, minute, second;
        if (s[10] != ' ' || s[13] != ':' || s[16] != ':' || !ReadDigits(s, 11, 2, hour) ||
            !ReadDigits(s, 14, 2, minute) || !ReadDigits(s, 17, 2, second))
            return false;
        if (hour > 23 || minute > 59 || second > 59)
            valid = false;
    }
    if (valid)
        date = day;
    return true;
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b)
{
    return LowerCaseRu(a) == LowerCaseRu(b);
}

// The 10 characters of a number after dropping one leading character of an
// 11-character number or two of a 12-character one; the number itself for
// any other length.
std::string_view TenDigitPart(std::string_view number)
{
    if (number.size() == 11)
        return number.substr(1, 10);
    if (number.size() == 12)
        return number.substr(2, 10);
    return number;
}

bool EndsWith(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Column 0 the Owner, then the fields from the second on, as far as the table has them;
// all sliced from the one read of the record.
void FillRow(const TDbfRow& record, int ownerField, int lastField, TFilterRow& row)
{
    row.fill(std::string_view());
    row[0] = record.Field(ownerField);
    for (int i = 1; i <= lastField; ++i)
        row[static_cast<std::size_t>(i)] = record.Field(i);
}

} // namespace

bool FilterInputsComplete(const TFilterCriteria& c)
{
    return !(c.OperCode && c.OperCodeText.empty()) && !(c.Number && c.NumberText.empty()) &&
           !(c.Code && c.CodeText.empty()) && !(c.Type && c.TypeText.empty());
}

bool ParseRecordDate(std::string_view dateTime, TDateKey& date)
{
    bool valid = false;
    if (ParseFixedDateTime(dateTime, date, valid))
        return valid;
    const std::optional<double> value = ParseDateTime(dateTime, kDateModeTable);
    if (!value)
        return false;
    int year, month, day;
    DecodeDate(*value, year, month, day);
    date = MakeDateKey(year, month, day);
    return true;
}

std::string FilterNumberKey(const std::string& numberText)
{
    return std::string(TenDigitPart(numberText));
}

bool NumberTestPasses(std::string_view number, const std::string& numberText, const std::string& key)
{
    const std::size_t n = number.size();
    const std::size_t t = numberText.size();
    if (n > t)
        return t >= 10 ? TenDigitPart(number) == key : EndsWith(number, numberText);
    return n >= 10 ? TenDigitPart(number) == key : EndsWith(numberText, number);
}

bool OperCodeTestPasses(std::string_view number, const std::string& operCode, const std::string& phoneCodeTown)
{
    const std::size_t n = number.size();
    if (number.find(operCode) != std::string_view::npos) {
        std::string_view code;
        if (n == 10)
            code = number.substr(0, 3);
        else if (n == 11)
            code = number.substr(1, 3);
        else if (n == 12)
            code = number.substr(2, 3);
        return code == operCode;
    }
    // A local number without its town code belongs to the town's operator.
    if (n == 6 || n == 7)
        return phoneCodeTown.find(operCode) != std::string::npos;
    return false;
}

TServiceIdentifiers::TServiceIdentifiers(const std::string& list)
{
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find('#', start);
        if (end == std::string::npos)
            end = list.size();
        if (end > start)
            folded_.push_back(ComparableKey(std::string_view(list).substr(start, end - start), true));
        start = end + 1;
    }
}

bool TServiceIdentifiers::Contains(std::string_view value) const
{
    if (value.empty())
        return false;
    if (answers_.empty())
        answers_.resize(kAnswerSlots);
    const auto byte = [&value](std::size_t i) { return static_cast<unsigned char>(value[i]); };
    const std::size_t n = value.size();
    const std::size_t slot =
        (n * 31 + byte(0) * 7 + byte(n / 2) * 131 + byte(n - 1) * 17 + byte(n > 1 ? n - 2 : 0)) % kAnswerSlots;
    Answer& a = answers_[slot];
    if (a.Known && a.Value == value)
        return a.Contained;
    a.Value.assign(value);
    a.Contained = Fold(value);
    a.Known = true;
    return a.Contained;
}

bool TServiceIdentifiers::Fold(std::string_view value) const
{
    ComparableKeyInto(foldBuffer_, value, true);
    for (const std::string& identifier : folded_)
        if (identifier.find(foldBuffer_) != std::string::npos)
            return true;
    return false;
}

TFilterResult RunFilter(TDbf& table, const TFilterCriteria& c, const TFilterRowSink& sink,
                        const TFilterProgress& progress)
{
    TFilterResult result;
    try {
        // Built once per run, not per record.
        const TServiceIdentifiers callsIDs = c.Calls ? TServiceIdentifiers(c.CallsID) : TServiceIdentifiers();
        const TServiceIdentifiers smsIDs = c.SMS ? TServiceIdentifiers(c.SMSID) : TServiceIdentifiers();
        const TServiceIdentifiers mmsIDs = c.MMS ? TServiceIdentifiers(c.MMSID) : TServiceIdentifiers();
        const std::string numberKey = c.Number ? FilterNumberKey(c.NumberText) : std::string();
        // The owner's records lie together only in Owner order, and only then may the scan end early.
        const bool ownerOrder = c.Owner && !c.Date && EqualsIgnoringCase(table.IndexName(), "Owner");
        const bool exclude = c.Exclude;
        // In DateTime order the records of one day lie together, and a record that begins
        // "yyyy.mm.dd" reads as that day or as no date at all (the general form takes one
        // or two digits between the dots and nothing more before a blank). So a day outside
        // the range is passed over whole; any other text is judged record by record.
        const bool dateOrder = c.Date && EqualsIgnoringCase(table.IndexFieldNames(), "DateTime");
        std::int64_t dayJudgedUntil = 0;  // rows before this position lie in a day inside the range

        table.First();
        if (table.Eof()) {
            result.Completed = true;
            return result;
        }
        // Every field a checked box reads must exist; FieldByName says which one is missing.
        const auto fieldIndex = [&table](bool needed, const char* name) {
            return needed ? table.FieldByName(name).Index() : -1;
        };
        const int ownerField = fieldIndex(true, "Owner");
        const int dateTimeField = fieldIndex(c.Date, "DateTime");
        const int numberField = fieldIndex(c.OperCode || c.Number, "Number");
        const int codeField = fieldIndex(c.Code || c.Calls || c.SMS, "Code");
        const int typeField = fieldIndex(c.Type || c.Calls || c.SMS || c.MMS, "Type");
        const int costField = fieldIndex(!c.Null, "Cost");
        const int allField = fieldIndex(!c.Null, "All");
        const int lastField = std::min(table.FieldCount(), 12) - 1;

        bool ownerRun = false;
        const std::int64_t recordCount = table.RecordCount();
        TFilterRow row;
        // The rows are read through a view of the order, without a call into the table per
        // row; the cursor is put where the scan ended.
        const TDbfOrderView rows = table.OrderView();
        std::int64_t k = 0;
        for (; k < rows.Count(); ++k) {
            rows.Prefetch(k + kPrefetchRows);
            const TDbfRow record = rows.Row(k);
            ++result.Visited;
            if (progress)
                progress(record.RecNo(), recordCount);
            if (dateOrder) {
                const std::string_view text = record.Field(dateTimeField);
                TDateKey day = 0;
                bool valid = false;
                if (k >= dayJudgedUntil && ParseFixedDate(text, day, valid)) {
                    const std::int64_t dayEnd = table.PositionAfterKeyPrefix(text.substr(0, 10));
                    if (!valid || day < c.DateBegin || day > c.DateEnd) {
                        if (dayEnd - 1 > k)
                            k = dayEnd - 1;
                        continue;
                    }
                    dayJudgedUntil = dayEnd;
                }
            }
            if (!c.Null && record.Field(costField) == "0.00" && record.Field(allField) == "0.00")
                continue;
            if (c.Owner) {
                const bool passed = record.Field(ownerField) == c.OwnerText;
                if (ownerOrder) {
                    if (passed) {
                        ownerRun = true;
                    } else if (ownerRun) {
                        result.EndedEarly = true;
                        break;
                    }
                }
                if (!passed)
                    continue;
            }
            if (c.Date) {
                const std::string_view text = record.Field(dateTimeField);
                TDateKey date = c.Today;
                if (!text.empty() && !ParseRecordDate(text, date))
                    continue;
                if (date < c.DateBegin || date > c.DateEnd)
                    continue;
            }
            // Exclude inverts these seven tests: a record passes one when the plain test fails.
            if (c.OperCode && OperCodeTestPasses(record.Field(numberField), c.OperCodeText, c.PhoneCodeTown) == exclude)
                continue;
            if (c.Number && NumberTestPasses(record.Field(numberField), c.NumberText, numberKey) == exclude)
                continue;
            if (c.Code && (record.Field(codeField) == c.CodeText) == exclude)
                continue;
            if (c.Type && (record.Field(typeField) == c.TypeText) == exclude)
                continue;
            if (c.Calls) {
                const std::string_view code = record.Field(codeField);
                const bool passed = callsIDs.Contains(record.Field(typeField)) &&
                                    (code.empty() || callsIDs.Contains(code));
                if (passed == exclude)
                    continue;
            }
            if (c.SMS) {
                const bool passed = smsIDs.Contains(record.Field(typeField)) &&
                                    smsIDs.Contains(record.Field(codeField));
                if (passed == exclude)
                    continue;
            }
            if (c.MMS && mmsIDs.Contains(record.Field(typeField)) == exclude)
                continue;

            FillRow(record, ownerField, lastField, row);
            sink(row);
            ++result.Rows;
        }
        // Where a walk with the cursor would have left it: on the row the scan ended at, or
        // past the last one.
        if (k < rows.Count())
            table.GoToPosition(k);
        else
            table.Last();
        result.Completed = true;
    } catch (const std::exception& e) {
        result.Error = e.what();
    }
    return result;
}

TFilterResult ScanByFieldValue(TDbf& table, const std::string& value, int fieldPosition,
                               const TFilterRowSink& sink)
{
    TFilterResult result;
    try {
        table.First();
        if (!table.Eof()) {
            if (fieldPosition < 0 || fieldPosition >= table.FieldCount())
                throw std::out_of_range("The record table has no field " + std::to_string(fieldPosition));
            const int ownerField = table.FieldByName("Owner").Index();
            const int lastField = std::min(table.FieldCount(), 12) - 1;
            TFilterRow row;
            for (; !table.Eof(); table.Next()) {
                ++result.Visited;
                const TDbfRow record = table.CurrentRow();
                if (record.Field(fieldPosition) != value)
                    continue;
                FillRow(record, ownerField, lastField, row);
                sink(row);
                ++result.Rows;
            }
        }
        result.Completed = true;
    } catch (const std::exception& e) {
        result.Error = e.what();
    }
    return result;
}
