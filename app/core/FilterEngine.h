// The filter engine behind "Filtering": scans the record table in its current
// order and hands every record that passes the checked tests to a sink.
// Plain values in, rows out; the main window gathers the panel's state into
// TFilterCriteria and puts the rows into lvFilter.
#pragma once

#include "app/core/PackedRows.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TDbf;

// A calendar date as one comparable number: year * 10000 + month * 100 + day.
using TDateKey = std::int32_t;
constexpr TDateKey MakeDateKey(int year, int month, int day)
{
    return year * 10000 + month * 100 + day;
}

// The panel's state for one run.
struct TFilterCriteria {
    // The check boxes.
    bool Owner = false;
    bool Date = false;
    bool OperCode = false;
    bool Number = false;
    bool Code = false;
    bool Type = false;
    bool Calls = false;
    bool SMS = false;
    bool MMS = false;
    bool Null = true;
    bool Exclude = false;
    // The combo texts, as stored texts (the bytes the table holds).
    std::string OwnerText;    // edFilterOwner
    std::string NumberText;   // cbFilterNumber
    std::string OperCodeText; // cbFilterOperCode
    std::string CodeText;     // cbFilterCode
    std::string TypeText;     // cbFilterType
    // dtpDateBegin and dtpDateEnd; both ends belong to the range.
    TDateKey DateBegin = 0;
    TDateKey DateEnd = 0;
    // The date that stands for an empty DateTime: today.
    TDateKey Today = 0;
    // Settings.
    std::string CallsID;
    std::string SMSID;
    std::string MMSID;
    std::string PhoneCodeTown;
};

// False when a checked Operator, Number, Code or Type box has an empty text:
// the run then does not start and nothing changes.
bool FilterInputsComplete(const TFilterCriteria& criteria);

// The date of a DateTime text "yyyy.mm.dd hh:mm:ss" (the time may be left
// out); false when the text is no valid date and time.
bool ParseRecordDate(std::string_view dateTime, TDateKey& date);

// The number key and the single-record number and operator code tests, open
// for tests and for the engine.
std::string FilterNumberKey(const std::string& numberText);
bool NumberTestPasses(std::string_view number, const std::string& numberText, const std::string& key);
bool OperCodeTestPasses(std::string_view number, const std::string& operCode, const std::string& phoneCodeTown);

// One service identifier list split once at "#" (empty parts skipped);
// Contains tells whether some identifier contains the value, case-insensitively
// with "ё" as "е", each text folded by its own encoding (StoredText): the lists
// are interface texts, a record's Type and Code bill texts or indications.
// An empty value is in no identifier. One thread at a time.
class TServiceIdentifiers {
public:
    TServiceIdentifiers() = default;
    explicit TServiceIdentifiers(const std::string& list);
    bool Contains(std::string_view value) const;
    std::size_t Count() const { return folded_.size(); }

private:
    bool Fold(std::string_view value) const;

    std::vector<std::string> folded_; // ComparableKey of each identifier, "ё" as "е"
    mutable std::string foldBuffer_;
    // Answers for values seen lately, direct-mapped by a few bytes of the value: a table
    // holds few distinct types and codes, so each is folded about once per run, not once
    // per record, without hashing every byte.
    struct Answer {
        std::string Value;
        bool Known = false;
        bool Contained = false;
    };
    static constexpr std::size_t kAnswerSlots = 256;
    mutable std::vector<Answer> answers_;
};

// One kept row, its texts valid only during the call.
using TFilterRowSink = std::function<void(const TRowTexts& row)>;
// Kept rows packed for the filter view, a piece of the scan at a time, in order.
using TFilterPackedSink = std::function<void(TPackedRows&& rows)>;
// Called for every record visited, before its tests: the table's current
// record number and its record count.
using TFilterProgress = std::function<void(std::int64_t recNo, std::int64_t recordCount)>;

struct TFilterResult {
    bool Completed = false;   // false: an error stopped the scan (see Error)
    std::string Error;        // the reason, for the user
    std::int64_t Rows = 0;    // rows handed to the sink
    std::int64_t Visited = 0; // records visited
    bool EndedEarly = false;  // the owner's records ended in Owner order
};

// How a scan is cut into pieces that helper threads test while the calling thread hands
// out the rows, piece by piece in order. Tests make the pieces small.
struct TFilterScanShape {
    std::int64_t RowsPerPiece = 16384;
    unsigned Helpers = 0; // 0: as many as the processors allow, at most four
};

// Scans `table` from its first record in its current order. Errors (a missing
// field, a broken file) stop the scan; rows already handed out stay handed out.
// The sink and the progress are called on the calling thread, in the table's order,
// as one walk over the records would call them.
TFilterResult RunFilter(TDbf& table, const TFilterCriteria& criteria, const TFilterRowSink& sink,
                        const TFilterProgress& progress = {}, const TFilterScanShape& shape = {});
// The same scan handing out the kept rows packed, as the helpers packed them: the
// progress for a piece's rows comes before the piece's rows.
TFilterResult RunFilterPacked(TDbf& table, const TFilterCriteria& criteria, const TFilterPackedSink& sink,
                              const TFilterProgress& progress = {}, const TFilterScanShape& shape = {});

// Every record, in the table's current order, whose field at `fieldPosition`
// (0 Owner .. 11 Roaming) is exactly `value`, as rows built as the filter
// builds them. A position the table does not have stops it with the reason.
TFilterResult ScanByFieldValue(TDbf& table, const std::string& value, int fieldPosition,
                               const TFilterRowSink& sink);
