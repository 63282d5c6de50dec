/*
 * Tests how TSettings is read from and written to its INI text. ReadSettingsFirst and then
 * ReadSettingsSecond fill a TSettings from an IniFile, and WriteSettings writes it back into an
 * IniFile that may already hold keys. ReadSettingsFile and WriteSettingsFile do the same against a
 * file on disk. The SettingsFile fixture gives each test an empty directory of its own, so each
 * such test starts with no settings file. The tests pin the exact text of a default write, a round
 * trip of changed values, the fallbacks for odd values, foreign keys and comments surviving a
 * write, and failed writes.
 */
#include "app/core/Settings.h"

#include "util/IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The file a first start writes when it closes.
const char* const kDefaultFile = "[Window]\n"
                                 "MainWindowState=Normal\n"
                                 "MainHeight=510\n"
                                 "MainWidth=800\n"
                                 "DetalizHeight=160\n"
                                 "ListViewCol_00=50\n"
                                 "ListViewCol_01=112\n"
                                 "ListViewCol_02=85\n"
                                 "ListViewCol_03=100\n"
                                 "ListViewCol_04=40\n"
                                 "ListViewCol_05=50\n"
                                 "ListViewCol_06=50\n"
                                 "ListViewCol_07=50\n"
                                 "ListViewCol_08=60\n"
                                 "ListViewCol_09=35\n"
                                 "ListViewCol_10=60\n"
                                 "ListViewCol_11=90\n"
                                 "ListViewStatCol_0=50\n"
                                 "ListViewStatCol_1=42\n"
                                 "ListViewStatCol_2=40\n"
                                 "ListViewStatCol_3=44\n"
                                 "\n"
                                 "[DB]\n"
                                 "DB_Type=dbf\n"
                                 "Owner_Field=12\n"
                                 "DateTime_Field=19\n"
                                 "Number_Field=12\n"
                                 "Abonent_Field=100\n"
                                 "Code_Field=30\n"
                                 "Type_Field=30\n"
                                 "Sec_Field=7\n"
                                 "Min_Field=7\n"
                                 "Cost_Field=7\n"
                                 "MTP_Field=7\n"
                                 "All_Field=7\n"
                                 "Roaming_Field=100\n"
                                 "SimpleDBF=0\n"
                                 "\n"
                                 "[Filter]\n"
                                 "Owner=0\n"
                                 "Date=0\n"
                                 "OperCode=0\n"
                                 "Number=0\n"
                                 "Code=0\n"
                                 "Type=0\n"
                                 "Calls=0\n"
                                 "SMS=0\n"
                                 "MMS=0\n"
                                 "Null=1\n"
                                 "Exclude=0\n"
                                 "CallsID=1#2#G#m#M\n"
                                 "SMSID=8#9\n"
                                 "MMSID=51#52\n"
                                 "\n"
                                 "[Settings]\n"
                                 "FillAbonNamesOnAddDetalization=0\n"
                                 "FillCodesTypesOnAddDetalization=0\n"
                                 "SaveAbonentNameInDetalizationFile=1\n"
                                 "ConfirmDelete=1\n"
                                 "ShowSplash=1\n"
                                 "SaveFileInUTF8=1\n"
                                 "SaveAddDetalizationDir=1\n"
                                 "SaveTypeCodeDecryption=1\n"
                                 "CountFilterStatistic=1\n"
                                 "AddFilterStatisticOnPrint=1\n"
                                 "ForceDateIndex=0\n"
                                 "DefaultDetalExtID=1\n"
                                 "UsePrimaryServiceNumber=0\n"
                                 "modePhoneCode=0\n"
                                 "modeConvertCoding=0\n"
                                 "modeConvertCodingIFace=0\n"
                                 "FontSize=8\n"
                                 "CountsHeight=36\n"
                                 "SetCountsHeight=0\n";

// Runs both read stages in this order on a fresh TSettings. The filter texts are set only by
// ReadSettingsSecond, so leaving it out would leave them empty.
TSettings ReadFromText(std::string_view text)
{
    IniFile ini;
    ini.LoadFromText(text);
    TSettings s;
    ReadSettingsFirst(ini, s);
    ReadSettingsSecond(ini, s);
    return s;
}

// WriteSettings edits the IniFile loaded from before rather than a new one, so keys in before that
// it does not write stay in the result. cols and statCols decide whether the list-view and
// statistic column widths are written at all.
std::string WrittenText(std::string_view before, const TSettings& s, bool cols = true, bool statCols = true)
{
    IniFile ini;
    ini.LoadFromText(before);
    WriteSettings(s, ini, cols, statCols);
    return ini.ToText();
}

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name in the directory name keep parallel runs of the binary,
        // and the tests within it, from sharing one settings file.
        dir_ = fs::temp_directory_path()
            / ("settings_test_" + std::to_string(::getpid()) + "_"
               + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Only the path is set and no file is created, so each test begins as a first start.
        path_ = (dir_ / kSettingsFileName).string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string FileText() const
    {
        // Binary mode keeps any "\r" bytes, so the line-end checks see the file exactly as
        // written; a missing file gives an empty string.
        std::ifstream in(path_, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Binary mode writes the "\r\n" line ends of a test text unchanged.
    void SetFileText(const std::string& text) const { std::ofstream(path_, std::ios::binary) << text; }

    fs::path dir_;
    std::string path_;
};

} // namespace

TEST_F(SettingsFile, FirstStartGivesDefaultsAndClosingWritesEveryKey)
{
    TSettings s;
    // A stale value shows that a read with no file resets the whole struct to defaults instead of
    // only filling keys it finds.
    s.Codes = "stale";
    EXPECT_TRUE(ReadSettingsFile(path_, s));
    EXPECT_EQ(s, TSettings{});
    EXPECT_EQ(s.DB_Type, "dbf");
    EXPECT_EQ(s.Owner_Field, 12);
    EXPECT_EQ(s.Roaming_Field, 100);
    EXPECT_TRUE(s.ShowSplash && s.SaveFileInUTF8 && s.CountFilterStatistic);
    EXPECT_EQ(s.FontSize, 8);
    EXPECT_FALSE(fs::exists(path_));

    ASSERT_TRUE(WriteSettingsFile(path_, s, true, true));
    // The write of defaults must match kDefaultFile byte for byte. Keys absent from it, such as
    // the filter texts and the [Datas] section, are not written for a default TSettings.
    EXPECT_EQ(FileText(), kDefaultFile);

    TSettings again;
    again.MainHeight = 1;
    EXPECT_TRUE(ReadSettingsFile(path_, again));
    EXPECT_EQ(again, TSettings{});
    // A second read and write must give the same text, so defaults are stable across a round trip.
    ASSERT_TRUE(WriteSettingsFile(path_, again, true, true));
    EXPECT_EQ(FileText(), kDefaultFile);
}

TEST_F(SettingsFile, ChangedValuesSurviveARoundTrip)
{
    TSettings s;
    s.MainWindowState = "Maximized";
    s.MainHeight = 700;
    s.ListViewCol[11] = 1;
    s.ListViewStatCol[3] = 99;
    // The upper-case "DBF" must come back as set, so DB_Type is not case-folded on either side.
    s.DB_Type = "DBF";
    s.Roaming_Field = 254;
    s.SimpleDBF = true;
    s.Owner = s.Exclude = true;
    s.Null = false;
    s.FilterCodeText = "Междугородные";
    s.FilterTypeText = "SMS";
    s.OperCodeID = "7701";
    s.CallsID = "1";
    s.Language = "Russian";
    s.ShowSplash = false;
    // -2 fits the signed 8-bit range that the read keeps for DefaultDetalExtID, so it survives
    // unchanged.
    s.DefaultDetalExtID = -2;
    s.modeConvertCodingIFace = 2;
    s.AddDetalizationDir = "/home/u/Счета";
    s.PhoneCodeTown = "812";
    s.CountsHeight = 40;
    // Types and Codes go to [Datas] in windows-1251 while SaveTypeCodeDecryption keeps its default
    // of 1, so these UTF-8 texts test that conversion both ways.
    s.Types = "Типы: исходящие";
    s.Codes = "Коды";
    ASSERT_TRUE(WriteSettingsFile(path_, s, true, true));
    TSettings back;
    ASSERT_TRUE(ReadSettingsFile(path_, back));
    EXPECT_EQ(back, s);
    EXPECT_EQ(FileText().find('\r'), std::string::npos);
}

TEST(Settings, ReadRulesForOddValues)
{
    struct Case {
        const char* what;
        const char* file;
        std::function<void(const TSettings&)> check;
    };
    const Case cases[] = {
        {"width 0", "[DB]\nOwner_Field=0\n", [](auto& s) { EXPECT_EQ(s.Owner_Field, 12); }},
        {"width empty", "[DB]\nOwner_Field=\n", [](auto& s) { EXPECT_EQ(s.Owner_Field, 12); }},
        {"width no number", "[DB]\nOwner_Field=twelve\n", [](auto& s) { EXPECT_EQ(s.Owner_Field, 12); }},
        {"width taken as it is", "[DB]\nOwner_Field=-3\nRoaming_Field=300\n",
         [](auto& s) {
             // A width of 0, an empty width or one that is not a number falls back to the default
             // 12. Other numbers, even -3 or 300, are kept as read with no range check.
             EXPECT_EQ(s.Owner_Field, -3);
             EXPECT_EQ(s.Roaming_Field, 300);
         }},
        {"list column 0 kept", "[Window]\nListViewCol_05=0\n", [](auto& s) { EXPECT_EQ(s.ListViewCol[5], 0); }},
        {"true is false", "[Settings]\nShowSplash=true\n", [](auto& s) { EXPECT_FALSE(s.ShowSplash); }},
        {"begins with 1", "[Settings]\nShowSplash=0\nForceDateIndex=1x\n",
         [](auto& s) {
             // Only a value beginning with "1" reads as true: "true" gives false, "1x" gives true,
             // and an empty value keeps the default.
             EXPECT_FALSE(s.ShowSplash);
             EXPECT_TRUE(s.ForceDateIndex);
         }},
        {"empty boolean", "[Settings]\nShowSplash=\n", [](auto& s) { EXPECT_TRUE(s.ShowSplash); }},
        {"empty CallsID", "[Filter]\nCallsID=\n", [](auto& s) { EXPECT_EQ(s.CallsID, ""); }},
        {"8 bits of 258", "[Settings]\nDefaultDetalExtID=258\n",
         [](auto& s) { EXPECT_EQ(s.DefaultDetalExtID, 2); }},
        {"8 bits signed", "[Settings]\nmodePhoneCode=255\nmodeConvertCoding=-129\n",
         [](auto& s) {
             // An 8-bit field keeps the low byte of the number as a signed value. 255 is 0xFF,
             // read as -1; -129 in two's complement ends in the byte 0x7F, read as 127; 258 is
             // 0x102, leaving 2. A value that is not a number keeps the default 1.
             EXPECT_EQ(s.modePhoneCode, -1);
             EXPECT_EQ(s.modeConvertCoding, 127);
         }},
        {"8 bits no number", "[Settings]\nDefaultDetalExtID=x\n",
         [](auto& s) { EXPECT_EQ(s.DefaultDetalExtID, 1); }},
        {"statistic off", "[Settings]\nCountFilterStatistic=0\nAddFilterStatisticOnPrint=1\n",
         [](auto& s) {
             // CountFilterStatistic=0 forces AddFilterStatisticOnPrint off even when the file says
             // 1. With the count left at its default of on, the print flag is read as written.
             EXPECT_FALSE(s.CountFilterStatistic);
             EXPECT_FALSE(s.AddFilterStatisticOnPrint);
         }},
        {"statistic on", "[Settings]\nAddFilterStatisticOnPrint=0\n",
         [](auto& s) { EXPECT_FALSE(s.AddFilterStatisticOnPrint); }},
        {"state text kept as written", "[Window]\nMainWindowState=maximized\nMainHeight=600\n",
         [](auto& s) {
             // MainWindowState keeps the text as written, case included.
             EXPECT_EQ(s.MainWindowState, "maximized");
             EXPECT_EQ(s.MainHeight, 600);
         }},
        {"lower-case names", "[window]\nmainwidth=900\n[settings]\nfontsize=10\n",
         [](auto& s) {
             // Section and key names match without regard to letter case.
             EXPECT_EQ(s.MainWidth, 900);
             EXPECT_EQ(s.FontSize, 10);
         }},
        {"first duplicate", "[Window]\nMainHeight=600\nMainHeight=700\n",
         [](auto& s) { EXPECT_EQ(s.MainHeight, 600); }},
        {"out of 32 bits", "[Window]\nMainHeight=4294967806\n", [](auto& s) { EXPECT_EQ(s.MainHeight, 510); }},
        {"Datas converted", "[Datas]\nTypes=\xD2\xE8\xEF\nCodes=\xCA\xEE\xE4\n",
         [](auto& s) {
             // [Datas] values are read as windows-1251 bytes and held as UTF-8.
             EXPECT_EQ(s.Types, "Тип");
             EXPECT_EQ(s.Codes, "Код");
         }},
        {"Datas not read", "[Settings]\nSaveTypeCodeDecryption=0\n[Datas]\nTypes=\xD2\n",
         [](auto& s) { EXPECT_EQ(s.Types, ""); }},
        {"filter texts", "[Filter]\nFilterCodeText=a b\nFilterTypeText=c\n",
         [](auto& s) {
             EXPECT_EQ(s.FilterCodeText, "a b");
             EXPECT_EQ(s.FilterTypeText, "c");
         }},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE puts the case name on any failure raised inside its check.
        SCOPED_TRACE(c.what);
        c.check(ReadFromText(c.file));
    }
}

TEST(Settings, FirstReadLeavesTheFilterTextsToTheSecond)
{
    IniFile ini;
    ini.LoadFromText("[Filter]\nFilterCodeText=a\nFilterTypeText=b\nOperCodeID=7\n");
    TSettings s;
    ReadSettingsFirst(ini, s);
    // ReadSettingsFirst reads other [Filter] keys such as OperCodeID but leaves both filter texts
    // empty for the second stage.
    EXPECT_EQ(s.OperCodeID, "7");
    EXPECT_EQ(s.FilterCodeText, "");
    EXPECT_EQ(s.FilterTypeText, "");
    ReadSettingsSecond(ini, s);
    EXPECT_EQ(s.FilterCodeText, "a");
    EXPECT_EQ(s.FilterTypeText, "b");
}

TEST(Settings, StatisticOffIsWrittenAsFalse)
{
    const TSettings s = ReadFromText("[Settings]\nCountFilterStatistic=0\nAddFilterStatisticOnPrint=1\n");
    const std::string text = WrittenText("", s);
    // The write carries the read rule into the file: the print flag, forced off by the count being
    // off, is written as 0 although the text read had 1.
    EXPECT_NE(text.find("CountFilterStatistic=0\nAddFilterStatisticOnPrint=0\n"), std::string::npos);
}

TEST(Settings, EmptyTextsAreRemovedAndComeBackAsDefaults)
{
    TSettings s;
    s.CallsID.clear();
    s.DB_Type.clear();
    // Empty texts are removed from the file rather than written empty. FilterCodeText goes too,
    // because this TSettings holds none. A key present but empty reads as empty, as the "empty
    // CallsID" case shows, but a missing CallsID reads back as the default "1#2#G#m#M".
    const std::string text = WrittenText("[Filter]\nCallsID=\nFilterCodeText=old\n[DB]\nDB_Type=dbf\n", s);
    EXPECT_EQ(text.find("CallsID"), std::string::npos);
    EXPECT_EQ(text.find("DB_Type"), std::string::npos);
    EXPECT_EQ(text.find("FilterCodeText"), std::string::npos);
    const TSettings back = ReadFromText(text);
    EXPECT_EQ(back.CallsID, "1#2#G#m#M");
    EXPECT_EQ(back.DB_Type, "dbf");
}

TEST(Settings, ColumnWidthsWrittenOnlyWithEnoughColumns)
{
    TSettings s;
    s.ListViewCol[0] = 77;
    s.ListViewStatCol[0] = 88;
    const std::string old = "[Window]\nListViewCol_00=5\nListViewStatCol_0=6\n";
    // With cols and statCols false, the widths already in the file (5 and 6) stay untouched and an
    // empty file gets none. With both true, 77 and 88 replace them.
    const std::string none = WrittenText(old, s, false, false);
    EXPECT_NE(none.find("ListViewCol_00=5\n"), std::string::npos);
    EXPECT_NE(none.find("ListViewStatCol_0=6\n"), std::string::npos);
    EXPECT_EQ(WrittenText("", s, false, false).find("ListViewCol"), std::string::npos);
    const std::string both = WrittenText(old, s, true, true);
    EXPECT_NE(both.find("ListViewCol_00=77\n"), std::string::npos);
    EXPECT_NE(both.find("ListViewStatCol_0=88\n"), std::string::npos);
}

TEST(Settings, DatasWrittenInWindows1251OnlyWhenKeptAndNotEmpty)
{
    const std::string old = "[Datas]\nTypes=\xD1\xF2\nCodes=\xD1\xF2\n";
    TSettings s;
    s.Types = "Тип";
    s.Codes = "";
    std::string text = WrittenText(old, s);
    // Types, being set, is written in windows-1251. Codes, being empty, leaves its old bytes in
    // [Datas] instead of being removed.
    EXPECT_NE(text.find("[Datas]\nTypes=\xD2\xE8\xEF\nCodes=\xD1\xF2\n"), std::string::npos) << text;

    s.Codes = "Код";
    s.Types = "";
    text = WrittenText("", s);
    // Starting from an empty file, the empty Types writes no key, so Codes is the section's only
    // line.
    EXPECT_NE(text.find("[Datas]\nCodes=\xCA\xEE\xE4\n"), std::string::npos) << text;

    s.SaveTypeCodeDecryption = false;
    s.Types = "Новый";
    s.Codes = "Новый";
    text = WrittenText(old, s);
    // With SaveTypeCodeDecryption off, [Datas] keeps its old values whatever Types and Codes now
    // hold.
    EXPECT_NE(text.find("[Datas]\nTypes=\xD1\xF2\nCodes=\xD1\xF2\n"), std::string::npos) << text;
}

TEST_F(SettingsFile, OddFileReadsAndWritesBackKeepingWhatIsNotOurs)
{
    // The file opens with a line outside any section, uses "\r\n" line ends and a lower-case
    // section name, and the read must still succeed.
    SetFileText("Ralvint v.2.3.3.68, , (46000.5)\r\n"
                "[window]\r\n"
                "; my comment\r\n"
                "MainWindowState=maximized\r\n"
                "MainHeight=abc\r\n"
                "MainHeight=900\r\n"
                "[DB]\r\n"
                "Owner_Field=0\r\n"
                "Extra=keep me\r\n"
                "[Settings]\r\n"
                "ShowSplash=true\r\n"
                "DefaultDetalExtID=258\r\n");
    TSettings s;
    ASSERT_TRUE(ReadSettingsFile(path_, s));
    EXPECT_EQ(s.MainWindowState, "maximized");
    // The first MainHeight wins even though it is not a number, so the default 510 is used and the
    // later 900 is ignored.
    EXPECT_EQ(s.MainHeight, 510);
    EXPECT_EQ(s.Owner_Field, 12);
    EXPECT_FALSE(s.ShowSplash);
    EXPECT_EQ(s.DefaultDetalExtID, 2);

    s.MainWindowState = "Normal"; // the window was left normal
    ASSERT_TRUE(WriteSettingsFile(path_, s, true, true));
    const std::string text = FileText();
    // rfind with position 0 checks that the text starts with this prefix. The section name and the
    // comment are kept as they were, only the first MainHeight is overwritten with 510, and the
    // second stays 900.
    EXPECT_EQ(text.rfind("[window]\n; my comment\nMainWindowState=Normal\nMainHeight=510\n"
                         "MainHeight=900\n",
                         0),
              0u)
        << text;
    // Values read through a fallback are written back as the fallback.
    EXPECT_NE(text.find("Owner_Field=12\n"), std::string::npos);
    EXPECT_NE(text.find("Extra=keep me\n"), std::string::npos);
    EXPECT_NE(text.find("ShowSplash=0\n"), std::string::npos);
    EXPECT_NE(text.find("DefaultDetalExtID=2\n"), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.find("Ralvint"), std::string::npos);
}

TEST_F(SettingsFile, WriteFailureLeavesTheOldFile)
{
    // WriteSettingsFile does not create a missing directory; it reports failure.
    EXPECT_FALSE(WriteSettingsFile((dir_ / "missing" / kSettingsFileName).string(), TSettings{}, true, true));
    // A file that cannot be read is not replaced by one without its keys.
    fs::create_directories(path_);
    EXPECT_FALSE(WriteSettingsFile(path_, TSettings{}, true, true));
    EXPECT_TRUE(fs::is_directory(path_));
    TSettings s;
    s.MainHeight = 1;
    // A failed read still resets the struct to defaults, as the MainHeight of 1 being gone shows.
    EXPECT_FALSE(ReadSettingsFile(path_, s));
    EXPECT_EQ(s, TSettings{});
}
