// What the progress window costs a scan that writes its counters per record.
#include "QtBenchMain.h"
#include "app/forms/SplashForm.h"

#include <QApplication>
#include <QLabel>

#include <benchmark/benchmark.h>

namespace {

// A scan of 1,000,000 records writing "1 / 1" and "k / N" for each one.
void BM_CounterUpdatesPerRecord(benchmark::State& state)
{
    const std::int64_t records = state.range(0);
    int repaints = 0;
    for (auto _ : state) {
        SplashScope scope(true, false);
        TSplashForm* form = scope.Form();
        const int before = form->RepaintCount();
        for (std::int64_t k = 1; k <= records; ++k) {
            form->SetCounter1(QStringLiteral("1 / 1"));
            form->SetCounter2(k, records);
        }
        form->Flush();
        repaints = form->RepaintCount() - before;
        benchmark::DoNotOptimize(form->lCounter2->text());
    }
    state.counters["repaints"] = repaints;
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(records) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CounterUpdatesPerRecord)->Arg(1000000)->Unit(benchmark::kMillisecond);

// For comparison: what one immediate label write and repaint costs.
void BM_UnthrottledRepaint(benchmark::State& state)
{
    SplashScope scope(true, false);
    TSplashForm* form = scope.Form();
    std::int64_t k = 0;
    for (auto _ : state) {
        form->lCounter2->setText(QString::number(++k) + QStringLiteral(" / 1000000"));
        form->repaint();
    }
}
BENCHMARK(BM_UnthrottledRepaint)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return RunQtBenchmarks(argc, argv);
}
