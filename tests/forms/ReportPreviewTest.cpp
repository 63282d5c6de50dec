// The preview as a user moves through it: the page keys and the wheel, the
// width it fits, find, printing the page shown, the name saving suggests, and
// its words under the Russian language file.
#include "app/forms/ReportPreview.h"

#include "DialogRecorder.h"
#include "MainWindowTest.h"
#include "PdfFiles.h"
#include "app/core/FRLists.h"
#include "app/forms/FilterViewModel.h"
#include "app/forms/SettingsForm.h"
#include "app/forms/SharedTexts.h"
#include "app/forms/SplashForm.h"
#include "tests/core/CellRows.h"
#include "util/TextFiles.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageRanges>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// A listing of `rows` numbered rows, all its pages laid out.
struct Pages {
    CellRows view;
    TFRLists lists;
    explicit Pages(int rows)
    {
        for (int i = 0; i < rows; ++i)
            view.cells.push_back({"o", "2024.01.02 10:00:00", std::to_string(9160000000LL + i), "", "700", "voice",
                                  "60", "1", "1.50", "0", "1.50", ""});
        lists.Rows = &view;
        MakeFilterReport(lists, "9031234567", "2024.01.01 - 2024.01.31", rows, false);
    }
    const TfrReport& Report() const { return lists.frReport; }
};

QScrollBar& VerticalBar(TReportPreviewForm& preview)
{
    return *preview.findChild<QScrollArea*>(QStringLiteral("PageArea"))->verticalScrollBar();
}

QWidget& PageArea(TReportPreviewForm& preview)
{
    return *preview.findChild<QScrollArea*>(QStringLiteral("PageArea"));
}

// Where the preview stands: its page and how far down it is scrolled, -1 at
// the top and 1 at the bottom of the page, 0 between.
std::pair<int, int> Where(TReportPreviewForm& preview)
{
    const QScrollBar& bar = VerticalBar(preview);
    const int edge = bar.value() == bar.minimum() ? -1 : (bar.value() == bar.maximum() ? 1 : 0);
    return {preview.CurrentPage(), edge};
}

void Wheel(TReportPreviewForm& preview, int delta)
{
    QWidget* viewport = preview.findChild<QScrollArea*>(QStringLiteral("PageArea"))->viewport();
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
}

// Page Down goes down the page and then on to the next page's top; Page Up
// back up and on to the previous page's bottom; the wheel likewise; Home and
// End to the first and the last page.
TEST(ReportPreviewTest, PageKeysAndTheWheelGoOnToTheNextPageAtAPagesEdge)
{
    const Pages pages(54 * 3);
    TReportPreviewForm preview(pages.Report(), false);
    preview.resize(860, 500);
    preview.show();
    QApplication::processEvents();
    QWidget& area = PageArea(preview);
    ASSERT_GT(VerticalBar(preview).maximum(), 0) << "the page must be taller than the window";

    const auto key = [&](Qt::Key k) {
        QTest::keyClick(&area, k);
        return Where(preview);
    };
    using Place = std::pair<int, int>;
    int presses = 0;
    while (Where(preview) != Place{0, 1} && presses++ < 50)
        key(Qt::Key_PageDown);
    ASSERT_EQ(Where(preview), (Place{0, 1}));
    EXPECT_EQ(key(Qt::Key_PageDown), (Place{1, -1}));
    EXPECT_EQ(key(Qt::Key_PageUp), (Place{0, 1}));
    EXPECT_NE(key(Qt::Key_PageUp), (Place{0, 1})); // up within the page first
    EXPECT_EQ(key(Qt::Key_End), (Place{2, 1}));
    EXPECT_EQ(key(Qt::Key_PageDown), (Place{2, 1})); // nothing after the last page
    EXPECT_EQ(key(Qt::Key_Home), (Place{0, -1}));
    EXPECT_EQ(key(Qt::Key_PageUp), (Place{0, -1}));

    // The wheel: down through the page, then over to the next one.
    presses = 0;
    while (Where(preview) != Place{0, 1} && presses++ < 200)
        Wheel(preview, -120);
    ASSERT_EQ(Where(preview), (Place{0, 1}));
    Wheel(preview, -120);
    EXPECT_EQ(Where(preview), (Place{1, -1}));
    Wheel(preview, 120);
    EXPECT_EQ(Where(preview), (Place{0, 1}));
}

// Fitting the width draws the page as wide as the room lets it, and never a
// pixel wider: no horizontal scroll bar, whatever the window's width.
TEST(ReportPreviewTest, FitWidthLeavesNoHorizontalScrollBar)
{
    const Pages pages(10);
    TReportPreviewForm preview(pages.Report(), false);
    preview.show();
    auto& area = static_cast<QScrollArea&>(PageArea(preview));
    for (const int width : {420, 500, 555, 640, 700, 733, 777, 800, 858, 901, 960, 1000, 1111, 1280, 1366}) {
        SCOPED_TRACE(width);
        preview.resize(width, 600);
        QApplication::processEvents();
        const int room = area.viewport()->width();
        const double shown = preview.PageImage().width() / preview.PageImage().devicePixelRatio();
        EXPECT_EQ(area.horizontalScrollBar()->maximum(), 0);
        EXPECT_LE(area.widget()->width(), room);
        // Within one step of the resolution (1 dot an inch) of the room.
        EXPECT_GT(shown, room - 24 - kReportPageWidth / 96.0 - 1);
    }
}

// The marking a found memo's box gets on the page image.
bool Marked(const TReportPreviewForm& preview, const TfrMemoView& memo)
{
    const QImage& image = preview.PageImage();
    const double scale = image.width() / static_cast<double>(kReportPageWidth);
    // A point of the memo's box left of its text: white paper, marked.
    const QColor colour = image.pixelColor(qRound((memo.Left + memo.Width - 2) * scale),
                                           qRound((memo.Top + memo.Height / 2.0) * scale));
    return colour == TReportPreviewForm::FoundMark();
}

// Find shows the page of the next memo that holds the text and marks it;
// next and previous go on from it, round the report; a text nowhere in it is
// said so.
TEST(ReportPreviewTest, FindGoesToThePageOfTheTextAndMarksItNextAndPrevious)
{
    CellRows view;
    for (int i = 0; i < 300; ++i)
        view.cells.push_back({"o", "2024.01.02 10:00:00", std::to_string(9160000000LL + i), "", "700", "voice",
                              "60", "1", "1.50", "0", "1.50", ""});
    const TFilterReport report(view, {}, 0, "9031234567", "2024.01.01 - 2024.01.31", 300, false);
    TReportPreviewForm preview(report, false);
    preview.resize(860, 600);
    preview.show();
    QApplication::processEvents();

    // The number of a row as its memo on its page holds it.
    const auto number = [&](const std::optional<TReportPlace>& place) {
        if (!place)
            return std::string("none");
        return MemoTextUtf8(report.Page(place->Page).Objects[static_cast<std::size_t>(place->Memo)]);
    };
    preview.edFind->setText(QStringLiteral("916000025")); // rows 250 to 259, on page 5
    QTest::keyClick(preview.edFind, Qt::Key_Return);
    ASSERT_TRUE(preview.Found().has_value());
    EXPECT_EQ(preview.CurrentPage(), 4);
    EXPECT_EQ(number(preview.Found()), "9160000250");
    EXPECT_TRUE(preview.lFindState->text().isEmpty());
    const TReportPlace first = *preview.Found();
    EXPECT_TRUE(Marked(preview, report.Page(4).Objects[static_cast<std::size_t>(first.Memo)]));

    preview.actFindNext->trigger();
    EXPECT_EQ(number(preview.Found()), "9160000251");
    EXPECT_FALSE(Marked(preview, report.Page(4).Objects[static_cast<std::size_t>(first.Memo)]));
    preview.actFindPrevious->trigger();
    EXPECT_EQ(number(preview.Found()), "9160000250");
    preview.actFindPrevious->trigger(); // round to the last one
    EXPECT_EQ(number(preview.Found()), "9160000259");
    EXPECT_EQ(preview.CurrentPage(), 4);

    // From another page the search starts there.
    preview.actLastPage->trigger();
    preview.edFind->setText(QStringLiteral("9160000012"));
    preview.actFindNext->trigger();
    EXPECT_EQ(preview.CurrentPage(), 0);
    EXPECT_EQ(number(preview.Found()), "9160000012");

    preview.edFind->setText(QStringLiteral("no such text"));
    preview.actFindNext->trigger();
    EXPECT_FALSE(preview.Found().has_value());
    EXPECT_EQ(preview.lFindState->text(), SharedTexts().NotFound);
    EXPECT_FALSE(preview.lFindState->text().isEmpty());
    EXPECT_EQ(preview.CurrentPage(), 0);
}

// The print dialog offers the page shown as its range, and printing it
// prints that page alone.
TEST(ReportPreviewTest, PrintDialogOffersThePageShownAndPrintsItAlone)
{
    QTemporaryDir dir;
    const Pages pages(54 * 4);
    TReportPreviewForm preview(pages.Report(), false);
    preview.SetPage(2);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString name = dir.filePath(QStringLiteral("page.pdf"));
    printer.setOutputFileName(name);
    bool offered = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        offered = dialog->testOption(QAbstractPrintDialog::PrintCurrentPage);
        for (QRadioButton* radio : dialog->findChildren<QRadioButton*>())
            if (radio->objectName() == QLatin1String("printCurrentPage") && !radio->isHidden()
                && radio->isEnabled())
                radio->setChecked(true);
        dialog->accept();
    });
    preview.Print(printer);
    EXPECT_TRUE(offered);
    EXPECT_EQ(PdfPageCount(name), 1);
    // The third page's rows, if a reader of PDF text is at hand.
    const std::optional<QString> text = PdfText(name);
    if (!text)
        return;
    EXPECT_TRUE(text->contains(QStringLiteral("9160000108"))) << text->toStdString();
    EXPECT_FALSE(text->contains(QStringLiteral("9160000107")));
}

// A page list of gaps and ranges prints those pages and no other, in order.
TEST(ReportPreviewTest, APageListPrintsOnlyItsPages)
{
    const Pages pages(54 * 10);
    const struct {
        const char* list;
        std::vector<int> printed;
    } cases[] = {
        {"3,5-7", {3, 5, 6, 7}},
        {"1,10", {1, 10}},
        {"2-2", {2}},
        {"9-12", {9, 10}},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString name = dir.filePath(QStringLiteral("pages.pdf"));
        printer.setOutputFileName(name);
        printer.setPrintRange(QPrinter::PageRange);
        printer.setPageRanges(QPageRanges::fromString(QString::fromLatin1(c.list)));
        RenderReport(pages.Report(), printer);
        EXPECT_EQ(PdfPageCount(name), static_cast<int>(c.printed.size())) << c.list;
        const std::optional<QString> text = PdfText(name);
        if (!text)
            continue;
        // Each page's first row: row 54 * (page - 1).
        for (int page = 1; page <= 10; ++page) {
            const bool wanted = std::find(c.printed.begin(), c.printed.end(), page) != c.printed.end();
            const QString first = QString::number(9160000000LL + 54 * (page - 1));
            EXPECT_EQ(text->contains(first), wanted) << c.list << " page " << page;
        }
    }
}

class ReportPreviewWindowTest : public MainWindowTest {
protected:
    // Runs `inspect` on the preview the command opens, then closes it.
    static void InPreview(TMainForm& form, const std::function<void(TReportPreviewForm&)>& inspect)
    {
        bool reached = false;
        QTimer::singleShot(0, [&] {
            auto* preview = qobject_cast<TReportPreviewForm*>(QApplication::activeModalWidget());
            if (preview == nullptr)
                return;
            reached = true;
            inspect(*preview);
            preview->close();
        });
        form.mnPrintFilterClick();
        EXPECT_TRUE(reached) << "no preview showed";
    }
};

// Saving as PDF starts in the bills' folder with a name of the report's owner
// and period that any file system takes.
TEST_F(ReportPreviewWindowTest, SavePdfSuggestsTheBillsFolderAndANameOfOwnerAndPeriod)
{
    DialogRecorder dialogs;
    TMainForm& form = StartWithRows(3);
    form.Settings.SaveAddDetalizationDir = true;
    form.Settings.AddDetalizationDir = "/home/user/bills/";
    form.edFilterOwner->setEditText(QStringLiteral("903/123:45*67"));
    InPreview(form, [](TReportPreviewForm& preview) { preview.actSavePdf->trigger(); });
    ASSERT_EQ(dialogs.FileDialogs, 1);
    EXPECT_EQ(dialogs.LastInitialDir, QStringLiteral("/home/user/bills/"));
    EXPECT_EQ(dialogs.LastFileName, QStringLiteral("903_123_45_67 2024.01.01 - 2024.02.15.pdf"));

    // Not remembered: where the bill dialogs start too.
    form.Settings.SaveAddDetalizationDir = false;
    form.edFilterOwner->setEditText(QString());
    InPreview(form, [](TReportPreviewForm& preview) { preview.actSavePdf->trigger(); });
    EXPECT_EQ(dialogs.LastInitialDir, QString::fromStdString(Dir()));
    EXPECT_EQ(dialogs.LastFileName, QStringLiteral("2024.01.01 - 2024.02.15.pdf"));
}

// The name saving suggests holds none of the characters the toolkit calls
// controls, format characters or line and paragraph separators, and every
// other character it knows as it stands.
TEST(ReportFileNameCharactersTest, EveryControlOrFormatCharacterTheToolkitKnowsBecomesAnUnderscore)
{
    QStringList wrong;
    for (char32_t code = 1; code <= 0x10FFFF; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF)
            continue; // no character
        const std::string letter = QStringView(QChar::fromUcs4(code)).toUtf8().toStdString();
        const std::string name = ReportFileName("a" + letter + "b", "");
        const QChar::Category category = QChar::category(code);
        const bool hidden = category == QChar::Other_Control || category == QChar::Other_Format
            || category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
        const bool forbidden =
            code < 0x80 && std::string_view("/\\:*?\"<>|").find(static_cast<char>(code)) != std::string_view::npos;
        const bool unknown = category == QChar::Other_NotAssigned;
        if (hidden || forbidden ? name != "a_b" : !unknown && name != "a" + letter + "b")
            wrong << QString::number(code, 16);
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " characters: " << wrong.mid(0, 40).join(' ').toStdString();
}

// The words a window shows: its title and the texts of its controls.
QStringList ShownWords(const QWidget& window)
{
    QStringList texts{window.windowTitle()};
    for (const QAction* action : window.findChildren<QAction*>())
        texts << action->text() << action->toolTip();
    for (const QLabel* label : window.findChildren<QLabel*>())
        texts << label->text();
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        texts << button->text();
    for (const QLineEdit* edit : window.findChildren<QLineEdit*>())
        texts << edit->placeholderText();
    return texts;
}

// An English word among the texts: two Latin letters or more, but for the
// name of the file format.
QStringList EnglishWords(const QStringList& texts)
{
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]{2,}"));
    QStringList found;
    for (const QString& text : texts) {
        auto matches = latin.globalMatch(text);
        while (matches.hasNext()) {
            const QString word = matches.next().captured();
            if (word.compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
                found << text;
        }
    }
    return found;
}

// A report that notes the progress window's words while it is laid out.
class ProgressWords : public TReportPages {
public:
    int PageCount() const override { return pages_.Report().PageCount(); }
    const TfrPage& Page(int index) const override
    {
        if (const TSplashForm* splash = VisibleSplashForm())
            if (const auto* state = splash->findChild<QLabel*>(QStringLiteral("lLoading")))
                Seen << state->text();
        return pages_.Report().Page(index);
    }
    mutable QStringList Seen;

private:
    Pages pages_{60};
};

// Under Russian.lng no window of printing shows an English word: the preview
// and its find bar, the title of its Save PDF dialog and its file types, the
// progress window while saving, the language picker and an error box.
TEST_F(ReportPreviewWindowTest, NoEnglishWordOnAnyWindowOfPrintingUnderTheRussianLanguageFile)
{
    std::string russian;
    ASSERT_TRUE(ReadFileBytes(std::string(VOSTREL_SOURCE_DIR) + "/app/lang/Russian.lng", russian));
    Write("Russian.lng", russian);
    Write("settings.ini", "[Settings]\nLanguage=Russian\n");
    DialogRecorder dialogs;
    TMainForm& form = StartWithRows(60);

    QStringList fileDialogTexts;
    DialogHooks().SaveFileName = [&](TFileDialog& dialog) {
        fileDialogTexts << dialog.Title;
        for (const QString& filter : dialog.QtFilters())
            fileDialogTexts << filter;
        return false;
    };
    InPreview(form, [&](TReportPreviewForm& preview) {
        const QStringList english = EnglishWords(ShownWords(preview));
        EXPECT_TRUE(english.isEmpty()) << english.join(QStringLiteral(" | ")).toStdString();
        preview.actSavePdf->trigger();
    });
    ASSERT_EQ(fileDialogTexts.size(), 3);
    EXPECT_TRUE(EnglishWords(fileDialogTexts).isEmpty())
        << fileDialogTexts.join(QStringLiteral(" | ")).toStdString();

    // The progress window while the report is saved.
    QTemporaryDir dir;
    DialogHooks().SaveFileName = [&](TFileDialog& dialog) {
        dialog.FileName = dir.filePath(QStringLiteral("report.pdf"));
        return true;
    };
    const ProgressWords report;
    {
        TReportPreviewForm preview(report, true, &form);
        report.Seen.clear();
        preview.actSavePdf->trigger();
    }
    ASSERT_FALSE(report.Seen.isEmpty());
    EXPECT_TRUE(EnglishWords(report.Seen).isEmpty()) << report.Seen.join(QStringLiteral(" | ")).toStdString();

    // The language picker's title.
    QString pickerTitle;
    DialogHooks().OpenFileName = [&](TFileDialog& dialog) {
        pickerTitle = dialog.Title;
        return false;
    };
    QTimer::singleShot(0, [] {
        if (auto* settings = qobject_cast<TSettingsForm*>(QApplication::activeModalWidget())) {
            settings->btnLanguageClick();
            settings->btnCloseClick();
        }
    });
    form.mnSettingsClick();
    EXPECT_FALSE(pickerTitle.isEmpty());
    EXPECT_TRUE(EnglishWords({pickerTitle}).isEmpty()) << pickerTitle.toStdString();

    // An error box, as it shows.
    DialogHooks().ErrorBox = nullptr;
    QString errorTitle;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            errorTitle = box->windowTitle();
            box->close();
        }
    });
    ShowErrorBox(QStringLiteral("-"));
    EXPECT_FALSE(errorTitle.isEmpty());
    EXPECT_TRUE(EnglishWords({errorTitle}).isEmpty()) << errorTitle.toStdString();
}

} // namespace
