// The table component at scale: building both tags, scanning in each order, random rows
// for the grid, and appending, over generated call records.
#include "gen_records.h"

#include "dbf/TDbf.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path BenchDir()
{
    static const fs::path dir =
        fs::temp_directory_path() / ("vostrel-bench-dbf-" + std::to_string(static_cast<long>(::getpid())));
    return dir;
}

// One generated table per size, made once per run and shared by the benchmarks.
std::string TableDir(std::size_t n)
{
    static std::map<std::size_t, std::string> made;
    auto it = made.find(n);
    if (it != made.end())
        return it->second;
    std::string name = "n";
    name += std::to_string(n);
    const std::string dir = (BenchDir() / name).string().append("/");
    WriteGeneratedRecordTable(dir, n);
    {
        TDbf t;
        OpenBenchTable(t, dir);
    }
    return made[n] = dir;
}

void OpenTable(TDbf& t, const std::string& dir)
{
    t.SetFilePath(dir);
    t.SetTableName("Vostrel.dbf");
    t.SetExclusive(true);
    t.UpdateIndexDefs();
    t.Open();
}

// The program's start: open the table (verifying the stored tags) and add both tags.
void BM_OpenAndBuildBothTags(benchmark::State& state)
{
    const std::string dir = TableDir(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        TDbf t;
        OpenTable(t, dir);
        t.AddIndex("Owner", "Owner");
        t.AddIndex("DateTime", "DateTime");
        benchmark::DoNotOptimize(t.VisibleCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Adding both tags to a table that is already open: tags that mirror the records are neither
// sorted nor written again.
void BM_BuildBothTags(benchmark::State& state)
{
    const std::string dir = TableDir(static_cast<std::size_t>(state.range(0)));
    TDbf t;
    OpenTable(t, dir);
    for (auto _ : state) {
        t.AddIndex("Owner", "Owner");
        t.AddIndex("DateTime", "DateTime");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A filter-like pass: every record in the order, two fields read without copying.
void FullScan(benchmark::State& state, const char* order)
{
    const std::string dir = TableDir(static_cast<std::size_t>(state.range(0)));
    TDbf t;
    OpenTable(t, dir);
    t.SetIndexName(order);
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (t.First(); !t.Eof(); t.Next())
            bytes += t.FieldView(1).size() + t.FieldView(2).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
void BM_FullScanPhysical(benchmark::State& state)
{
    FullScan(state, "");
}
void BM_FullScanOwner(benchmark::State& state)
{
    FullScan(state, "Owner");
}
void BM_FullScanDateTime(benchmark::State& state)
{
    FullScan(state, "DateTime");
}

// What the grid does when the user jumps around: one screen of 40 rows at a random place.
void BM_GridScreenAtRandomPlace(benchmark::State& state)
{
    const std::string dir = TableDir(static_cast<std::size_t>(state.range(0)));
    TDbf t;
    OpenTable(t, dir);
    t.SetIndexName("DateTime");
    std::mt19937_64 rng(5);
    const int64_t rows = t.VisibleCount();
    for (auto _ : state) {
        const int64_t top = static_cast<int64_t>(rng() % static_cast<uint64_t>(rows - 40));
        for (int64_t k = top; k < top + 40; ++k)
            for (int f = 0; f < 12; ++f)
                benchmark::DoNotOptimize(t.RecordAt(k).Field(f).size());
    }
}

// Appending N records to a new table with both tags, closing included (the index is written once).
void BM_AppendRecords(benchmark::State& state)
{
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    std::vector<std::vector<std::string>> records;
    records.reserve(std::min<std::size_t>(n, 100000));
    for (std::size_t i = 0; i < std::min<std::size_t>(n, 100000); ++i)
        records.push_back(GenerateCallRecord(i, n));
    const std::string dir = (BenchDir() / "append").string() + "/";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dir);
        fs::create_directories(dir);
        TDbf t;
        t.SetFilePath(dir);
        t.SetTableName("Vostrel.dbf");
        for (const auto& [name, width] : GeneratedRecordFields())
            t.FieldDefs().Add(name, static_cast<uint16_t>(width), true);
        t.CreateTable();
        t.SetExclusive(true);
        t.Open();
        t.AddIndex("Owner", "Owner");
        t.AddIndex("DateTime", "DateTime");
        state.ResumeTiming();
        for (std::size_t i = 0; i < n; ++i) {
            const std::vector<std::string>& r = records[i % records.size()];
            t.Append();
            for (int f = 0; f < 12; ++f)
                t.Fields(f).SetAsString(r[static_cast<std::size_t>(f)]);
            t.Post();
        }
        t.Close();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (int64_t n : {10000, 100000, 1000000})
        b->Arg(n);
    b->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_OpenAndBuildBothTags)->Apply(Sizes);
BENCHMARK(BM_BuildBothTags)->Apply(Sizes);
BENCHMARK(BM_FullScanPhysical)->Apply(Sizes);
BENCHMARK(BM_FullScanOwner)->Apply(Sizes);
BENCHMARK(BM_FullScanDateTime)->Apply(Sizes);
BENCHMARK(BM_GridScreenAtRandomPlace)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppendRecords)->Apply(Sizes);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(BenchDir(), ec);
    return 0;
}
