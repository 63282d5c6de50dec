// The codes/types list "codetype.dat": lines code=indication, windows-1251 on
// disk unless SaveFileInUTF8, UTF-8 in the interface. Codes and types share it.
#pragma once

#include "app/core/NameValueLookup.h"
#include "util/TextFiles.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

inline constexpr const char* kCodesTypesFileName = "codetype.dat";

// The indication lookup of the fills: the file's lines as UTF-8, indexed once.
using TIndicationLookup = TNameValueLookup;
TIndicationLookup LoadIndicationLookup(const std::string& path, bool saveFileInUTF8);

// The items of cbFilterCode (and, copied, of cbFilterType): per line of the
// file its text after the first "=" (empty without one), as UTF-8. Nothing
// when the file is missing or unreadable: the combo then keeps its items.
std::optional<TTextLines> ReadCodesTypesIndications(const std::string& path, bool saveFileInUTF8);

// Whether LoadCodesTypesIndications renames the statistic rows in place
// (keeping their sums) rather than rebuilding them: only when asked to and
// when the list holds one row per new item plus its total row.
bool KeepStatisticRowsOnReload(bool keepStatisticRows, std::size_t statisticRowCount, std::size_t itemCount);

// One row of the codes/types dialog, as UTF-8.
struct TCodeTypeRow {
    std::string Code;
    std::string Indication;
};

// The rows of the file in file order; none when it is missing. `readOk` is
// false when an existing file could not be read.
std::vector<TCodeTypeRow> LoadCodesTypesRows(const std::string& path, bool saveFileInUTF8, bool* readOk = nullptr);

// Replaces the file by one line code=indication per row (windows-1251 unless
// `saveFileInUTF8`), through a temporary file and a rename. False on failure;
// the file then keeps its previous content.
bool SaveCodesTypesRows(const std::string& path, const std::vector<TCodeTypeRow>& rows, bool saveFileInUTF8);
