// The import of one operator bill: a function of the bill's lines, the
// register fields, the settings and the two reference lists. It reports what
// it meets to a sink (owners, explanation lines, records to store, messages)
// and never touches a window, so the command that runs it stays thin.
//
// Bytes all the way: bill texts stay windows-1251 in the records; names and
// indications come from the lookups as UTF-8 (unless the lists are kept in
// windows-1251 on disk and were loaded as such).
#pragma once

#include "app/core/NameValueLookup.h"
#include "app/core/RegisterFields.h"
#include "app/core/RowSource.h"
#include "util/TextFiles.h"

#include <array>
#include <string>
#include <vector>

// The owner marker of every account header line.
inline constexpr const char* kOwnerMarker = "+7/";

// The line that heads every page of the operator's HTML bills (the regional
// office's postal address, as UTF-8); an HTML import ends at the first line
// that holds it.
inline constexpr const char* kOfficeAddressUtf8 =
    "620075, г. Екатеринбург, ул. Громова Сопка, д. 17, офис Вострел";

struct TImportSettings {
    bool FillAbonNamesOnAddDetalization = false;
    bool FillCodesTypesOnAddDetalization = false;
    int modePhoneCode = 0;
    std::string PhoneCodeTown;
    bool UsePrimaryServiceNumber = false;
    std::string PrimaryServiceNumber;
};

struct TSettings;
// The import's part of the settings.
TImportSettings ImportSettingsOf(const TSettings& settings);

// What the import hands to the window and the table.
class TImportSink {
public:
    virtual ~TImportSink() = default;
    // A calls line reached the owner step with this owner (the window adds it
    // to the owner combo when it is not there yet).
    virtual void OwnerMet(const std::string& owner) = 0;
    // The bill's explanation of its type and code columns, as UTF-8.
    virtual void TypeExplanation(const std::string& textUtf8) = 0;
    virtual void CodeExplanation(const std::string& textUtf8) = 0;
    // Appends and posts one record; false when the table is not open (nothing
    // stored). A failing store throws and ends the import.
    virtual bool StoreRecord(const TCallRecord& record) = 0;
    // After every calls line that reached the store step (counters, refresh).
    virtual void CallsLineDone() {}
    // After a charge row was stored (the progress counter).
    virtual void ChargeRowStored() {}
    // "Data not Corrected, so not Stored:" and the line's date and number.
    virtual void NotStoredMessage(const std::string& text) = 0;
};

struct TImportOutcome {
    int RecordsStored = 0;
    // An error ended the line loop: at which line (from 1) and why.
    bool Stopped = false;
    int StopLine = 0;
    std::string StopReason;
    // The owner of the last section; the window keeps it after the import.
    std::string OwnerNumber;
};

// "txt", "html" or anything else, from the bill's file name.
std::string BillKindOf(const std::string& fileName);

// The owner number after "+7/" (at `markerPos`, from 1): at most ten
// characters, then every blank removed.
std::string ExtractOwnerNumber(const std::string& line, int markerPos);

// Replaces tokens 4 and 5 by their indications when the codes list has one;
// an integer text is looked up by its decimal value ('07' as '7').
void DecodeCodeTypeTokens(std::vector<std::string>& tokens, const TNameValueLookup& codes);

// The balance date of a line whose caption of length `captionLength` begins
// at `captionPos` (from 1): `dateLength` characters from the first digit
// after the caption, blanks removed, "-" turned into ".".
std::string BalanceDateOfLine(const std::string& line, int captionPos, int captionLength, int dateLength);

// True when `caption` occurs in the line; then `amount` is the text between
// the caption (one character skipped) and the end word, blanks removed.
bool ExtractChargeAmount(const std::string& caption, const std::string& line, const std::string& endWord,
                         std::string& amount);

class TDbf;

// The part of a sink that stores records into the record table: append, the
// twelve fields set by name, post. A table that lacks one of the fields
// throws at the first store, which ends the import.
// Alone it says nothing of what the bill shows; the window overrides that.
class TTableImportSink : public TImportSink {
public:
    explicit TTableImportSink(TDbf& table)
        : table_(table)
    {
    }
    bool StoreRecord(const TCallRecord& record) override;
    void OwnerMet(const std::string&) override {}
    void TypeExplanation(const std::string&) override {}
    void CodeExplanation(const std::string&) override {}
    void NotStoredMessage(const std::string&) override {}

protected:
    TDbf& table_;

private:
    std::array<int, 12> fieldIndex_{};
    bool resolved_ = false;
};

// The message that a broken calls line gets.
inline constexpr const char* kDataNotStoredMsg = "Data not Corrected, so not Stored:";

TImportOutcome RunDetailImport(const TTextLines& billLines, const std::string& billKind,
                               const TRegisterFields& fields, const TImportSettings& settings,
                               const TNameValueLookup& book, const TNameValueLookup& codes, TImportSink& sink);

// What the older importer of text bills gathered: rows of one to twelve
// tokens for the hidden staging list, the owners its lines met and the type
// and code explanations (UTF-8).
struct TOldImportParse {
    std::vector<std::vector<std::string>> Rows;
    std::vector<std::string> Owners;
    std::string TypeExplanationUtf8;
    std::string CodeExplanationUtf8;
};

// The older importer, which nothing calls. It stops at the first error and
// passes it on; `parse` keeps what came before it.
void ImportDetailLinesOld(const TTextLines& billLines, const TRegisterFields& fields, const TNameValueLookup& book,
                          TOldImportParse& parse);
