// The printed reports: the two print commands of the main window, the PDF a
// report is written to, and the letters that land on its pages.
#include "app/forms/ReportPreview.h"

#include "DialogRecorder.h"
#include "MainWindowTest.h"
#include "PdfFiles.h"
#include "app/core/CodePages.h"
#include "app/forms/DesignFonts.h"
#include "app/forms/FilterViewModel.h"
#include "app/forms/SplashForm.h"
#include "tests/core/CellRows.h"
#include "testsupport/ProcessMemory.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <malloc.h>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The report the command would show, kept by the preview hook.
class PreviewCatcher {
public:
    PreviewCatcher()
    {
        ReportPreviewHook() = [this](const TfrReport& report) {
            ++Shown;
            Pages = report.PageCount();
            Texts.clear();
            for (const TfrPage& page : report.Pages) {
                std::vector<std::string> texts;
                for (const TfrMemoView& memo : page.Objects)
                    texts.push_back(MemoTextUtf8(memo));
                Texts.push_back(texts);
            }
            if (Throw)
                throw std::runtime_error("The printer ran out of paper.");
        };
    }
    ~PreviewCatcher() { ReportPreviewHook() = nullptr; }
    PreviewCatcher(const PreviewCatcher&) = delete;
    PreviewCatcher& operator=(const PreviewCatcher&) = delete;

    bool Has(int page, const std::string& text) const
    {
        const auto& texts = Texts.at(static_cast<std::size_t>(page));
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    int Shown = 0;
    int Pages = 0;
    bool Throw = false;
    std::vector<std::vector<std::string>> Texts;
};

class ReportPrintTest : public MainWindowTest {
protected:
    TMainForm& StartWithRows(int rows)
    {
        TMainForm& form = MainWindowTest::StartWithRows(rows);
        form.edFilterOwner->setEditText(QStringLiteral("9031234567"));
        return form;
    }

    static void SetStatistic(TMainForm& form, int items)
    {
        form.lvStat->clear();
        for (int i = 1; i < items; ++i)
            form.lvStat->addTopLevelItem(
                new QTreeWidgetItem(QStringList{QStringLiteral("type %1").arg(i), QStringLiteral("60"),
                                                QStringLiteral("1"), QStringLiteral("1.5")}));
        form.lvStat->addTopLevelItem(new QTreeWidgetItem(QStringList{"All", "600", "10", "15"}));
    }
};

TEST_F(ReportPrintTest, PrintFilteredShowsTheRowsWithTitlesFromTheComboAndDateEdits)
{
    PreviewCatcher preview;
    TMainForm& form = StartWithRows(94); // 40 lines on the last page
    SetStatistic(form, 11);
    form.Settings.AddFilterStatisticOnPrint = true;
    form.mnPrintFilter->trigger();
    ASSERT_EQ(preview.Shown, 1);
    EXPECT_EQ(preview.Pages, 3); // 11 items do not fit beside 40 lines
    // The owner combo's text, not the rows' owner; the date edits' period.
    EXPECT_TRUE(preview.Has(0, "Detalization for Number: 9031234567"));
    EXPECT_TRUE(preview.Has(0, "For Period: 2024.01.01 - 2024.02.15"));
    EXPECT_TRUE(preview.Has(0, "9160000000"));
    EXPECT_TRUE(preview.Has(1, "9160000093"));
    EXPECT_TRUE(preview.Has(2, "3"));
    EXPECT_TRUE(preview.Has(2, "type 10"));
    EXPECT_TRUE(preview.Has(2, "All"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    form.Settings.AddFilterStatisticOnPrint = false;
    form.mnPrintFilter->trigger();
    EXPECT_EQ(preview.Pages, 2);
    EXPECT_FALSE(preview.Has(1, "All"));
}

TEST_F(ReportPrintTest, PrintCommandsNeedRowsAndStatisticItems)
{
    PreviewCatcher preview;
    TMainForm& form = StartWithRows(0);
    form.lvStat->clear();
    form.mnPrintFilterClick();
    form.mnPrintFilterStatClick();
    EXPECT_EQ(preview.Shown, 0);
}

TEST_F(ReportPrintTest, PrintFilteredStatisticIsAReportOfItsOwn)
{
    PreviewCatcher preview;
    TMainForm& form = StartWithRows(3);
    SetStatistic(form, 30);
    form.mnPrintFilterStatClick();
    ASSERT_EQ(preview.Shown, 1);
    EXPECT_EQ(preview.Pages, 1);
    EXPECT_TRUE(preview.Has(0, "Detalization for Number: 9031234567"));
    EXPECT_TRUE(preview.Has(0, "For Period: 2024.01.01 - 2024.02.15"));
    EXPECT_TRUE(preview.Has(0, "type 29"));
    EXPECT_TRUE(preview.Has(0, "All"));
    EXPECT_FALSE(preview.Has(0, "9160000000"));
}

TEST_F(ReportPrintTest, ErrorWhileShowingGoesToTheErrorBoxAndTheCursorComesBack)
{
    DialogRecorder dialogs;
    PreviewCatcher preview;
    preview.Throw = true;
    TMainForm& form = StartWithRows(5);
    SetStatistic(form, 2);
    form.mnPrintFilterClick();
    form.mnPrintFilterStatClick();
    EXPECT_EQ(dialogs.Errors, (QStringList{"The printer ran out of paper.", "The printer ran out of paper."}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// --- PDF -----------------------------------------------------------------------------------

struct Listing {
    CellRows view;
    std::vector<std::vector<std::string>>& cells = view.cells;
    TFRLists lists;

    Listing(int rows, int statisticItems, int mode = 0)
    {
        for (int i = 0; i < rows; ++i)
            cells.push_back({"o", "2024.01.02 10:00:00", std::to_string(9160000000LL + i), "", "700", "voice",
                             "60", "1", "1.50", "0", "1.50", ""});
        lists.Rows = &view;
        for (int i = 1; i < statisticItems; ++i)
            lists.Statistic.push_back({"type " + std::to_string(i), "60", "1", "1.5"});
        if (statisticItems > 0)
            lists.Statistic.push_back({"All", "60", "1", "1.5"});
        lists.modeConvertCoding = mode;
    }
    void Make()
    {
        MakeFilterReport(lists, "9031234567", "2024.01.01 - 2024.01.31", static_cast<int>(cells.size()),
                         !lists.Statistic.empty());
    }
};

TEST(ReportPdfTest, PageCountOfTheWrittenFile)
{
    QTemporaryDir dir;
    struct Case {
        int rows, items, pages;
    };
    // 109 rows: one line on page 3 leaves room for the block; 108 rows fill page 2,
    // so the block takes a page of its own.
    for (const Case& c : std::vector<Case>{{109, 11, 3}, {109, 0, 3}, {108, 11, 3}, {108, 0, 2}, {1, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, " << c.items << " items");
        Listing listing(c.rows, c.items);
        listing.Make();
        ASSERT_EQ(listing.lists.frReport.PageCount(), c.pages);
        const QString name = dir.filePath(QStringLiteral("report.pdf"));
        QString error;
        ASSERT_TRUE(SaveReportPdf(listing.lists.frReport, name, &error)) << error.toStdString();
        EXPECT_EQ(PdfPageCount(name), c.pages);
    }
}

TEST(ReportPdfTest, TheLettersOnThePageInEveryPrintCodePage)
{
    QTemporaryDir dir;
    const std::string billCaption = ConvertCoding("Услуга", cmUtf8ToWin1251); // a charge row's caption
    struct Case {
        int mode;
        std::vector<QString> seen;
    };
    const std::vector<Case> cases = {
        {0, {"Услуга", "Иван", "Начало Детализации", "Время / Дата", "Статистика"}},
        {1, {"Услуга", "Иван", "Начало Детализации", "Время / Дата", "Статистика"}},
        {2, {"Услуга", "Иван", "Начало Детализации", "Время / Дата", "Статистика"}},
        {3, {"Usluga", "Ivan", "Detalization Begin", "Time / Date", "Statistic"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Listing listing(2, 2, c.mode);
        listing.cells[0][3] = billCaption;
        listing.cells[1][3] = "Иван";       // a name from the abonents book
        listing.cells[1][2] = "<b>1&amp;2"; // printed as it stands, never as markup
        listing.Make();
        const QString name = dir.filePath(QStringLiteral("letters.pdf"));
        ASSERT_TRUE(SaveReportPdf(listing.lists.frReport, name));
        const std::optional<QString> text = PdfText(name);
        if (!text)
            GTEST_SKIP() << "pdftotext is not installed";
        for (const QString& expected : c.seen)
            EXPECT_TRUE(text->contains(expected)) << expected.toStdString() << " not in:\n" << text->toStdString();
        EXPECT_TRUE(text->contains(QStringLiteral("Detalization for Number: 9031234567")));
        EXPECT_TRUE(text->contains(QStringLiteral("<b>1&amp;2")));
    }
}

// --- What a page shows ------------------------------------------------------------------

// One memo alone on a page, so every mark on the page is its own.
TfrReport LonePage(const TfrMemoView& memo)
{
    TfrReport report;
    report.AddPage().Objects.push_back(memo);
    return report;
}

// The bounds of all ink (anything not white) on the page.
QRect InkBounds(const QImage& image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xffffff) != 0xffffff)
                bounds |= QRect(x, y, 1, 1);
    }
    return bounds;
}

// Every figure whole and inside its memo (a page number inside the free room
// after its memo); a long text cut after a whole letter; and on the page and in
// the PDF the same letters, none clipped out of sight.
TEST(ReportPageTest, FiguresPrintWholeInsideTheirMemoAndTextsShowWhatTheirTextLayerHolds)
{
    QTemporaryDir dir;
    Listing listing(54 * 122 + 1, 0); // 123 pages
    listing.cells[0] = {"o",
                        "2009.01.31 00:00:00",
                        "+79031112233",
                        "Константин Константинопольский",
                        "700",
                        "Исходящий международный",
                        "1259997",
                        "20999",
                        "123456.78",
                        "0",
                        "1",
                        "Международный роуминг"};
    listing.cells[1][2] = "358401234567";
    listing.cells[1][8] = "123456789012345.67"; // too wide even at 6 pt
    listing.lists.Statistic = {{"Звонок", "1259997", "20999", "1234567.89"},
                               {"All", "1259997", "20999", "1234567.89"}};
    listing.Make();
    const TFRLists& l = listing.lists;
    ASSERT_EQ(l.PageNumbers.size(), 123u);

    enum Shown { Whole, Cut, Elided };
    struct Case {
        const char* what;
        const TfrMemoView* memo;
        Shown shown;
    };
    const auto& first = l.DetailLines[1].Cells;
    const auto& total = l.StatisticsEntries.back();
    const std::vector<Case> cases = {
        {"time", first[0], Whole},
        {"12-digit number", first[1], Whole},
        {"12-digit number without +", l.DetailLines[2].Cells[1], Whole},
        {"7-digit Sec", first[5], Whole},
        {"5-digit Min", first[6], Whole},
        {"8-digit Cost", first[7], Whole},
        {"too wide Cost", l.DetailLines[2].Cells[7], Elided},
        {"total Sec", total[1], Whole},
        {"total Cost", total[3], Whole},
        {"page 123", l.PageNumbers[122], Whole},
        {"page 9", l.PageNumbers[8], Whole},
        {"header of Cost at 8 pt", l.DetailLines[0].Cells[7], Whole},
        {"begin banner", l.BeginBanner, Whole},
        {"end banner", l.EndBanner, Whole},
        {"statistics banner", l.StatisticsBanner, Whole},
        {"statistics separator", l.StatisticsSeparators[0], Whole},
        {"long name", first[2], Cut},
        {"long type", first[4], Cut},
        {"long roaming", first[8], Cut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TfrMemoView& memo = *c.memo;
        const QString whole = MemoDisplayText(memo);
        const QImage page = ReportPageImage(LonePage(memo).Pages.front(), 96);

        // At 96 dots an inch a page unit is a dot.
        const int right = std::min(memo.Left + memo.Width + memo.RunOnWidth, kReportPageWidth);
        const QRect room(memo.Left, memo.Top, right - memo.Left, memo.Height);
        const QRect ink = InkBounds(page);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_TRUE(room.contains(ink))
            << "ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height() << " outside "
            << room.x() << "," << room.y() << " " << room.width() << "x" << room.height();

        const QString name = dir.filePath(QStringLiteral("memo.pdf"));
        ASSERT_TRUE(SaveReportPdf(LonePage(memo), name));
        const std::optional<QString> pdf = PdfText(name);
        if (!pdf)
            GTEST_SKIP() << "pdftotext is not installed";
        const QString shown = pdf->trimmed();
        switch (c.shown) {
        case Whole:
            EXPECT_EQ(shown.toStdString(), whole.toStdString());
            break;
        case Cut:
            EXPECT_FALSE(shown.isEmpty());
            EXPECT_TRUE(whole.startsWith(shown) && shown.size() < whole.size()) << shown.toStdString();
            break;
        case Elided:
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            EXPECT_TRUE(whole.startsWith(shown.chopped(1))) << shown.toStdString();
            break;
        }

        // The page shows exactly the text layer's letters: drawn alone in room
        // enough, at the memo's size (a figure perhaps smaller, on the line's
        // baseline), they make the same marks from the same left edge.
        TfrMemoView alone = memo;
        alone.Text = shown.toStdString();
        alone.Coding = TMemoCoding::Stored;
        alone.Kind = TMemoKind::Text;
        alone.Width = kReportPageWidth - memo.Left;
        alone.RunOnWidth = 0;
        const int smallest = memo.Kind == TMemoKind::Figure ? 6 : memo.FontSize;
        bool same = false;
        for (int size = memo.FontSize; size >= smallest && !same; --size) {
            alone.FontSize = static_cast<std::uint8_t>(size);
            const QImage reference = ReportPageImage(LonePage(alone).Pages.front(), 96);
            const QRect referenceInk = InkBounds(reference);
            same = referenceInk.left() == ink.left() && reference.copy(referenceInk) == page.copy(ink);
        }
        EXPECT_TRUE(same) << "the page shows other letters than " << shown.toStdString();

        // A cut text ends at the last whole letter that fits.
        if (c.shown == Cut) {
            const QFontMetricsF metrics(DesignSansFont(memo.FontSize, memo.Bold), &page);
            EXPECT_GT(metrics.horizontalAdvance(whole.left(shown.size() + 1)), memo.Width);
        }
    }
}

// --- The preview of a long listing -------------------------------------------------------

// Runs `inspect` on the modal window the command opens, then closes it. The command may
// run the event loop before its window shows, so the window is looked for until it does;
// a window that never shows is a failure within a minute, not a test that hangs, and the
// look ends with the test that asked for it.
void WhenTheModalWindowShows(std::function<void(QWidget&)> inspect)
{
    auto* poll = new QTimer(qApp);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    const ::testing::TestInfo* const test = ::testing::UnitTest::GetInstance()->current_test_info();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, deadline, test, inspect] {
        QWidget* window = QApplication::activeModalWidget();
        const bool sameTest = ::testing::UnitTest::GetInstance()->current_test_info() == test;
        if (window == nullptr && sameTest && std::chrono::steady_clock::now() < deadline)
            return;
        poll->stop();
        poll->deleteLater();
        if (window == nullptr || !sameTest) {
            ADD_FAILURE() << "no modal window showed in " << test->test_suite_name() << "." << test->name();
            return;
        }
        inspect(*window);
        window->close();
    });
    poll->start(10);
}

// A preview of 100,000 rows holds less than half a kilobyte a row while it
// shows (its page image included), and once closed the heap and the
// program's size are back where they were.
TEST_F(ReportPrintTest, PreviewOfALongListingHoldsLittleAndGivesItAllBackOnClose)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps freed blocks and is not seen by mallinfo2";
#endif
    constexpr int kRows = 100000;
    DialogRecorder dialogs;
    TMainForm& form = StartWithRows(kRows);
    SetStatistic(form, 5);
    form.Settings.AddFilterStatisticOnPrint = true;
    form.Settings.ShowSplash = false;
    // A first preview brings the fonts and the window's first-use caches.
    WhenTheModalWindowShows([](QWidget&) {});
    form.mnPrintFilterClick();
    malloc_trim(0);

    const std::size_t heapBefore = HeapInUse();
    const std::size_t residentBefore = ResidentBytes();
    std::size_t heapShowing = 0;
    WhenTheModalWindowShows([&](QWidget&) { heapShowing = HeapInUse(); });
    form.mnPrintFilterClick();
    const std::size_t heapAfter = HeapInUse();
    const std::size_t residentAfter = ResidentBytes();

    EXPECT_TRUE(dialogs.Errors.isEmpty()) << dialogs.Errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_GT(heapShowing, 0u);
    const double bytesPerRow = (static_cast<double>(heapShowing) - static_cast<double>(heapBefore)) / kRows;
    EXPECT_LE(bytesPerRow, 512.0);
    constexpr double kMB = 1024.0 * 1024.0;
    EXPECT_LE((static_cast<double>(heapAfter) - static_cast<double>(heapBefore)) / kMB, 1.0);
    EXPECT_LE((static_cast<double>(residentAfter) - static_cast<double>(residentBefore)) / kMB, 8.0);
}

// The preview shows, page by page as it is asked for, what the listing laid
// out whole holds: the first page at once, the last, and one picked by number.
TEST_F(ReportPrintTest, PreviewDrawsEachPageItShowsAsTheListingLaysItOut)
{
    DialogRecorder dialogs;
    TMainForm& form = StartWithRows(200);
    SetStatistic(form, 60); // the block goes on over a page of its own
    form.Settings.AddFilterStatisticOnPrint = true;
    Listing whole(0, 0);
    for (int i = 0; i < 200; ++i)
        whole.cells.push_back({"9037654321", "2024.01.02 10:00:00", std::to_string(9160000000LL + i), "", "700",
                               "voice", "60", "1", "1.50", "0", "1.50", ""});
    whole.lists.Statistic = PrintedStatisticRows(*form.lvStat);
    MakeFilterReport(whole.lists, "9031234567", "2024.01.01 - 2024.02.15", 200, true);
    const TfrReport& expected = whole.lists.frReport;
    ASSERT_EQ(expected.PageCount(), 6);

    std::vector<int> shown;
    WhenTheModalWindowShows([&](QWidget& window) {
        auto* preview = qobject_cast<TReportPreviewForm*>(&window);
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->lPageCount->text().trimmed(), QStringLiteral("/ 6"));
        const auto check = [&] {
            shown.push_back(preview->CurrentPage());
            const QImage& image = preview->PageImage();
            const int dotsPerInch = qRound(image.dotsPerMeterX() * 0.0254);
            QImage drawn = ReportPageImage(expected.Page(preview->CurrentPage()), dotsPerInch);
            drawn.setDevicePixelRatio(image.devicePixelRatio());
            EXPECT_TRUE(image == drawn) << "page " << preview->CurrentPage();
        };
        check();
        preview->actLastPage->trigger();
        check();
        preview->actPreviousPage->trigger();
        check();
        preview->sePage->setValue(3);
        check();
        preview->actZoomIn->trigger();
        check();
        preview->actFirstPage->trigger();
        check();
        EXPECT_FALSE(preview->actPreviousPage->isEnabled());
    });
    form.mnPrintFilterClick();
    EXPECT_EQ(shown, (std::vector<int>{0, 5, 4, 2, 2, 0}));
    EXPECT_TRUE(dialogs.Errors.isEmpty()) << dialogs.Errors.join(QLatin1Char('\n')).toStdString();
}

// Pages that count their own laying out, and what the progress window said
// at each.
class CountedPages : public TReportPages {
public:
    explicit CountedPages(int pages)
    {
        Listing listing(kLinesPerPage * pages, 0);
        listing.Make();
        pages_ = listing.lists.frReport;
    }
    int PageCount() const override { return pages_.PageCount(); }
    const TfrPage& Page(int index) const override
    {
        const TSplashForm* splash = VisibleSplashForm();
        Seen.push_back(splash != nullptr ? splash->Counter2Text().toStdString() : "no window");
        return pages_.Page(index);
    }
    mutable std::vector<std::string> Seen;

private:
    TfrReport pages_;
};

// Saving from the preview lays every page out with the progress window up,
// counting the pages done; the window goes when the file is written.
TEST(ReportPreviewTest, SavingLaysThePagesOutWithTheProgressWindowCountingThem)
{
    QTemporaryDir dir;
    DialogRecorder dialogs;
    const QString name = dir.filePath(QStringLiteral("listing.pdf"));
    dialogs.SaveFiles = {name};
    const CountedPages pages(4);
    {
        TReportPreviewForm preview(pages, true);
        ASSERT_EQ(pages.Seen, std::vector<std::string>{"no window"}); // the first page, shown
        pages.Seen.clear();
        preview.actSavePdf->trigger();
    }
    EXPECT_EQ(pages.Seen, (std::vector<std::string>{"0 / 4", "1 / 4", "2 / 4", "3 / 4"}));
    EXPECT_EQ(VisibleSplashForm(), nullptr);
    EXPECT_EQ(PdfPageCount(name), 4);
    EXPECT_TRUE(dialogs.Errors.isEmpty());
}

TEST(ReportPdfTest, UnwritableFileIsReported)
{
    QTemporaryDir dir;
    Listing listing(3, 0);
    listing.Make();
    QString error;
    EXPECT_FALSE(
        SaveReportPdf(listing.lists.frReport, dir.filePath(QStringLiteral("missing/report.pdf")), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
