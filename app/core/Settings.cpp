/*
 * Reads and writes TSettings through an IniFile, section by section, with a default-constructed
 * TSettings supplying the value for each missing key. Tables of member pointers let one loop
 * handle the field widths and the filter flags on reading. Writing spells the Filter keys out so
 * that FilterCodeText and FilterTypeText fall between Type and Calls. ReadSettingsFile runs
 * ReadSettingsFirst and then ReadSettingsSecond on one loaded file. WriteSettingsFile loads the
 * existing file first, so the keys it skips, such as column widths or an empty [Datas] text, stay
 * as loaded, and then saves once.
 */
#include "app/core/Settings.h"

#include "app/core/CodePages.h"
#include "util/IniFile.h"

#include <cstdio>

namespace {

constexpr const char* kWindow = "Window";
constexpr const char* kDB = "DB";
constexpr const char* kFilter = "Filter";
constexpr const char* kSettings = "Settings";
constexpr const char* kDatas = "Datas";

// The member initializers of TSettings are the defaults, so a missing key reads back as the value
// given in the header.
const TSettings kDefaults{};

// The keys are zero-padded to two digits, ListViewCol_00 to ListViewCol_11, while the statistics
// keys below are not, ListViewStatCol_0 to ListViewStatCol_3.
std::string ListViewColKey(int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "ListViewCol_%02d", i);
    return name;
}

std::string ListViewStatColKey(int i)
{
    return "ListViewStatCol_" + std::to_string(i);
}

// Signed 8-bit keys keep the low eight bits of the integer read.
std::int8_t ReadInt8(const IniFile& ini, const char* section, const char* key, std::int8_t def)
{
    const std::int32_t v = ini.ReadInteger(section, key, def);
    // Masking through the unsigned types keeps negative values well defined. For example, 300
    // (0x12C) keeps 0x2C and becomes 44; 255 becomes -1; -1 stays -1.
    return static_cast<std::int8_t>(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) & 0xFF));
}

// A field width of 0 means the default.
std::int32_t ReadWidth(const IniFile& ini, const char* key, std::int32_t def)
{
    const std::int32_t v = ini.ReadInteger(kDB, key, def);
    // Only 0 is replaced, e.g. Abonent_Field=0 gives 100. A negative or oversized width is kept
    // and reaches RecordFieldWidthError as it is.
    return v == 0 ? def : v;
}

struct FieldWidth {
    const char* key;
    std::int32_t TSettings::*field;
};

// The keys are the record field names with "_Field" appended, in the same order as kRecordFields.
constexpr FieldWidth kFieldWidths[] = {
    {"Owner_Field", &TSettings::Owner_Field},   {"DateTime_Field", &TSettings::DateTime_Field},
    {"Number_Field", &TSettings::Number_Field}, {"Abonent_Field", &TSettings::Abonent_Field},
    {"Code_Field", &TSettings::Code_Field},     {"Type_Field", &TSettings::Type_Field},
    {"Sec_Field", &TSettings::Sec_Field},       {"Min_Field", &TSettings::Min_Field},
    {"Cost_Field", &TSettings::Cost_Field},     {"MTP_Field", &TSettings::MTP_Field},
    {"All_Field", &TSettings::All_Field},       {"Roaming_Field", &TSettings::Roaming_Field},
};

struct FlagKey {
    const char* key;
    bool TSettings::*field;
};

// The eleven check boxes of [Filter] in reading order.
constexpr FlagKey kFilterFlags[] = {
    {"Owner", &TSettings::Owner},   {"Date", &TSettings::Date},       {"OperCode", &TSettings::OperCode},
    {"Number", &TSettings::Number}, {"Code", &TSettings::Code},       {"Type", &TSettings::Type},
    {"Calls", &TSettings::Calls},   {"SMS", &TSettings::SMS},         {"MMS", &TSettings::MMS},
    {"Null", &TSettings::Null},     {"Exclude", &TSettings::Exclude},
};

} // namespace

void ReadSettingsFirst(const IniFile& ini, TSettings& s)
{
    const TSettings& d = kDefaults;

    s.MainWindowState = ini.ReadString(kWindow, "MainWindowState", d.MainWindowState);
    s.MainHeight = ini.ReadInteger(kWindow, "MainHeight", d.MainHeight);
    s.MainWidth = ini.ReadInteger(kWindow, "MainWidth", d.MainWidth);
    s.DetalizHeight = ini.ReadInteger(kWindow, "DetalizHeight", d.DetalizHeight);

    // DB_Type is taken raw; RecordTableExtension turns any unusable text into "dbf" later.
    s.DB_Type = ini.ReadString(kDB, "DB_Type", d.DB_Type);
    for (const FieldWidth& w : kFieldWidths)
        s.*w.field = ReadWidth(ini, w.key, d.*w.field);
    s.SimpleDBF = ini.ReadBool(kDB, "SimpleDBF", d.SimpleDBF);

    // The counts match the array sizes in TSettings: 12 and 4.
    for (int i = 0; i < 12; ++i)
        s.ListViewCol[i] = ini.ReadInteger(kWindow, ListViewColKey(i), d.ListViewCol[i]);
    for (int i = 0; i < 4; ++i)
        s.ListViewStatCol[i] = ini.ReadInteger(kWindow, ListViewStatColKey(i), d.ListViewStatCol[i]);

    for (const FlagKey& f : kFilterFlags)
        s.*f.field = ini.ReadBool(kFilter, f.key, d.*f.field);
    s.OperCodeID = ini.ReadString(kFilter, "OperCodeID", d.OperCodeID);
    s.CallsID = ini.ReadString(kFilter, "CallsID", d.CallsID);
    s.SMSID = ini.ReadString(kFilter, "SMSID", d.SMSID);
    s.MMSID = ini.ReadString(kFilter, "MMSID", d.MMSID);

    s.Language = ini.ReadString(kSettings, "Language", d.Language);
    s.FillAbonNamesOnAddDetalization =
        ini.ReadBool(kSettings, "FillAbonNamesOnAddDetalization", d.FillAbonNamesOnAddDetalization);
    s.FillCodesTypesOnAddDetalization =
        ini.ReadBool(kSettings, "FillCodesTypesOnAddDetalization", d.FillCodesTypesOnAddDetalization);
    s.SaveAbonentNameInDetalizationFile =
        ini.ReadBool(kSettings, "SaveAbonentNameInDetalizationFile", d.SaveAbonentNameInDetalizationFile);
    s.ConfirmDelete = ini.ReadBool(kSettings, "ConfirmDelete", d.ConfirmDelete);
    s.ShowSplash = ini.ReadBool(kSettings, "ShowSplash", d.ShowSplash);
    s.SaveFileInUTF8 = ini.ReadBool(kSettings, "SaveFileInUTF8", d.SaveFileInUTF8);
    s.SaveAddDetalizationDir = ini.ReadBool(kSettings, "SaveAddDetalizationDir", d.SaveAddDetalizationDir);
    s.SaveTypeCodeDecryption = ini.ReadBool(kSettings, "SaveTypeCodeDecryption", d.SaveTypeCodeDecryption);
    s.CountFilterStatistic = ini.ReadBool(kSettings, "CountFilterStatistic", d.CountFilterStatistic);
    // Printing the statistics needs them counted.
    s.AddFilterStatisticOnPrint = s.CountFilterStatistic
        && ini.ReadBool(kSettings, "AddFilterStatisticOnPrint", d.AddFilterStatisticOnPrint);

    s.ForceDateIndex = ini.ReadBool(kSettings, "ForceDateIndex", d.ForceDateIndex);
    s.DefaultDetalExtID = ReadInt8(ini, kSettings, "DefaultDetalExtID", d.DefaultDetalExtID);
    s.AddDetalizationDir = ini.ReadString(kSettings, "AddDetalizationDir", d.AddDetalizationDir);
    s.UsePrimaryServiceNumber = ini.ReadBool(kSettings, "UsePrimaryServiceNumber", d.UsePrimaryServiceNumber);
    s.PrimaryServiceNumber = ini.ReadString(kSettings, "PrimaryServiceNumber", d.PrimaryServiceNumber);
    s.modePhoneCode = ReadInt8(ini, kSettings, "modePhoneCode", d.modePhoneCode);
    s.PhoneCodeTown = ini.ReadString(kSettings, "PhoneCodeTown", d.PhoneCodeTown);
    s.modeConvertCoding = ReadInt8(ini, kSettings, "modeConvertCoding", d.modeConvertCoding);
    s.modeConvertCodingIFace = ReadInt8(ini, kSettings, "modeConvertCodingIFace", d.modeConvertCodingIFace);
    s.FontSize = ini.ReadInteger(kSettings, "FontSize", d.FontSize);
    s.CountsHeight = ini.ReadInteger(kSettings, "CountsHeight", d.CountsHeight);
    s.SetCountsHeight = ini.ReadBool(kSettings, "SetCountsHeight", d.SetCountsHeight);

    // The default "" means a missing key gives an empty text. When the flag is off, s keeps the
    // Types and Codes it already had.
    if (s.SaveTypeCodeDecryption) {
        s.Types = ConvertCoding(ini.ReadString(kDatas, "Types", ""), cmWin1251ToUtf8);
        s.Codes = ConvertCoding(ini.ReadString(kDatas, "Codes", ""), cmWin1251ToUtf8);
    }
}

void ReadSettingsSecond(const IniFile& ini, TSettings& s)
{
    // Kept apart from the first read because the window applies these texts only after its combos
    // have their lists.
    s.FilterCodeText = ini.ReadString(kFilter, "FilterCodeText", kDefaults.FilterCodeText);
    s.FilterTypeText = ini.ReadString(kFilter, "FilterTypeText", kDefaults.FilterTypeText);
}

void WriteSettings(const TSettings& s, IniFile& ini, bool lvFilterHasMoreThan11Cols, bool lvStatHasMoreThan3Cols)
{
    ini.WriteString(kWindow, "MainWindowState", s.MainWindowState);
    ini.WriteInteger(kWindow, "MainHeight", s.MainHeight);
    ini.WriteInteger(kWindow, "MainWidth", s.MainWidth);
    ini.WriteInteger(kWindow, "DetalizHeight", s.DetalizHeight);

    ini.WriteString(kDB, "DB_Type", s.DB_Type);
    for (const FieldWidth& w : kFieldWidths)
        ini.WriteInteger(kDB, w.key, s.*w.field);
    ini.WriteBool(kDB, "SimpleDBF", s.SimpleDBF);

    // When the list has too few columns, these keys are not written, so the values loaded from the
    // file stay.
    if (lvFilterHasMoreThan11Cols)
        for (int i = 0; i < 12; ++i)
            ini.WriteInteger(kWindow, ListViewColKey(i), s.ListViewCol[i]);
    if (lvStatHasMoreThan3Cols)
        for (int i = 0; i < 4; ++i)
            ini.WriteInteger(kWindow, ListViewStatColKey(i), s.ListViewStatCol[i]);

    ini.WriteBool(kFilter, "Owner", s.Owner);
    ini.WriteBool(kFilter, "Date", s.Date);
    ini.WriteBool(kFilter, "OperCode", s.OperCode);
    ini.WriteBool(kFilter, "Number", s.Number);
    ini.WriteBool(kFilter, "Code", s.Code);
    ini.WriteBool(kFilter, "Type", s.Type);
    // The combo texts are written here, between Type and Calls, which fixes their place in the
    // file.
    ini.WriteString(kFilter, "FilterCodeText", s.FilterCodeText);
    ini.WriteString(kFilter, "FilterTypeText", s.FilterTypeText);
    ini.WriteBool(kFilter, "Calls", s.Calls);
    ini.WriteBool(kFilter, "SMS", s.SMS);
    ini.WriteBool(kFilter, "MMS", s.MMS);
    ini.WriteBool(kFilter, "Null", s.Null);
    ini.WriteBool(kFilter, "Exclude", s.Exclude);
    ini.WriteString(kFilter, "OperCodeID", s.OperCodeID);
    ini.WriteString(kFilter, "CallsID", s.CallsID);
    ini.WriteString(kFilter, "SMSID", s.SMSID);
    ini.WriteString(kFilter, "MMSID", s.MMSID);

    ini.WriteString(kSettings, "Language", s.Language);
    ini.WriteBool(kSettings, "FillAbonNamesOnAddDetalization", s.FillAbonNamesOnAddDetalization);
    ini.WriteBool(kSettings, "FillCodesTypesOnAddDetalization", s.FillCodesTypesOnAddDetalization);
    ini.WriteBool(kSettings, "SaveAbonentNameInDetalizationFile", s.SaveAbonentNameInDetalizationFile);
    ini.WriteBool(kSettings, "ConfirmDelete", s.ConfirmDelete);
    ini.WriteBool(kSettings, "ShowSplash", s.ShowSplash);
    ini.WriteBool(kSettings, "SaveFileInUTF8", s.SaveFileInUTF8);
    ini.WriteBool(kSettings, "SaveAddDetalizationDir", s.SaveAddDetalizationDir);
    ini.WriteBool(kSettings, "SaveTypeCodeDecryption", s.SaveTypeCodeDecryption);
    ini.WriteBool(kSettings, "CountFilterStatistic", s.CountFilterStatistic);
    ini.WriteBool(kSettings, "AddFilterStatisticOnPrint", s.AddFilterStatisticOnPrint);
    ini.WriteBool(kSettings, "ForceDateIndex", s.ForceDateIndex);
    // The signed 8-bit values are written as plain integers, e.g. -1 as "-1", which ReadInt8 reads
    // back as -1.
    ini.WriteInteger(kSettings, "DefaultDetalExtID", s.DefaultDetalExtID);
    ini.WriteString(kSettings, "AddDetalizationDir", s.AddDetalizationDir);
    ini.WriteBool(kSettings, "UsePrimaryServiceNumber", s.UsePrimaryServiceNumber);
    ini.WriteString(kSettings, "PrimaryServiceNumber", s.PrimaryServiceNumber);
    ini.WriteInteger(kSettings, "modePhoneCode", s.modePhoneCode);
    ini.WriteString(kSettings, "PhoneCodeTown", s.PhoneCodeTown);
    ini.WriteInteger(kSettings, "modeConvertCoding", s.modeConvertCoding);
    ini.WriteInteger(kSettings, "modeConvertCodingIFace", s.modeConvertCodingIFace);
    ini.WriteInteger(kSettings, "FontSize", s.FontSize);
    ini.WriteInteger(kSettings, "CountsHeight", s.CountsHeight);
    ini.WriteBool(kSettings, "SetCountsHeight", s.SetCountsHeight);

    // An empty caption leaves the old text in the file.
    if (s.SaveTypeCodeDecryption) {
        // The texts go back to windows-1251 for the file, mirroring the conversion in
        // ReadSettingsFirst.
        if (!s.Codes.empty())
            ini.WriteString(kDatas, "Codes", ConvertCoding(s.Codes, cmUtf8ToWin1251));
        if (!s.Types.empty())
            ini.WriteString(kDatas, "Types", ConvertCoding(s.Types, cmUtf8ToWin1251));
    }
}

bool WriteSettingsFile(const std::string& path, const TSettings& s, bool lvFilterHasMoreThan11Cols,
                       bool lvStatHasMoreThan3Cols)
{
    // A missing file would first get the version header line, which the ini
    // writer drops again (it stands before the first section and is no
    // comment): the result is the same without it.
    IniFile ini;
    if (!ini.Load(path))
        return false; // an unreadable file is left alone rather than replaced
    WriteSettings(s, ini, lvFilterHasMoreThan11Cols, lvStatHasMoreThan3Cols);
    // The whole file is written by this one save; its result is the function's result.
    return ini.Save(path);
}

bool ReadSettingsFile(const std::string& path, TSettings& s)
{
    IniFile ini;
    // Both reads run whatever Load returned; ok only reports the load to the caller.
    const bool ok = ini.Load(path);
    ReadSettingsFirst(ini, s);
    ReadSettingsSecond(ini, s);
    return ok;
}
