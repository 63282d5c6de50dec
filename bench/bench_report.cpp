// Printing a large filter view, for 1,000 to 100,000 rows (100,000 rows are
// 1,852 pages): the preview up to its first page beside the import of as many
// calls lines (the reference it is held to), what the preview holds a row and
// leaves behind once closed; finding the last row's number from the first
// page; the whole listing laid out at once; and every
// page drawn to a PDF file. The plain reference draws the same texts at the
// same places straight onto a PDF writer, without the layer, so the layer's
// own cost shows beside it.
#include "QtBenchMain.h"
#include "gen_bill.h"
#include "gen_records.h"

#include "app/core/CodePages.h"
#include "app/core/StoredText.h"
#include "app/forms/DesignFonts.h"
#include "app/forms/ReportPreview.h"
#include "dbf/TDbf.h"
#include "testsupport/ProcessMemory.h"

#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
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

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration span)
{
    return std::chrono::duration<double, std::milli>(span).count();
}

// The import of a generated bill of `callsLines` calls lines into an empty
// record table, as bench_import runs it: its time in milliseconds.
double ImportMilliseconds(int callsLines)
{
    const std::string dir = BenchScratchDir() + "import/";
    std::filesystem::create_directories(dir);
    std::filesystem::remove(dir + "Vostrel.mdx");
    const auto bill = GenerateBenchBill(callsLines, 5);
    const auto book = GenerateBenchBook();
    const auto codes = GenerateBenchCodes();
    const TImportSettings settings = BenchImportSettings();
    WriteGeneratedRecordTable(dir, 0);
    TDbf table;
    OpenBenchTable(table, dir);
    TTableImportSink sink(table);
    const Clock::time_point start = Clock::now();
    const auto outcome = RunDetailImport(bill, "txt", BuiltInRegisterFields(), settings, book, codes, sink);
    table.Close();
    const double spent = Milliseconds(Clock::now() - start);
    benchmark::DoNotOptimize(outcome.RecordsStored);
    std::filesystem::remove_all(dir);
    return spent;
}

// Print Filtered up to its first page on the screen: the report made, the
// preview opened and painted. Beside it the import of as many calls lines,
// measured in the same run; the heap the report alone and the report with its
// preview (a page image of a few MB, whatever the rows) hold a row while it
// shows, and the resident size left once it is closed.
void BM_PreviewFirstPage(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    const double importMs = ImportMilliseconds(rows);
    const GeneratedView view(rows);
    double firstPageMs = 0;
    double heldPerRow = 0;
    double reportPerRow = 0;
    double residentLeftMB = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const std::size_t heapBefore = HeapInUse();
        const std::size_t residentBefore = ResidentBytes();
        Clock::time_point shown;
        std::size_t heapShowing = 0;
        QTimer::singleShot(0, [&] {
            QWidget* preview = QApplication::activeModalWidget();
            if (preview == nullptr)
                return;
            preview->repaint();
            shown = Clock::now();
            heapShowing = HeapInUse();
            preview->close();
        });
        const Clock::time_point start = Clock::now();
        {
            const TFilterReport report(view, Statistic(), 1, "9031234567", "2009.01.01 - 2009.01.31", rows, true);
            reportPerRow = (static_cast<double>(HeapInUse()) - static_cast<double>(heapBefore)) / rows;
            ShowReport(report, nullptr);
        }
        if (heapShowing == 0) {
            state.SkipWithError("the preview did not show");
            break;
        }
        firstPageMs = Milliseconds(shown - start);
        state.SetIterationTime(firstPageMs / 1000.0);
        heldPerRow = (static_cast<double>(heapShowing) - static_cast<double>(heapBefore)) / rows;
        residentLeftMB =
            (static_cast<double>(ResidentBytes()) - static_cast<double>(residentBefore)) / (1024.0 * 1024.0);
    }
    state.counters["first_page_ms"] = firstPageMs;
    state.counters["import_ms"] = importMs;
    state.counters["times_import"] = firstPageMs / importMs;
    state.counters["held_bytes_per_row"] = heldPerRow;
    state.counters["report_bytes_per_row"] = reportPerRow;
    state.counters["resident_left_MB"] = residentLeftMB;
}
BENCHMARK(BM_PreviewFirstPage)->Arg(1000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

// Find in the preview: the last row's number (the one memo that holds it)
// looked for from the first page, as the preview's find does it; the pages
// without it are judged by their rows, never laid out.
void BM_FindLastRowNumber(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    const GeneratedView view(rows);
    const TFilterReport report(view, Statistic(), 1, "9031234567", "2009.01.01 - 2009.01.31", rows, true);
    const TReportTextFinder finder(view.Item(rows - 1, 2));
    int page = -1;
    for (auto _ : state) {
        const std::optional<TReportPlace> found = FindInReport(report, finder, {0, -1}, true);
        page = found ? found->Page : -1;
    }
    if (page != report.PageCount() - (report.PageCount() > (rows + kLinesPerPage - 1) / kLinesPerPage ? 2 : 1))
        state.SkipWithError("the last row was not found on the listing's last page");
    state.counters["page"] = page + 1;
}
BENCHMARK(BM_FindLastRowNumber)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The whole listing built and filled at once (as the tests take it): the
// layer's time and the heap it holds per row.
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

// The whole print as the preview's "Save PDF..." runs it: every page laid out
// when its turn comes and drawn into a PDF file.
void BM_PrintReportToPdf(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    const GeneratedView view(rows);
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("report.pdf"));
    int pages = 0;
    for (auto _ : state) {
        const TFilterReport report(view, Statistic(), 1, "9031234567", "2009.01.01 - 2009.01.31", rows, true);
        QString error;
        if (!SaveReportPdf(report, name, &error))
            state.SkipWithError(error.toStdString().c_str());
        pages = report.PageCount();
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
