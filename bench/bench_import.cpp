// Importing a generated bill of 100,000 calls lines (several owners, a charges
// section, a book of 10,000 names and a codes list of 500, both fills on)
// into an empty record table and into one of 1,000,000 records.
#include "gen_records.h"

#include "app/core/BillImport.h"
#include "app/core/CodePages.h"
#include "dbf/TDbf.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string cp(const std::string& utf8) { return ConvertCoding(utf8, 11); }

std::vector<std::string> GenerateBill(int callsLines, int owners)
{
    std::vector<std::string> bill;
    const int perOwner = callsLines / owners;
    char buf[160];
    for (int o = 0; o < owners; ++o) {
        const std::string owner = "90000000" + std::to_string(10 + o);
        bill.push_back(cp("СВЕДЕНИЯ О СОСТОЯНИИ БАЛАНСА"));
        bill.push_back(cp("БАЛАНС НА 31.01.2009 г."));
        bill.push_back(cp("Ведомость начислений +7/") + owner);
        bill.push_back(cp("Ежемесячная абонентская плата   99.00 Руб"));
        bill.push_back(cp("Ежемесячная минимальная оплата за трафик  12.50 Руб"));
        bill.push_back(cp("Ведомость разговоров +7/") + owner);
        for (int i = 0; i < perOwner; ++i) {
            std::snprintf(buf, sizeof buf, "%02d.01.2009 %02d:%02d:%02d  912%07d  C%d  %d  %d  1  1.50  0.00  1.50",
                          1 + i % 28, i % 24, i % 60, (i * 7) % 60, (i * 37) % 20000, i % 300, 1 + i % 250,
                          i % 600);
            bill.emplace_back(buf);
        }
    }
    return bill;
}

TNameValueLookup GenerateBook()
{
    std::vector<std::string> lines = {"[Abonents]"};
    char buf[64];
    for (int i = 0; i < 10000; ++i) {
        std::snprintf(buf, sizeof buf, "+7912%07d=Name %d", i * 2, i);
        lines.emplace_back(buf);
    }
    return TNameValueLookup(std::move(lines));
}

TNameValueLookup GenerateCodes()
{
    std::vector<std::string> lines;
    for (int i = 0; i < 250; ++i) {
        lines.push_back("C" + std::to_string(i) + "=Code " + std::to_string(i));
        lines.push_back(std::to_string(i) + "=Type " + std::to_string(i));
    }
    return TNameValueLookup(std::move(lines));
}

struct CountingSink : TTableImportSink {
    using TTableImportSink::TTableImportSink;
    void OwnerMet(const std::string&) override {}
    void TypeExplanation(const std::string&) override {}
    void CodeExplanation(const std::string&) override {}
    void NotStoredMessage(const std::string&) override {}
};

void OpenTable(TDbf& table, const std::string& dir)
{
    table.SetFilePath(dir);
    table.SetTableName("Vostrel.dbf");
    table.SetExclusive(true);
    table.Open();
    table.AddIndex("Owner", "Owner");
    table.AddIndex("DateTime", "DateTime");
}

void BM_ImportBill(benchmark::State& state)
{
    const auto existing = static_cast<std::size_t>(state.range(0));
    const std::string dir = (std::filesystem::temp_directory_path() / "vostrel-bench-import").string() + "/";
    std::filesystem::create_directories(dir);
    const auto bill = GenerateBill(100000, 5);
    const auto book = GenerateBook();
    const auto codes = GenerateCodes();
    TImportSettings settings;
    settings.FillAbonNamesOnAddDetalization = true;
    settings.FillCodesTypesOnAddDetalization = true;
    settings.modePhoneCode = 1;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(dir + "Vostrel.mdx");
        WriteGeneratedRecordTable(dir, existing);
        TDbf table;
        OpenTable(table, dir);
        CountingSink sink(table);
        state.ResumeTiming();
        const auto outcome = RunDetailImport(bill, "txt", BuiltInRegisterFields(), settings, book, codes, sink);
        table.Close();
        benchmark::DoNotOptimize(outcome.RecordsStored);
        state.counters["records"] = outcome.RecordsStored;
    }
    std::filesystem::remove_all(dir);
}

} // namespace

BENCHMARK(BM_ImportBill)->Arg(0)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
