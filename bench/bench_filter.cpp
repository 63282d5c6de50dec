// The filter, the two count commands and the filter statistic over a generated
// table of a million call records, filling the filter view's model as the
// main window does (one bulk insert).
#include "gen_records.h"

#include "app/core/Counts.h"
#include "app/core/FilterEngine.h"
#include "app/core/FilterStatistic.h"
#include "app/forms/FilterViewModel.h"
#include "dbf/TDbf.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kRecords = 1000000;

bool tableMade = false;

std::string ScratchDir()
{
    std::string name = "vostrel-bench-filter-";
    name += std::to_string(static_cast<long>(::getpid()));
    return (fs::temp_directory_path() / name).string();
}

// Made once per run and layout: the generated table with both tags, in a scratch directory.
const std::string& TableDir(OwnerLayout layout = OwnerLayout::Interleaved)
{
    static std::string dirs[2];
    std::string& dir = dirs[layout == OwnerLayout::Grouped ? 1 : 0];
    if (dir.empty()) {
        std::string d = ScratchDir() + (layout == OwnerLayout::Grouped ? "/grouped/" : "/interleaved/");
        WriteGeneratedRecordTable(d, kRecords, "Vostrel.dbf", layout);
        TDbf t;
        OpenBenchTable(t, d);
        tableMade = true;
        dir = d;
    }
    return dir;
}

struct OpenTable {
    TDbf Table;
    explicit OpenTable(const char* order, OwnerLayout layout = OwnerLayout::Interleaved)
    {
        Table.SetFilePath(TableDir(layout));
        Table.SetTableName("Vostrel.dbf");
        Table.SetExclusive(true);
        Table.UpdateIndexDefs();
        Table.Open();
        Table.SetIndexName(order);
    }
};

std::string Field(std::size_t record, int field)
{
    return GenerateCallRecord(record, kRecords)[static_cast<std::size_t>(field)];
}

// One run of the filter into a fresh view, as the panel runs it, with a progress callback as the window passes.
void RunFilterBench(benchmark::State& state, const char* order, const TFilterCriteria& criteria,
                    OwnerLayout layout = OwnerLayout::Interleaved, const TFilterScanShape& shape = {})
{
    OpenTable t(order, layout);
    std::int64_t rows = 0;
    for (auto _ : state) {
        FilterViewModel view;
        std::int64_t lastRecNo = 0;
        {
            FilterViewModel::BulkUpdate bulk(view);
            const TFilterResult r = RunFilterPacked(
                t.Table, criteria, [&view](TPackedRows&& rows) { view.AppendRows(std::move(rows)); },
                [&lastRecNo](std::int64_t recNo, std::int64_t) { lastRecNo = recNo; }, shape);
            if (!r.Completed)
                state.SkipWithError(r.Error.c_str());
        }
        rows = view.RowCount();
        benchmark::DoNotOptimize(lastRecNo);
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kRecords));
}

void BM_FilterOwnerInOwnerOrder(benchmark::State& state)
{
    TFilterCriteria c;
    c.Owner = true;
    c.OwnerText = Field(kRecords / 2, 0);
    RunFilterBench(state, "Owner", c);
}

void BM_FilterOwnerAndDateInDateTimeOrder(benchmark::State& state)
{
    TFilterCriteria c;
    c.Owner = true;
    c.OwnerText = Field(kRecords / 2, 0);
    c.Date = true;
    c.DateBegin = MakeDateKey(2024, 3, 1);
    c.DateEnd = MakeDateKey(2024, 5, 31);
    RunFilterBench(state, "DateTime", c);
}

void BM_FilterNumber(benchmark::State& state)
{
    TFilterCriteria c;
    c.Number = true;
    c.NumberText = Field(12345, 2).substr(1); // ten digits: matches the 11-digit stored form
    RunFilterBench(state, "DateTime", c);
}

// Calls with Exclude, as the panel runs it: it keeps every generated record.
TFilterCriteria CallsExclude()
{
    TFilterCriteria c;
    c.Calls = true;
    c.Exclude = true;
    c.CallsID = "1#2#G#m#M#\xc8\xf1\xf5\xee\xe4\xff\xf9\xe8\xe9"; // with the indication of outgoing calls
    return c;
}

void BM_FilterCallsExclude(benchmark::State& state)
{
    RunFilterBench(state, "DateTime", CallsExclude());
}

// The panel picks Owner order when Date is unticked: the worst case for where the records lie.
// Argument 0: owners interleaved record by record; 1: each owner's bills in one piece.
OwnerLayout LayoutOf(const benchmark::State& state)
{
    return state.range(0) == 1 ? OwnerLayout::Grouped : OwnerLayout::Interleaved;
}

void BM_FilterNumberInOwnerOrder(benchmark::State& state)
{
    TFilterCriteria c;
    c.Number = true;
    c.NumberText = Field(12345, 2).substr(1);
    RunFilterBench(state, "Owner", c, LayoutOf(state));
}

void BM_FilterCallsExcludeInOwnerOrder(benchmark::State& state)
{
    RunFilterBench(state, "Owner", CallsExclude(), LayoutOf(state));
}

// The reference beside it: the same scan as one piece on the calling thread alone.
void BM_FilterCallsExcludeInOwnerOrderOneThread(benchmark::State& state)
{
    RunFilterBench(state, "Owner", CallsExclude(), LayoutOf(state), TFilterScanShape{std::int64_t(1) << 40, 0});
}

// "To Count && Find Max Activity": totals and most frequent values over the table.
void BM_CountTable(benchmark::State& state)
{
    OpenTable t("DateTime");
    for (auto _ : state) {
        const TCountsResult r = CountTable(t.Table);
        if (!r.Ok)
            state.SkipWithError(r.Error.c_str());
        benchmark::DoNotOptimize(r.Values.Number);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kRecords));
}

// A filter view holding every record, as after a filter with no box checked.
FilterViewModel& FullView()
{
    static FilterViewModel* view = [] {
        auto* v = new FilterViewModel;
        OpenTable t("DateTime");
        FilterViewModel::BulkUpdate bulk(*v);
        RunFilterPacked(t.Table, TFilterCriteria{}, [v](TPackedRows&& rows) { v->AppendRows(std::move(rows)); });
        return v;
    }();
    return *view;
}

// "To Count && Find Max Activity in Filter" over a million rows.
void BM_CountFilterView(benchmark::State& state)
{
    FilterViewModel& view = FullView();
    for (auto _ : state) {
        const TCountsResult r = CountRows(view.Rows());
        if (!r.Ok)
            state.SkipWithError(r.Error.c_str());
        benchmark::DoNotOptimize(r.Values.Number);
    }
    state.SetItemsProcessed(state.iterations() * view.RowCount());
}

// The statistic list over a million rows, rebuilt from the indications.
void BM_FilterStatistic(benchmark::State& state)
{
    FilterViewModel& view = FullView();
    const std::vector<std::string> indications = {
        "\xc8\xf1\xf5\xee\xe4\xff\xf9\xe8\xe9", "\xc2\xf5\xee\xe4\xff\xf9\xe8\xe9", "SMS", "MMS", "GPRS", "fax"};
    std::vector<TStatisticRow> list;
    for (auto _ : state) {
        const TStatisticResult r = ComputeFilterStatistic(list, true, indications, "All", view.Rows());
        if (!r.Ok)
            state.SkipWithError(r.Error.c_str());
        benchmark::DoNotOptimize(list.back().Cost);
    }
    state.SetItemsProcessed(state.iterations() * view.RowCount());
}

BENCHMARK(BM_FilterOwnerInOwnerOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterOwnerAndDateInDateTimeOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterCallsExclude)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterNumberInOwnerOrder)->ArgName("grouped")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterCallsExcludeInOwnerOrder)->ArgName("grouped")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterCallsExcludeInOwnerOrderOneThread)
    ->ArgName("grouped")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountFilterView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterStatistic)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (tableMade) {
        std::error_code ec;
        fs::remove_all(ScratchDir(), ec);
    }
    return 0;
}
