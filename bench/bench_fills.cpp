// "Fill Number Abonent" (a book of 10,000 names, phone-code mode 1) and "Fill
// Codes / Types" over a table of 1,000,000 records, beside the reference: the
// import of a 100,000-line bill with both fills on, per record stored.
// Every record of the table is changed by the codes fill and about half by the
// number fill; the other half misses the book after all five lookups.
#include "gen_bill.h"
#include "gen_records.h"

#include "app/core/BillImport.h"
#include "app/core/RecordFills.h"
#include "dbf/TDbf.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kTableRecords = 1000000;

// The generated numbers are 79160000000..79160002999: every other one is in
// the book in its "+7" form, found by the fourth lookup; the rest of the book
// names numbers the table lacks.
TNameValueLookup GenerateBook()
{
    std::vector<std::string> lines = {"[Abonents]"};
    char buf[64];
    for (int i = 0; i < 10000; ++i) {
        if (i < 1500)
            std::snprintf(buf, sizeof buf, "+7916000%04d=Абонент %d", i * 2, i);
        else
            std::snprintf(buf, sizeof buf, "+7912%07d=Другой %d", i, i);
        lines.emplace_back(buf);
    }
    return TNameValueLookup(std::move(lines));
}

TNameValueLookup GenerateCodes()
{
    std::vector<std::string> lines;
    for (int i = 0; i < 250; ++i) {
        lines.push_back(std::to_string(1000 + i) + "=Код " + std::to_string(i));
        lines.push_back("C" + std::to_string(i) + "=Code " + std::to_string(i));
    }
    for (const char* type : {"Исходящий", "Входящий", "SMS", "MMS", "GPRS"})
        lines.push_back(std::string(type) + "=Тип " + type);
    return TNameValueLookup(std::move(lines));
}

struct NoProgress : TFillSink {
    void RecordDone(std::int64_t, std::int64_t) override {}
};

void SetPerRecord(benchmark::State& state, double records)
{
    state.counters["records"] = records;
    state.counters["per_record"] =
        benchmark::Counter(records, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// --- the reference: the import, as bench_import runs it -------------------------------------

// Its own numbers, codes and types, so the book and the codes list above fit it.
constexpr BenchBillShape kBillShape = {
    .minimumTrafficCharge = false, .firstNumber = 9160000000, .numbers = 3000, .codes = 250, .firstType = 1000};

void BM_ImportReference(benchmark::State& state)
{
    const std::string dir = BenchTempDir("vostrel-bench-fills-import");
    const auto bill = GenerateBenchBill(100000, 5, kBillShape);
    const auto book = GenerateBook();
    const auto codes = GenerateCodes();
    const TImportSettings settings = BenchImportSettings();
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(dir + "Vostrel.mdx");
        WriteGeneratedRecordTable(dir, 0);
        TDbf table;
        OpenBenchTable(table, dir);
        TTableImportSink sink(table);
        state.ResumeTiming();
        const auto outcome = RunDetailImport(bill, "txt", BuiltInRegisterFields(), settings, book, codes, sink);
        table.Commit();
        table.Close();
        SetPerRecord(state, outcome.RecordsStored);
    }
    std::filesystem::remove_all(dir);
}

// --- the fills over a table of a million records -----------------------------------------------

template <typename Fill>
void RunFill(benchmark::State& state, const char* dirName, Fill fill)
{
    const std::string dir = BenchTempDir(dirName);
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(dir + "Vostrel.mdx");
        WriteGeneratedRecordTable(dir, kTableRecords);
        TDbf table;
        OpenBenchTable(table, dir);
        NoProgress sink;
        state.ResumeTiming();
        const TFillOutcome outcome = fill(table, sink);
        table.Commit();
        state.PauseTiming();
        table.Close();
        state.ResumeTiming();
        SetPerRecord(state, static_cast<double>(outcome.Scanned));
        state.counters["changed"] = static_cast<double>(outcome.Changed);
    }
    std::filesystem::remove_all(dir);
}

void BM_FillNumberAbonents(benchmark::State& state)
{
    const auto book = GenerateBook();
    RunFill(state, "vostrel-bench-fills-names",
            [&](TDbf& table, TFillSink& sink) { return FillNumberAbonents(table, book, "343", 1, sink); });
}

void BM_FillCodesTypes(benchmark::State& state)
{
    const auto codes = GenerateCodes();
    RunFill(state, "vostrel-bench-fills-codes",
            [&](TDbf& table, TFillSink& sink) { return FillCodesTypes(table, codes, sink); });
}

} // namespace

BENCHMARK(BM_ImportReference)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FillNumberAbonents)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FillCodesTypes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
