#pragma once
// The keys of "settings.ini": their values, defaults and read/write rules.
// The main window holds a `TSettings` and maps it to and from its controls.
//
// Fields the window applies after `ReadSettingsFirst` (not done here):
// - `MainWindowState`: exactly "Normal" makes the window normal, exactly
//   "Maximized" maximized, any other text leaves its state unchanged; only when
//   the window is not maximized then: height := `MainHeight`, width := `MainWidth`.
// - `DetalizHeight`: height of the grid `dbgDetaliz`.
// - `ListViewCol`: widths of `lvFilter`'s columns 0..11; `ListViewStatCol`:
//   widths of `lvStat`'s columns 0..3.
// - The Filter booleans into the check boxes, then `chkbFilterExcludeClick`
//   once; `OperCodeID` into `cbFilterOperCode`'s text.
// - `CountFilterStatistic` (C): `lvStat` visible exactly when C,
//   `mnPrintFilterStat` and `mnCountFilterStatistic` enabled exactly when C,
//   `lType` and `lCode` visible exactly when not C.
// - Unless `FontSize` is 8, `CountsHeight` 34 and `SetCountsHeight` false:
//   `ApplyFontAndCountsHeight(FontSize, CountsHeight, SetCountsHeight)`.
// - Only when `SaveTypeCodeDecryption`: `lType`'s caption := `Types`, size
//   188 x 190; `lCode` placed 8 below `lType`, width 180, caption := `Codes`.
// - `modeConvertCodingIFace` + 4 goes to `SetInterfaceCoding`.
// After the combos have their lists, `ReadSettingsSecond` gives
// `FilterCodeText`/`FilterTypeText` for `cbFilterCode`/`cbFilterType`.
// Before `WriteSettings`, the window stores its present state in the fields:
// `MainWindowState` "Maximized" when maximized, else "Normal"; its size, the
// grid height, the column widths, the check boxes, combo texts and the
// captions of `lType`/`lCode` (UTF-8) in `Types`/`Codes`.

#include <array>
#include <cstdint>
#include <string>

class IniFile;

struct TSettings {
    // [Window]
    std::string MainWindowState = "Normal";
    std::int32_t MainHeight = 510;
    std::int32_t MainWidth = 800;
    std::int32_t DetalizHeight = 160;
    std::array<std::int32_t, 12> ListViewCol{50, 112, 85, 100, 40, 50, 50, 50, 60, 35, 60, 90};
    std::array<std::int32_t, 4> ListViewStatCol{50, 42, 40, 44};

    // [DB]
    std::string DB_Type = "dbf";
    std::int32_t Owner_Field = 12;
    std::int32_t DateTime_Field = 19;
    std::int32_t Number_Field = 12;
    std::int32_t Abonent_Field = 100;
    std::int32_t Code_Field = 30;
    std::int32_t Type_Field = 30;
    std::int32_t Sec_Field = 7;
    std::int32_t Min_Field = 7;
    std::int32_t Cost_Field = 7;
    std::int32_t MTP_Field = 7;
    std::int32_t All_Field = 7;
    std::int32_t Roaming_Field = 100;
    bool SimpleDBF = false;

    // [Filter]
    bool Owner = false;
    bool Date = false;
    bool OperCode = false;
    bool Number = false;
    bool Code = false;
    bool Type = false;
    std::string FilterCodeText;
    std::string FilterTypeText;
    bool Calls = false;
    bool SMS = false;
    bool MMS = false;
    bool Null = true;
    bool Exclude = false;
    std::string OperCodeID;
    std::string CallsID = "1#2#G#m#M";
    std::string SMSID = "8#9";
    std::string MMSID = "51#52";

    // [Settings]
    std::string Language;
    bool FillAbonNamesOnAddDetalization = false;
    bool FillCodesTypesOnAddDetalization = false;
    bool SaveAbonentNameInDetalizationFile = true;
    bool ConfirmDelete = true;
    bool ShowSplash = true;
    bool SaveFileInUTF8 = true;
    bool SaveAddDetalizationDir = true;
    bool SaveTypeCodeDecryption = true;
    bool CountFilterStatistic = true;
    bool AddFilterStatisticOnPrint = true;
    bool ForceDateIndex = false;
    std::int8_t DefaultDetalExtID = 1;
    std::string AddDetalizationDir;
    bool UsePrimaryServiceNumber = false;
    std::string PrimaryServiceNumber;
    std::int8_t modePhoneCode = 0;
    std::string PhoneCodeTown;
    std::int8_t modeConvertCoding = 0;
    std::int8_t modeConvertCodingIFace = 0;
    std::int32_t FontSize = 8;
    std::int32_t CountsHeight = 36;
    bool SetCountsHeight = false;

    // [Datas], held here as UTF-8 (windows-1251 in the file)
    std::string Types;
    std::string Codes;

    bool operator==(const TSettings&) const = default;
};

// The file's name in DataDir.
inline constexpr const char* kSettingsFileName = "settings.ini";

// Everything but `FilterCodeText` and `FilterTypeText`; a missing key gives
// its default. `Types`/`Codes` are read (and converted to UTF-8) only when
// `SaveTypeCodeDecryption`; otherwise `s` keeps them as they are.
void ReadSettingsFirst(const IniFile& ini, TSettings& s);
// `FilterCodeText` and `FilterTypeText`.
void ReadSettingsSecond(const IniFile& ini, TSettings& s);

// Writes every key in the file's order into `ini`. The column widths only
// when the list has enough columns; [Datas] only when
// `SaveTypeCodeDecryption`, and only non-empty texts.
void WriteSettings(const TSettings& s, IniFile& ini, bool lvFilterHasMoreThan11Cols, bool lvStatHasMoreThan3Cols);

// Loads `path` (missing = empty), writes the settings into it and saves the
// whole file once, atomically. False when the file could not be written.
bool WriteSettingsFile(const std::string& path, const TSettings& s, bool lvFilterHasMoreThan11Cols,
                       bool lvStatHasMoreThan3Cols);
// Loads `path` and does both reads; a missing or unreadable file gives the
// defaults. False only when an existing file could not be read.
bool ReadSettingsFile(const std::string& path, TSettings& s);
