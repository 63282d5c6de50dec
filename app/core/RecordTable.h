// The record table's files and fields, its creation and the re-creation of
// its index, without a window: the main window's commands call these with the
// settings and show what they report.
#pragma once

#include "app/core/Settings.h"

#include <array>
#include <cstdint>
#include <string>

class TDbf;

// The production index beside the table, whatever the table's extension.
inline constexpr const char* kRecordIndexFileName = "Vostrel.mdx";

// The setting DB_Type becomes the record table's file extension: 1 to 16 letters,
// digits, "_" or "-" are taken as they are; anything else (a path, blanks, dots)
// and the extensions of the program's own files ("mdx", "dat", any letter case)
// give "dbf".
std::string RecordTableExtension(const std::string& dbType);
// "Vostrel." and that extension.
std::string RecordTableName(const std::string& dbType);

// A call record's field: its name and the setting that gives its width.
struct TRecordField {
    const char* Name;
    std::int32_t TSettings::*Width;
};

// The twelve fields in table order, which is also the order of a call record's texts.
inline constexpr std::array<TRecordField, 12> kRecordFields = {{
    {"Owner", &TSettings::Owner_Field},
    {"DateTime", &TSettings::DateTime_Field},
    {"Number", &TSettings::Number_Field},
    {"Abonent", &TSettings::Abonent_Field},
    {"Code", &TSettings::Code_Field},
    {"Type", &TSettings::Type_Field},
    {"Sec", &TSettings::Sec_Field},
    {"Min", &TSettings::Min_Field},
    {"Cost", &TSettings::Cost_Field},
    {"MTP", &TSettings::MTP_Field},
    {"All", &TSettings::All_Field},
    {"Roaming", &TSettings::Roaming_Field},
}};

// Empty when every width fits a character field (1 to 254 bytes), else the
// sentence naming the first field that does not.
std::string RecordFieldWidthError(const TSettings& settings);

// Closes the table and gives it the twelve fields at the settings' widths and
// table level 25; with `createAndOpen` also writes the new table file and opens
// it. A width no field can hold throws EDbfError before the definitions change,
// so an automatic create never meets half a definition.
void DefineRecordTable(TDbf& table, const TSettings& settings, bool createAndOpen);

// What the index re-creation did.
struct TIndexReCreation {
    // The index file was missing: the table file went aside under the stamp's
    // name while a new table and index were made, and came back.
    bool TableSetAside = false;
    // The index file is still missing at the end.
    bool IndexFileMissing = false;
};

// Rebuilds the table's two tags (`table` closed, its path and name set) and
// leaves the table open. Without an index file the table file is first set
// aside as "Vostrel", `stamp`, "." and the settings' extension, a fresh table
// is created under its name for the index to come from, and the old file then
// takes its name back. An error puts the file back as well and is rethrown.
TIndexReCreation ReCreateRecordIndex(TDbf& table, const TSettings& settings, const std::string& stamp);
