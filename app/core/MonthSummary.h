// The month summary: the opening part of a bill (account, client, balance
// block, the month's charges and totals) copied into a file beside the bill,
// one per account and month, named "<account>-[<year>.<month name>].sum".
#pragma once

#include "app/core/RegisterFields.h"
#include "util/TextFiles.h"

#include <string>
#include <vector>

inline constexpr const char* kNullPathMsg = "Null path on Save DataSummary file";
inline constexpr const char* kSaveSummaryErrorMsg = "Error on Save DataSummary file";
inline constexpr const char* kNullDate = "NullDate";

// Six blanks and eighty "-".
extern const std::string kSummarySeparator;

struct TMonthSummary {
    std::string Account;            // as the bill holds it after the first key
    std::string Date;               // "dd.mm.yyyy", or empty when none was found
    std::vector<std::string> Lines; // windows-1251, as they go into the file
};

// Collects the summary part of a bill of the given kind ("txt", "html" or
// another extension). No lines when the first key never occurs.
TMonthSummary BuildMonthSummary(const TTextLines& billLines, const std::string& billKind,
                                const TRegisterFields& fields);

// The file's name, from the account and the date with their tags and control
// characters left out; either part may be empty. Empty when the name holds a
// "/" and so would not name a file beside the bill.
std::string MonthSummaryFileName(const std::string& account, const std::string& date, const std::string& language);

struct TSummaryWrite {
    bool Written = false;
    std::string Path;    // where the file went
    std::string Message; // for the user when something went wrong: the message, then the reason
};

// Builds the summary of a bill and writes it into `billDirectory`, replacing
// an older one through a temporary file and a rename. Nothing is written, and
// nothing said, when the bill has no summary part.
TSummaryWrite SaveMonthSummaryFile(const TTextLines& billLines, const std::string& billKind,
                                   const std::string& billDirectory, const TRegisterFields& fields,
                                   const std::string& language);
