#include "app/core/FilterEngine.h"

#include "app/core/Formats.h"
#include "app/core/PieceWorkers.h"
#include "app/core/StoredText.h"
#include "dbf/TDbf.h"
#include "util/Case.h"
#include "util/Dates.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr std::int64_t kPrefetchRows = 32; // rows whose bytes a scan asks for ahead of their turn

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
    if (s.size() < 10 || s[4] != '.' || s[7] != '.' || !ReadDigits(s, 0, 4, year) || !ReadDigits(s, 5, 2, month)
        || !ReadDigits(s, 8, 2, day))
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
        if (s[10] != ' ' || s[13] != ':' || s[16] != ':' || !ReadDigits(s, 11, 2, hour)
            || !ReadDigits(s, 14, 2, minute) || !ReadDigits(s, 17, 2, second))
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
void FillRow(const TDbfRow& record, int ownerField, int lastField, TRowTexts& row)
{
    row.fill(std::string_view());
    row[0] = record.Field(ownerField);
    for (int i = 1; i <= lastField; ++i)
        row[static_cast<std::size_t>(i)] = record.Field(i);
}

} // namespace

bool FilterInputsComplete(const TFilterCriteria& c)
{
    return !(c.OperCode && c.OperCodeText.empty()) && !(c.Number && c.NumberText.empty())
        && !(c.Code && c.CodeText.empty()) && !(c.Type && c.TypeText.empty());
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

namespace {

// What every piece of one run shares, read-only while the helpers work.
struct TScanPlan {
    const TFilterCriteria* c = nullptr;
    TDbfOrderView rows;
    std::string numberKey;
    bool ownerOrder = false;
    bool dateOrder = false;
    int lastField = -1; // rows carry the fields up to this one
    int ownerField = -1, dateTimeField = -1, numberField = -1, codeField = -1, typeField = -1, costField = -1,
        allField = -1;
};

// The identifier lists remember their answers, so each thread tests with its own.
struct TPieceTests {
    explicit TPieceTests(const TFilterCriteria& c)
        : calls(c.Calls ? TServiceIdentifiers(c.CallsID) : TServiceIdentifiers()),
          sms(c.SMS ? TServiceIdentifiers(c.SMSID) : TServiceIdentifiers()),
          mms(c.MMS ? TServiceIdentifiers(c.MMSID) : TServiceIdentifiers())
    {
    }
    TServiceIdentifiers calls, sms, mms;
};

// What the tests made of the rows at positions [Begin, End) of the order.
struct TPiece {
    std::int64_t Begin = 0, End = 0;
    std::vector<std::uint32_t> Kept;                               // positions of the rows that passed, from Begin
    TPackedRows Packed;                                            // and those rows
    std::vector<std::pair<std::int64_t, std::int64_t>> PassedOver; // [from, until): a day outside the range
    // In Owner order: whether a row passed the owner test, the first row that failed it, and
    // the first that failed it after one passed (where the owner's records end).
    bool OwnerSeen = false;
    std::int64_t FirstOtherOwner = -1;
    std::int64_t OwnerRunEnd = -1;
    std::int64_t ErrorAt = -1; // the test of this row failed with Error
    std::string Error;
};

// Whether the fixed-form day at the start of `text` lies outside the range; `fixedDay` is
// false when the text does not begin with a fixed-form day.
bool DayOutsideRange(const TFilterCriteria& c, std::string_view text, bool& fixedDay)
{
    TDateKey day = 0;
    bool valid = false;
    fixedDay = ParseFixedDate(text, day, valid);
    return fixedDay && (!valid || day < c.DateBegin || day > c.DateEnd);
}

void ScanPiece(const TScanPlan& plan, TPieceTests& tests, TPiece& piece)
{
    const TFilterCriteria& c = *plan.c;
    const TDbfOrderView& rows = plan.rows;
    const bool exclude = c.Exclude;
    std::int64_t k = piece.Begin;
    TRowTexts row;
    try {
        // In DateTime order the records of one day lie together, and a record that begins
        // "yyyy.mm.dd" reads as that day or as no date at all (the general form takes one
        // or two digits between the dots and nothing more before a blank). So a day outside
        // the range is passed over whole after its first row; any other text is judged record
        // by record. A day passed over may have begun in the piece before.
        std::int64_t dayJudgedUntil = piece.Begin; // rows before this position lie in a day inside the range
        if (plan.dateOrder && k > 0 && k < piece.End) {
            const std::string_view text = rows.Row(k).Field(plan.dateTimeField);
            const std::string_view before = rows.Row(k - 1).Field(plan.dateTimeField);
            bool fixedDay = false;
            if (DayOutsideRange(c, text, fixedDay) && before.substr(0, 10) == text.substr(0, 10)) {
                const std::int64_t until = std::min(rows.PositionAfterKeyPrefix(text.substr(0, 10)), piece.End);
                if (until > k) {
                    piece.PassedOver.emplace_back(k, until);
                    k = until;
                }
            }
        }
        for (; k < piece.End; ++k) {
            rows.Prefetch(k + kPrefetchRows);
            const TDbfRow record = rows.Row(k);
            if (plan.dateOrder && k >= dayJudgedUntil) {
                const std::string_view text = record.Field(plan.dateTimeField);
                bool fixedDay = false;
                const bool outside = DayOutsideRange(c, text, fixedDay);
                if (fixedDay) {
                    const std::int64_t dayEnd = rows.PositionAfterKeyPrefix(text.substr(0, 10));
                    if (outside) {
                        const std::int64_t until = std::min(dayEnd, piece.End);
                        if (until > k + 1) {
                            piece.PassedOver.emplace_back(k + 1, until);
                            k = until - 1;
                        }
                        continue;
                    }
                    dayJudgedUntil = dayEnd;
                }
            }
            if (!c.Null && record.Field(plan.costField) == "0.00" && record.Field(plan.allField) == "0.00")
                continue;
            if (c.Owner) {
                const bool passed = record.Field(plan.ownerField) == c.OwnerText;
                if (plan.ownerOrder) {
                    if (passed) {
                        piece.OwnerSeen = true;
                    } else {
                        if (piece.FirstOtherOwner < 0)
                            piece.FirstOtherOwner = k;
                        if (piece.OwnerSeen) {
                            piece.OwnerRunEnd = k;
                            break;
                        }
                    }
                }
                if (!passed)
                    continue;
            }
            if (c.Date) {
                const std::string_view text = record.Field(plan.dateTimeField);
                TDateKey date = c.Today;
                if (!text.empty() && !ParseRecordDate(text, date))
                    continue;
                if (date < c.DateBegin || date > c.DateEnd)
                    continue;
            }
            // Exclude inverts these seven tests: a record passes one when the plain test fails.
            if (c.OperCode
                && OperCodeTestPasses(record.Field(plan.numberField), c.OperCodeText, c.PhoneCodeTown) == exclude)
                continue;
            if (c.Number
                && NumberTestPasses(record.Field(plan.numberField), c.NumberText, plan.numberKey) == exclude)
                continue;
            if (c.Code && (record.Field(plan.codeField) == c.CodeText) == exclude)
                continue;
            if (c.Type && (record.Field(plan.typeField) == c.TypeText) == exclude)
                continue;
            if (c.Calls) {
                const std::string_view code = record.Field(plan.codeField);
                const bool passed = tests.calls.Contains(record.Field(plan.typeField))
                    && (code.empty() || tests.calls.Contains(code));
                if (passed == exclude)
                    continue;
            }
            if (c.SMS) {
                const bool passed = tests.sms.Contains(record.Field(plan.typeField))
                    && tests.sms.Contains(record.Field(plan.codeField));
                if (passed == exclude)
                    continue;
            }
            if (c.MMS && tests.mms.Contains(record.Field(plan.typeField)) == exclude)
                continue;
            FillRow(record, plan.ownerField, plan.lastField, row);
            piece.Packed.Append(row);
            piece.Kept.push_back(static_cast<std::uint32_t>(k - piece.Begin));
        }
    } catch (const std::exception& e) {
        piece.ErrorAt = k;
        piece.Error = e.what();
    }
}

// The scan behind both forms: `rowSink` gets each kept row in its turn among the visits,
// `packedSink` each piece's kept rows after the piece's visits.
TFilterResult ScanInPieces(TDbf& table, const TFilterCriteria& c, const TFilterRowSink* rowSink,
                           const TFilterPackedSink* packedSink, const TFilterProgress& progress,
                           const TFilterScanShape& shape)
{
    TFilterResult result;
    try {
        // The rows are read through a view of the order, without a call into the table per
        // row; the cursor is put where the scan ended. The helpers read the records where
        // they lie, so the table maps no pages ahead of a walk here.
        TScanPlan plan;
        plan.rows = table.OrderView();
        const TDbfOrderView& rows = plan.rows;
        if (rows.Count() == 0) {
            table.First();
            result.Completed = true;
            return result;
        }
        table.GoToPosition(0); // where a walk begins, and stays when a test stops it
        plan.c = &c;
        plan.numberKey = c.Number ? FilterNumberKey(c.NumberText) : std::string();
        // The owner's records lie together only in Owner order, and only then may the scan end early.
        plan.ownerOrder = c.Owner && !c.Date && EqualsIgnoringCase(table.IndexName(), "Owner");
        plan.dateOrder = c.Date && EqualsIgnoringCase(table.IndexFieldNames(), "DateTime");
        // Every field a checked box reads must exist; FieldByName says which one is missing.
        const auto fieldIndex = [&table](bool needed, const char* name) {
            return needed ? table.FieldByName(name).Index() : -1;
        };
        plan.ownerField = fieldIndex(true, "Owner");
        plan.dateTimeField = fieldIndex(c.Date, "DateTime");
        plan.numberField = fieldIndex(c.OperCode || c.Number, "Number");
        plan.codeField = fieldIndex(c.Code || c.Calls || c.SMS, "Code");
        plan.typeField = fieldIndex(c.Type || c.Calls || c.SMS || c.MMS, "Type");
        plan.costField = fieldIndex(!c.Null, "Cost");
        plan.allField = fieldIndex(!c.Null, "All");
        plan.lastField = std::min(table.FieldCount(), 12) - 1;
        const std::int64_t recordCount = table.RecordCount();

        const std::int64_t perPiece = std::max<std::int64_t>(shape.RowsPerPiece, 1);
        std::vector<TPiece> pieces(static_cast<std::size_t>((rows.Count() + perPiece - 1) / perPiece));
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            pieces[i].Begin = static_cast<std::int64_t>(i) * perPiece;
            pieces[i].End = std::min(pieces[i].Begin + perPiece, rows.Count());
        }
        const unsigned helpers = pieces.size() < 2
            ? 0u
            : std::min<unsigned>(shape.Helpers ? shape.Helpers : TPieceWorkers::DefaultHelpers(), pieces.size());
        TPieceWorkers workers(pieces.size(), helpers, [&plan, &pieces]() -> TPieceWorkers::Tester {
            auto tests = std::make_shared<TPieceTests>(*plan.c);
            return [&plan, &pieces, tests](std::size_t i) {
                ScanPiece(plan, *tests, pieces[i]);
                return pieces[i].OwnerRunEnd >= 0; // the owner's records end in this piece
            };
        });

        // Hand out the pieces in order, as one walk would: the progress for every row
        // visited, the rows kept, up to where the owner's records end or a test failed.
        bool ownerRun = false;
        std::int64_t endedAt = -1;
        TRowTexts row;
        for (std::size_t i = 0; i < pieces.size() && endedAt < 0; ++i) {
            workers.Get(i);
            TPiece& piece = pieces[i];
            std::int64_t limit = piece.End; // rows visited: before this position
            if (plan.ownerOrder) {
                const std::int64_t end = ownerRun ? piece.FirstOtherOwner : piece.OwnerRunEnd;
                if (end >= 0) {
                    endedAt = end;
                    limit = end + 1;
                    workers.NeedNoMoreThan(static_cast<std::int64_t>(i));
                }
                ownerRun = ownerRun || piece.OwnerSeen;
            }
            const bool failed = piece.ErrorAt >= 0 && piece.ErrorAt < limit;
            if (failed)
                limit = piece.ErrorAt + 1;
            std::size_t kept = 0;
            std::size_t passed = 0;
            for (std::int64_t k = piece.Begin; k < limit; ++k) {
                if (passed < piece.PassedOver.size() && k == piece.PassedOver[passed].first) {
                    k = piece.PassedOver[passed++].second - 1;
                    continue;
                }
                ++result.Visited;
                if (progress)
                    progress(rows.RecNo(k), recordCount);
                if (kept == piece.Kept.size() || piece.Begin + piece.Kept[kept] != k)
                    continue;
                if (rowSink != nullptr) {
                    const TPackedRow& packed = piece.Packed.Rows()[kept];
                    for (int column = 0; column < kRowColumns; ++column)
                        row[static_cast<std::size_t>(column)] = packed.Text(column);
                    (*rowSink)(row);
                    ++result.Rows;
                }
                ++kept;
            }
            if (packedSink != nullptr && kept > 0) {
                piece.Packed.Truncate(kept);
                (*packedSink)(std::move(piece.Packed));
                result.Rows += static_cast<std::int64_t>(kept);
            }
            if (failed)
                throw std::runtime_error(piece.Error);
            piece.Packed = TPackedRows();
            std::vector<std::uint32_t>().swap(piece.Kept);
        }
        result.EndedEarly = endedAt >= 0;
        // Where a walk with the cursor would have left it: on the row the scan ended at, or
        // past the last one.
        if (endedAt >= 0)
            table.GoToPosition(endedAt);
        else
            table.Last();
        result.Completed = true;
    } catch (const std::exception& e) {
        result.Error = e.what();
    }
    return result;
}

} // namespace

TFilterResult RunFilter(TDbf& table, const TFilterCriteria& criteria, const TFilterRowSink& sink,
                        const TFilterProgress& progress, const TFilterScanShape& shape)
{
    return ScanInPieces(table, criteria, &sink, nullptr, progress, shape);
}

TFilterResult RunFilterPacked(TDbf& table, const TFilterCriteria& criteria, const TFilterPackedSink& sink,
                              const TFilterProgress& progress, const TFilterScanShape& shape)
{
    return ScanInPieces(table, criteria, nullptr, &sink, progress, shape);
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
            TRowTexts row;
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
