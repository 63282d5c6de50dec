// The commands that rewrite names and codes/types of many call records at
// once: the abonent name of each number, the indication of each code and type,
// the codes back from their indications, one code or type for another. They
// scan the open table from the first record in the order in force; a record is
// written only when one of its fields changed. A record that cannot be stored
// ends the scan with an error that names it; the records changed before it
// keep their changes.
#pragma once

#include "app/core/CallListFiles.h"
#include "app/core/NameValueLookup.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TDbf;

// What a scan tells the window after each record.
class TFillSink {
public:
    virtual ~TFillSink() = default;
    // The record just done (its number) and the table's record count.
    virtual void RecordDone(std::int64_t recNo, std::int64_t recordCount) = 0;
};

struct TFillOutcome {
    std::int64_t Scanned = 0;
    std::int64_t Changed = 0;
};

// The key under which a code or type is looked up: a text that reads as a
// whole number in its plain decimal form (007 as 7), any other text as it is.
std::string CodeTypeKey(const std::string& text);

// "Fill Number Abonent": Abonent := the name of the record's Number, where the
// book has one; a number without a name keeps its Abonent.
TFillOutcome FillNumberAbonents(TDbf& table, const TNameValueLookup& book, const std::string& townCode,
                                int modePhoneCode, TFillSink& sink);

// "Fill Codes / Types": Code and Type := their indications, where the list
// has one for the field's key.
TFillOutcome FillCodesTypes(TDbf& table, const TNameValueLookup& codes, TFillSink& sink);

// "Return Codes / Types (to Digits)": a Code or Type equal, but for letter
// case, to the indication of a line gets that line's code; the first such
// line counts. `lines` are the list's lines code=indication.
TFillOutcome ReturnCodesTypes(TDbf& table, const std::vector<std::string>& lines, TFillSink& sink);

// "Change Codes / Types...": mode 0 works on Code, 1 on Type; every field
// exactly equal to `findText` (letter case counts) becomes `replaceText`.
// Any other mode changes nothing.
TFillOutcome ChangeCodesTypes(TDbf& table, int mode, const std::string& findText, const std::string& replaceText,
                              TFillSink& sink);

// The name of each row's number (sub-item 1) into its abonent (sub-item 2),
// where the book names it; the rows of the filter view or of the staging list.
int FillRowAbonentNames(TListRows& rows, const TNameValueLookup& book, const std::string& townCode,
                        int modePhoneCode);

// The indications of each row's code and type (sub-items 3 and 4).
int FillRowCodesTypes(TListRows& rows, const TNameValueLookup& codes);
