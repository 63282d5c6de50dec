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
    // Why the new index could not be written (the table is open with its tags all the same);
    // empty when it was.
    std::string IndexError;
    // The index file is missing at the end.
    bool IndexFileMissing = false;
};

// Rebuilds the table's two tags from its records (`table` with its path and name set) and
// writes them as a new index file, leaving the table open. An open table stays open all the
// while; a closed one is opened. The table file is never moved or rewritten; a missing one is
// created from the settings first. A table that cannot be opened or created throws; an index
// that cannot be written is told in the result.
TIndexReCreation ReCreateRecordIndex(TDbf& table, const TSettings& settings);
