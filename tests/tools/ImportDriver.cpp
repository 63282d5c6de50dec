// Runs record-table commands the way the program does, for the crash tests that kill it:
//   import_driver <dataDir> <hold|close> <command>...
// A command is "import:<bill file>" (the bill's import, then Commit), "import-delete-first:<bill
// file>" (the import, the Delete of its first record, then Commit), "import-delete-first-import:<bill
// file>,<bill file>" (the first bill's import, the Delete of its first record, the second bill's
// import, then one Commit), "delete:<recNo>" (the grid's
// Delete on that record, then Commit) or "reindex" (the index re-creation). The table is created
// when missing, opened and given both tags as at the program's start, except before a first
// command "reindex", which finds it closed. It says "open" once it is ready and "done <i> <record
// count>" after each command (for "reindex" first "index error:" and the reason when the index
// was not written); "hold" then waits to be killed, "close" closes.
#include "app/core/BillImport.h"
#include "app/core/CodePages.h"
#include "app/core/NameValueLookup.h"
#include "app/core/RecordTable.h"
#include "app/core/RegisterFields.h"
#include "dbf/TDbf.h"
#include "util/TextFiles.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

void Say(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

void OpenAsTheProgram(TDbf& table, const std::string& dir, bool open)
{
    static const std::pair<const char*, int> fields[] = {
        {"Owner", 12}, {"DateTime", 19}, {"Number", 12}, {"Abonent", 100}, {"Code", 30}, {"Type", 30},
        {"Sec", 7},    {"Min", 7},       {"Cost", 7},    {"MTP", 7},       {"All", 7},   {"Roaming", 100}};
    table.SetFilePath(dir);
    table.SetTableName("Vostrel.dbf");
    table.SetTableLevel(25);
    table.FieldDefs().Clear();
    for (const auto& [name, width] : fields)
        table.FieldDefs().Add(name, static_cast<uint16_t>(width), true);
    table.SetExclusive(true);
    table.SetOpenMode(TDbfOpenMode::omAutoCreate);
    if (!open)
        return;
    table.UpdateIndexDefs();
    table.Open();
    table.AddIndex("Owner", "Owner");
    table.AddIndex("DateTime", "DateTime");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("usage: import_driver <dataDir> <hold|close> <command>...\n", stderr);
        return 2;
    }
    try {
        TDbf table;
        OpenAsTheProgram(table, argv[1], argc < 4 || std::string(argv[3]) != "reindex");
        Say("open");
        for (int i = 3; i < argc; ++i) {
            const std::string command = argv[i];
            const auto import = [&table](const std::string& file) {
                TTextLines bill;
                if (!ReadTextLines(file, bill))
                    throw std::runtime_error("cannot read " + file);
                TTableImportSink sink(table);
                try {
                    RunDetailImport(bill, BillKindOf(file), BuiltInRegisterFields(), {}, {}, {}, sink);
                } catch (...) {
                    table.Commit();
                    throw;
                }
            };
            const auto deleteRecord = [&table](int64_t recNo) {
                table.SetIndexName("");
                for (table.First(); !table.Eof() && table.RecNo() != recNo; table.Next()) {}
                if (!table.Eof())
                    table.Delete();
            };
            if (command.rfind("import:", 0) == 0) {
                import(command.substr(7));
                table.Commit();
            } else if (command.rfind("import-delete-first:", 0) == 0) {
                const int64_t first = table.RecordCount() + 1;
                import(command.substr(20));
                deleteRecord(first);
                table.Commit();
            } else if (command.rfind("import-delete-first-import:", 0) == 0) {
                const std::string bills = command.substr(27);
                const int64_t first = table.RecordCount() + 1;
                import(bills.substr(0, bills.find(',')));
                deleteRecord(first);
                import(bills.substr(bills.find(',') + 1));
                table.Commit();
            } else if (command.rfind("delete:", 0) == 0) {
                table.SetIndexName("");
                table.GoToPosition(std::stoll(command.substr(7)) - 1);
                table.Delete();
                table.Commit();
            } else if (command == "reindex") {
                const TIndexReCreation done = ReCreateRecordIndex(table, TSettings());
                if (!done.IndexError.empty())
                    Say("index error: " + done.IndexError);
            } else {
                throw std::runtime_error("unknown command " + command);
            }
            Say("done " + std::to_string(i - 2) + " " + std::to_string(table.RecordCount()));
        }
        if (std::string(argv[2]) == "hold")
            for (;;)
                ::pause();
        table.Close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "import_driver: %s\n", e.what());
        return 1;
    }
    return 0;
}
