// Printing a large filter view: the report layer built and filled, then drawn
// to a PDF file, for 1,000 to 100,000 rows (100,000 rows are 1,852 pages).
// The reference draws the same texts at the same places straight onto a PDF
// writer, without the layer, so the layer's own cost shows beside it.
#include "QtBenchMain.h"
#include "app/core/CodePages.h"
#include "app/core/StoredText.h"
#include "app/forms/DesignFonts.h"
#include "app/forms/ReportPreview.h"

#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <array>
#include <string>
#include <vector>

namespace {

struct GeneratedView : TRowSource {
    std::vector<TCallRecord> cells;
    explicit GeneratedView(int rows)
    {
        const std::string billCaption = ConvertCoding("Абонентская плата", cmUtf8ToWin1251);
        cells.reserve(static_cast<std::size_t>(rows));
        for (int i = 0; i < rows; ++i)
            cells.push_back({"9031234567", "2009.01.02 10:11:" + std::to_string(10 + i % 50),
                             std::to_string(9160000000LL + (i * 7919LL) % 1000000),
                             i % 5 == 0 ? billCaption : "Иван Петров", "700", "Звонок", "65", "2", "3.50", "0",
                             "3.50", i % 7 == 0 ? "Roaming" : ""});
    }
    int RowCount() const override { return static_cast<int>(cells.size()); }
    std::string_view Item(int row, int column) const override
    {
        return cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    }
    int SubItemCount(int) const override { return ColumnCount - 1; }
};

std::vector<TStatisticRow> Statistic()
{
    return {{"Звонок", "65", "2", "3.5"}, {"SMS", "0", "0", "0.1"}, {"All", "65", "2", "3.6"}};
}

std::size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

// Build and fill only: the layer's time and the heap it holds per row.
void BM_BuildAndFillReport(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    const GeneratedView view(rows);
    std::size_t held = 0;
    int pages = 0;
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        TFRLists lists;
        lists.Rows = &view;
        lists.Statistic = Statistic();
        lists.modeConvertCoding = 1;
        MakeFilterReport(lists, "9031234567", "2009.01.01 - 2009.01.31", rows, true);
        held = HeapInUse() - before;
        pages = lists.frReport.PageCount();
    }
    state.counters["pages"] = pages;
    state.counters["heap_bytes_per_row"] = static_cast<double>(held) / rows;
}
BENCHMARK(BM_BuildAndFillReport)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The whole print: build, fill and draw every page into a PDF file.
void BM_PrintReportToPdf(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    const GeneratedView view(rows);
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("report.pdf"));
    int pages = 0;
    for (auto _ : state) {
        TFRLists lists;
        lists.Rows = &view;
        lists.Statistic = Statistic();
        lists.modeConvertCoding = 1;
        MakeFilterReport(lists, "9031234567", "2009.01.01 - 2009.01.31", rows, true);
        QString error;
        if (!SaveReportPdf(lists.frReport, name, &error))
            state.SkipWithError(error.toStdString().c_str());
        pages = lists.frReport.PageCount();
    }
    state.counters["pages"] = pages;
    state.counters["pdf_MB"] = static_cast<double>(QFileInfo(name).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_PrintReportToPdf)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Reference: the same texts at the same places drawn straight onto the writer.
void BM_ReferencePlainPdf(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    const GeneratedView view(rows);
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("plain.pdf"));
    for (auto _ : state) {
        QPdfWriter writer(name);
        SetUpReportPage(writer);
        QPainter painter(&writer);
        painter.setFont(DesignSansFont(10));
        const double scale = writer.logicalDpiX() / 96.0;
        for (int row = 0; row < rows; ++row) {
            if (row > 0 && row % kLinesPerPage == 0)
                writer.newPage();
            const int top = 80 + 17 * (row % kLinesPerPage);
            int left = 30;
            for (int k = 0; k < kCellCount; ++k) {
                const std::string& text =
                    view.cells[static_cast<std::size_t>(row)]
                              [static_cast<std::size_t>(kCellSourceColumns[static_cast<std::size_t>(k)])];
                const QRectF box(left * scale, top * scale, kCellWidths[static_cast<std::size_t>(k)] * scale,
                                 16 * scale);
                painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, QString::fromUtf8(StoredTextToUtf8(text)));
                left += kCellWidths[static_cast<std::size_t>(k)] + 10;
            }
        }
        painter.end();
    }
}
BENCHMARK(BM_ReferencePlainPdf)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return RunQtBenchmarks(argc, argv);
}
