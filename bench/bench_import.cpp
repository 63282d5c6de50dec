// Importing a generated bill of 100,000 calls lines (several owners, a charges
// section, a book of 10,000 names and a codes list of 500, both fills on)
// into an empty record table and into one of 1,000,000 records.
#include "gen_bill.h"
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

void BM_ImportBill(benchmark::State& state)
{
    const auto existing = static_cast<std::size_t>(state.range(0));
    const std::string dir = BenchTempDir("vostrel-bench-import");
    const auto bill = GenerateBenchBill(100000, 5);
    const auto book = GenerateBenchBook();
    const auto codes = GenerateBenchCodes();
    const TImportSettings settings = BenchImportSettings();
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(dir + "Vostrel.mdx");
        WriteGeneratedRecordTable(dir, existing);
        TDbf table;
        OpenBenchTable(table, dir);
        TTableImportSink sink(table);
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
