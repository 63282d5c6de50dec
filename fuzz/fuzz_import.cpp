// The bill import on arbitrary bill lines into a fresh record table in a
// scratch folder, then the month summary of the same lines written beside
// them. The first byte chooses the bill's kind and the import settings; the
// rest is the bill. Every record stored must read back from the table, and
// the summary must land in the bill's folder.
#include "FuzzCommon.h"

#include "app/core/BillImport.h"
#include "app/core/CodePages.h"
#include "app/core/MonthSummary.h"
#include "app/core/RecordTable.h"
#include "dbf/TDbf.h"
#include "util/TextFiles.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Sizes of the 12 record fields, in kRecordFields order, given to FieldDefs as each field's width.
const int kFieldWidths[12] = {12, 19, 12, 100, 30, 30, 7, 7, 7, 7, 7, 100};

// Builds an empty level-25 table in the scratch folder, then opens it exclusively and adds the
// Owner and DateTime tags that the scans below select by name. The fields are defined before
// CreateTable, and Open comes before AddIndex.
void MakeTable(TDbf& table, const std::string& dir)
{
    table.SetFilePath(dir);
    table.SetTableName("Vostrel.dbf");
    table.SetTableLevel(25);
    table.FieldDefs().Clear();
    for (int i = 0; i < 12; ++i)
        table.FieldDefs().Add(kRecordFields[static_cast<std::size_t>(i)].Name,
                              static_cast<uint16_t>(kFieldWidths[i]), true);
    table.CreateTable();
    table.SetExclusive(true);
    table.Open();
    table.AddIndex("Owner", "Owner");
    table.AddIndex("DateTime", "DateTime");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // Bits of the first byte: 37 (32+4+1) gives kind 37&3=1, "html", and sets the fill-abon-names
    // flag. It clears the codes-types and primary-number flags, and sets modePhoneCode to
    // (37>>5)&3=1.
    const uint8_t choice = data[0];
    static const char* const kinds[] = {"txt", "html", "htm", "doc"};
    const std::string kind = kinds[choice & 3];
    TImportSettings settings;
    settings.FillAbonNamesOnAddDetalization = choice & 4;
    settings.FillCodesTypesOnAddDetalization = choice & 8;
    settings.UsePrimaryServiceNumber = choice & 16;
    settings.PrimaryServiceNumber = "9001234567";
    settings.modePhoneCode = (choice >> 5) & 3;
    settings.PhoneCodeTown = "343";
    TTextLines lines;
    lines.AssignText(std::string(fuzz::AsText(data + 1, size - 1)));

    // Static, so the lookups and the register fields are built once per process rather than for
    // each input.
    static const TNameValueLookup book({"9121234567=Ivanov", "3431234567=Petrov", "+79001234567=Sidorov"});
    static const TNameValueLookup codes({"G=GSM", "1=outgoing", "2=incoming"});
    static const TRegisterFields fields = BuiltInRegisterFields();

    const std::string& dir = fuzz::ScratchFolder();
    // Cleared before MakeTable, so CreateTable never meets a Vostrel.dbf or bills folder left by
    // an earlier input.
    fuzz::ClearScratchFolder();
    TDbf table;
    MakeTable(table, dir);
    TTableImportSink sink(table);
    // The sink appends into the open table. RecordsStored is compared only after Commit, so the
    // count includes everything posted.
    const TImportOutcome outcome = RunDetailImport(lines, kind, fields, settings, book, codes, sink);
    table.Commit();
    if (table.RecordCount() != outcome.RecordsStored)
        fuzz::Fail("the table holds another number of records than the import stored");
    // The physical order and each tag must all reach the same count, so a tag that missed an
    // appended record is caught.
    for (const char* order : {"", "OWNER", "DATETIME"}) {
        table.SetIndexName(order);
        int64_t rows = 0;
        for (table.First(); !table.Eof(); table.Next())
            ++rows;
        if (rows != outcome.RecordsStored)
            fuzz::Fail("a scan of the imported table misses records");
    }
    table.Close();

    // Built only so BuildMonthSummary runs on the same lines; its result is not checked.
    const TMonthSummary summary = BuildMonthSummary(lines, kind, fields);
    const std::string billDir = dir + "bills/";
    std::filesystem::create_directory(billDir);
    for (const char* language : {"", "Russian"}) {
        const TSummaryWrite write = SaveMonthSummaryFile(lines, kind, billDir, fields, language);
        if (write.Written) {
            // lexically_normal folds "." and ".." parts, so a returned path such as billDir +
            // "../x" shows its real parent. That parent plus "/" must equal billDir exactly.
            const std::filesystem::path written = std::filesystem::path(write.Path).lexically_normal();
            if (written.parent_path().string() + "/" != billDir)
                fuzz::Fail("the month summary left the bill's folder");
            if (!std::filesystem::is_regular_file(written))
                fuzz::Fail("a written month summary is not there");
        }
    }
    (void)summary;
    return 0;
}
