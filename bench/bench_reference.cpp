// The measuring side of scripts/bench: each call does one piece of work the way the program
// does it and prints its figures on one line, so the script can interleave our rounds with
// the reference commands (cat, sqlite3, iconv | awk) on the same data.
//   bench_reference gen DIR N [grouped]   table of N generated records (+1 appended after the
//                                         index was saved aside: Vostrel.mdx.stale), calls.tsv
//                                         for sqlite3, bill.txt for the import, and the texts
//                                         the filters look for (params.txt)
//   bench_reference start DIR [stale]     the start: milliseconds, peak RSS in KB, .mdx written 0/1
//   bench_reference filter DIR WHICH [ORDER]  ownerdate | number | calls, into the filter view:
//                                         milliseconds, rows, view bytes a row
//   bench_reference import DIR            the import of bill.txt read from disk: milliseconds, records
#include "gen_bill.h"
#include "gen_records.h"

#include "app/core/BillImport.h"
#include "app/core/CodePages.h"
#include "app/core/FilterEngine.h"
#include "app/forms/FilterViewModel.h"
#include "dbf/TDbf.h"
#include "testsupport/ProcessMemory.h"
#include "util/TextFiles.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kCallsID = "1#2#G#m#M#\xc8\xf1\xf5\xee\xe4\xff\xf9\xe8\xe9";

double Ms(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

std::string Dir(const char* arg)
{
    std::string d = arg;
    if (d.back() != '/')
        d += '/';
    return d;
}

// The texts the filters look for, as the script also hands them to sqlite3.
struct Params {
    std::string Owner, Number;
};

Params ReadParams(const std::string& dir)
{
    Params p;
    std::ifstream in(dir + "params.txt");
    std::getline(in, p.Owner);
    std::getline(in, p.Number);
    return p;
}

// What the main window does at its start: tag list, open, both tags.
void Start(TDbf& t, const std::string& dir)
{
    t.SetFilePath(dir);
    t.SetTableName("Vostrel.dbf");
    t.SetExclusive(true);
    if (fs::exists(dir + "Vostrel.mdx"))
        t.UpdateIndexDefs();
    t.Open();
    t.AddIndex("Owner", "Owner");
    t.AddIndex("DateTime", "DateTime");
}

// A bill of 100,000 calls lines in five accounts, as bench_import makes it.
void WriteBill(const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : GenerateBenchBill(100000, 5))
        out << line << "\r\n";
}

int Generate(const std::string& dir, std::size_t n, OwnerLayout layout)
{
    fs::remove_all(dir);
    WriteGeneratedRecordTable(dir, n, "Vostrel.dbf", layout);
    {
        TDbf t;
        Start(t, dir);
    }
    // The .mdx of a command killed before the table closed: it lacks the last record.
    fs::copy_file(dir + "Vostrel.mdx", dir + "Vostrel.mdx.stale", fs::copy_options::overwrite_existing);
    {
        TDbf t;
        Start(t, dir);
        const std::vector<std::string> r = GenerateCallRecord(n, n + 1, layout);
        t.Append();
        for (int f = 0; f < 12; ++f)
            t.Fields(f).SetAsString(r[static_cast<std::size_t>(f)]);
        t.Post();
        t.Close();
    }
    {
        TDbf t;
        t.SetFilePath(dir);
        t.SetTableName("Vostrel.dbf");
        t.Open();
        std::ofstream out(dir + "calls.tsv", std::ios::binary);
        for (int64_t k = 0; k < t.VisibleCount(); ++k) {
            const TDbfRow row = t.RecordAt(k);
            for (int f = 0; f < 12; ++f)
                out << (f ? "\t" : "") << row.Field(f);
            out << '\n';
        }
    }
    std::ofstream params(dir + "params.txt", std::ios::binary);
    params << GenerateCallRecord(n / 2, n, layout)[0] << '\n'
           << GenerateCallRecord(12345, n, layout)[2].substr(1) << '\n';
    WriteBill(dir + "bill.txt");
    return 0;
}

int RunStart(const std::string& dir, bool stale)
{
    if (stale)
        fs::copy_file(dir + "Vostrel.mdx.stale", dir + "Vostrel.mdx", fs::copy_options::overwrite_existing);
    struct stat before {};
    ::stat((dir + "Vostrel.mdx").c_str(), &before);
    const auto t0 = std::chrono::steady_clock::now();
    TDbf t;
    Start(t, dir);
    // The grid's first screen.
    for (int64_t k = 0; k < 40 && k < t.VisibleCount(); ++k)
        (void)t.RecordAt(k).Field(1);
    const double ms = Ms(t0);
    struct stat after {};
    ::stat((dir + "Vostrel.mdx").c_str(), &after);
    const bool written = after.st_mtim.tv_sec != before.st_mtim.tv_sec
        || after.st_mtim.tv_nsec != before.st_mtim.tv_nsec || after.st_ino != before.st_ino;
    rusage ru{};
    ::getrusage(RUSAGE_SELF, &ru);
    std::printf("%.1f %ld %d\n", ms, ru.ru_maxrss, written ? 1 : 0);
    return 0;
}

int RunFilterOnce(const std::string& dir, const std::string& which, const char* orderOverride)
{
    const Params p = ReadParams(dir);
    TFilterCriteria c;
    const char* order = "Owner";
    if (which == "ownerdate") {
        c.Owner = true;
        c.OwnerText = p.Owner;
        c.Date = true;
        c.DateBegin = MakeDateKey(2024, 3, 1);
        c.DateEnd = MakeDateKey(2024, 5, 31);
        order = "DateTime";
    } else if (which == "number") {
        c.Number = true;
        c.NumberText = p.Number;
    } else if (which == "calls") {
        c.Calls = true;
        c.Exclude = true;
        c.CallsID = kCallsID;
    } else {
        std::fprintf(stderr, "unknown filter %s\n", which.c_str());
        return 2;
    }
    if (orderOverride != nullptr)
        order = orderOverride;
    TDbf t;
    Start(t, dir);
    t.SetIndexName(order);
    const std::size_t heapBefore = HeapInUse();
    FilterViewModel view;
    const auto t0 = std::chrono::steady_clock::now();
    TFilterResult r;
    {
        FilterViewModel::BulkUpdate bulk(view);
        std::int64_t lastRecNo = 0;
        r = RunFilterPacked(
            t, c, [&view](TPackedRows&& rows) { view.AppendRows(std::move(rows)); },
            [&lastRecNo](std::int64_t recNo, std::int64_t) { lastRecNo = recNo; });
    }
    const double ms = Ms(t0);
    if (!r.Completed) {
        std::fprintf(stderr, "%s\n", r.Error.c_str());
        return 1;
    }
    const std::size_t heapAfter = HeapInUse();
    const double perRow = view.RowCount() ? double(heapAfter - heapBefore) / view.RowCount() : 0.0;
    std::printf("%.1f %d %.1f\n", ms, view.RowCount(), perRow);
    return 0;
}

int RunImport(const std::string& dir)
{
    const std::string work = dir + "import/";
    fs::remove_all(work);
    WriteGeneratedRecordTable(work, 0);
    const TNameValueLookup book = GenerateBenchBook();
    const TNameValueLookup codes = GenerateBenchCodes();
    const TImportSettings settings = BenchImportSettings();
    TDbf t;
    Start(t, work);
    TTableImportSink sink(t);
    const auto t0 = std::chrono::steady_clock::now();
    TTextLines lines;
    if (!ReadTextLines(dir + "bill.txt", lines))
        return 1;
    const TImportOutcome outcome =
        RunDetailImport(lines, "txt", BuiltInRegisterFields(), settings, book, codes, sink);
    t.Commit();
    const double ms = Ms(t0);
    t.Close();
    std::printf("%.1f %d\n", ms, outcome.RecordsStored);
    fs::remove_all(work);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::vector<std::string> a(argv + 1, argv + argc);
    try {
        if (a.size() >= 3 && a[0] == "gen")
            return Generate(Dir(argv[2]), std::stoul(a[2]),
                            a.size() > 3 && a[3] == "grouped" ? OwnerLayout::Grouped : OwnerLayout::Interleaved);
        if (a.size() >= 2 && a[0] == "start")
            return RunStart(Dir(argv[2]), a.size() > 2 && a[2] == "stale");
        if (a.size() >= 3 && a[0] == "filter")
            return RunFilterOnce(Dir(argv[2]), a[2], a.size() > 3 ? argv[4] : nullptr);
        if (a.size() >= 2 && a[0] == "import")
            return RunImport(Dir(argv[2]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fprintf(
        stderr,
        "usage: bench_reference gen DIR N [grouped] | start DIR [stale] | filter DIR WHICH | import DIR\n");
    return 2;
}
