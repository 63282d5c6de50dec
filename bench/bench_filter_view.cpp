// Filling and sorting the filter view's model with a million rows.
#include "QtBenchMain.h"
#include "app/forms/FilterViewModel.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <string>

namespace {

void Fill(FilterViewModel& model, int rows)
{
    FilterViewModel::BulkUpdate bulk(model);
    std::string number;
    for (int i = 0; i < rows; ++i) {
        // Only the number column varies: 9160000000 plus (i × 7919) mod 1000000, so i=1 gives
        // 9160007919 and i=2 gives 9160015838, an unsorted run that stays within a million values.
        number = std::to_string(9160000000LL + (i * 7919LL) % 1000000);
        const TRowTexts row{"9031234567", "2009.01.02 10:11:12",
                            number,       "",
                            "Local call", "Outgoing",
                            "65",         "2",
                            "3.50",       "0",
                            "3.50",       ""};
        model.AppendRow(row);
    }
}

void BM_FillFilterView(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    // A fresh model each iteration, so every fill starts from an empty view.
    for (auto _ : state) {
        FilterViewModel model;
        Fill(model, rows);
        benchmark::DoNotOptimize(model.RowCount());
    }
}
BENCHMARK(BM_FillFilterView)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_SortFilterViewByNumber(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // The fill is untimed here, so only the sort is measured.
        state.PauseTiming();
        FilterViewModel model;
        Fill(model, rows);
        state.ResumeTiming();
        // Sorts column 2, the number column, with a three-way comparator that returns negative,
        // zero or positive from std::string_view::compare.
        model.SortByColumn(2, [](std::string_view a, std::string_view b) { return a.compare(b); });
        // Reading the first number keeps the sorted result in use.
        benchmark::DoNotOptimize(model.ItemView(0, 2));
    }
}
BENCHMARK(BM_SortFilterViewByNumber)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunQtBenchmarks(argc, argv);
}
