// Runs record-table commands the way the program does, for the crash tests that kill it:
//   import_driver <dataDir> <hold|close> <command>...
// A command is "import:<bill file>" (the bill's import, then Commit) or "delete:<recNo>"
// (the grid's Delete on that record, then Commit). The table is created when missing, opened
// and given both tags as at the program's start. It says "open" once the table is open and
// "done <i> <record count>" after each command; "hold" then waits to be killed, "close" closes.
#include "app/core/BillImport.h"
#include "app/core/CodePages.h"
#include "app/core/NameValueLookup.h"
#include "app/core/RegisterFields.h"
#include "dbf/TDbf.h"
#include "util/TextFiles.h"

#include <unistd.h>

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

void OpenAsTheProgram(TDbf& table, const std::string& dir)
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
        OpenAsTheProgram(table, argv[1]);
        Say("open");
        for (int i = 3; i < argc; ++i) {
            const std::string command = argv[i];
            if (command.rfind("import:", 0) == 0) {
                TTextLines bill;
                const std::string file = command.substr(7);
                if (!ReadTextLines(file, bill))
                    throw std::runtime_error("cannot read " + file);
                TTableImportSink sink(table);
                try {
                    RunDetailImport(bill, BillKindOf(file), BuiltInRegisterFields(), {}, {}, {}, sink);
                } catch (...) {
                    table.Commit();
                    throw;
                }
                table.Commit();
            } else if (command.rfind("delete:", 0) == 0) {
                table.SetIndexName("");
                table.GoToPosition(std::stoll(command.substr(7)) - 1);
                table.Delete();
                table.Commit();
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
