// What the main window shows stays whole: the grid's and the filter view's rows
// at every font size, and the counts row's caption beside its counters at every
// width the window allows.
#include "app/forms/MainForm.h"

#include "MainWindowTest.h"

#include "DialogRecorder.h"
#include "app/forms/FilterViewModel.h"
#include "app/forms/RecordGridModel.h"
#include "util/TextFiles.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QStyle>
#include <QTableView>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kRussianLng = std::string(VOSTREL_SOURCE_DIR) + "/app/lang/Russian.lng";

class MainFormFitTest : public MainWindowTest {
protected:
    // The window with `rows` calls in the grid and in the filter view, shown
    // before it opens its table, as the program starts.
    TMainForm& StartShown(int rows)
    {
        window_ = std::make_unique<TMainForm>();
        TMainForm& form = *window_;
        form.show();
        QApplication::processEvents();
        form.FormActivate();
        for (int i = 0; i < rows; ++i) {
            const std::string number = std::to_string(9160000000LL + i);
            AddRecord(form.TableDet,
                      {"9037654321", "2024.01.02 10:00:00", number, "", "700", "voice", "60", "1", "1.50", "0",
                       "1.50", ""});
            form.lvFilterItems->AppendRow(TCallRecord{"9037654321", "2024.01.02 10:00:00", number, "", "700",
                                                      "voice", "60", "1", "1.50", "0", "1.50", ""});
        }
        form.RefreshGrid();
        QApplication::processEvents();
        return form;
    }
};

// The box of the pixels a widget draws as dark as text.
QRect DarkInk(QWidget* widget)
{
    const QImage image = widget->grab().toImage();
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 96)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// Each visible row of a view and its column titles hold one line of the view's
// font, and the titles are drawn in it; `what` names the view and the font size
// in the failures.
void ExpectRowsAndTitlesHoldALine(const QAbstractItemView* view, QHeaderView* titles, int pointSize,
                                  const std::string& what)
{
    SCOPED_TRACE(what);
    EXPECT_EQ(view->font().pointSize(), pointSize);
    const QFontMetrics metrics(view->font());
    const auto* grid = qobject_cast<const QTableView*>(view);
    // A grid line takes a pixel of each row.
    const int gridLine = grid != nullptr && grid->showGrid() ? 1 : 0;
    const int rows = view->model()->rowCount();
    ASSERT_GT(rows, 0);
    int visible = 0;
    for (int row = 0; row < rows; ++row) {
        const QRect cell = view->visualRect(view->model()->index(row, 1));
        if (!cell.intersects(view->viewport()->rect()))
            continue;
        ++visible;
        EXPECT_GE(cell.height() - gridLine, metrics.height()) << "row " << row;
    }
    EXPECT_GT(visible, 0);
    // In a window as tall as a screen, at least one whole row below the titles.
    bool whole = false;
    for (int row = 0; row < rows && !whole; ++row)
        whole = view->viewport()->rect().contains(view->visualRect(view->model()->index(row, 1)));
    EXPECT_TRUE(whole) << "no whole row in " << view->viewport()->height() << " px";

    ASSERT_NE(titles, nullptr);
    EXPECT_FALSE(titles->isHidden());
    EXPECT_EQ(titles->font().pointSize(), pointSize);
    const int margin = titles->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, titles);
    EXPECT_GE(titles->height(), QFontMetrics(titles->font()).height() + margin);
    // The shortest title drawn at the view's size is as high as its letters are there.
    int shortest = titles->height();
    for (int section = 0; section < titles->count(); ++section) {
        if (titles->sectionViewportPosition(section) >= titles->viewport()->width())
            continue;
        const QString title = titles->model()->headerData(section, Qt::Horizontal).toString();
        if (!title.isEmpty())
            shortest = std::min(shortest, metrics.tightBoundingRect(title).height());
    }
    EXPECT_GE(DarkInk(titles).height() + 1, shortest) << "titles drawn too small";
}

TEST_F(MainFormFitTest, GridAndFilterViewRowsAndTitlesHoldTheirFontAtEverySize)
{
    DialogRecorder dialogs;
    // A fresh start at the design size gives the grid its design row height.
    int designRow = 0;
    {
        TMainForm& form = StartShown(3);
        designRow = form.dbgDetaliz->rowHeight(0);
        Stop();
    }
    for (const int size : {8, 5, 12, 24, 36, 72}) {
        const std::string name = "FontSize " + std::to_string(size);
        Write("settings.ini", "[Settings]\nFontSize=" + std::to_string(size) + "\n");
        TMainForm& form = StartShown(40);
        form.resize(form.width(), 1000);
        // A command detaches the grid and gives it its columns back, as an import does.
        form.SetDataSourceEnabled(false);
        QApplication::processEvents();
        form.SetDataSourceEnabled(true);
        form.RefreshGrid();
        QApplication::processEvents();
        ExpectRowsAndTitlesHoldALine(form.dbgDetaliz, form.dbgDetaliz->horizontalHeader(), size,
                                     name + " at start, dbgDetaliz");
        ExpectRowsAndTitlesHoldALine(form.lvFilter, form.lvFilter->header(), size, name + " at start, lvFilter");

        // Settings changed while the window is open, then back to the design size.
        for (const int next : {size == 72 ? 24 : 72, 8}) {
            form.ApplyFontAndCountsHeight(next, 36, false);
            QApplication::processEvents();
            const std::string changed = name + " changed to " + std::to_string(next);
            ExpectRowsAndTitlesHoldALine(form.dbgDetaliz, form.dbgDetaliz->horizontalHeader(), next,
                                         changed + ", dbgDetaliz");
            ExpectRowsAndTitlesHoldALine(form.lvFilter, form.lvFilter->header(), next, changed + ", lvFilter");
        }
        EXPECT_EQ(form.dbgDetaliz->rowHeight(0), designRow) << name;
        Stop();
    }
}

// Where a label draws its own text (its children left out): the box of the pixels
// that differ from its background.
QRect TextInk(QLabel* label)
{
    QImage image(label->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    label->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    const QRgb background = image.pixel(0, 0);
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

TEST_F(MainFormFitTest, CountsCaptionNeverRunsUnderItsCountersAtAnyWidth)
{
    for (const bool russian : {false, true}) {
        SCOPED_TRACE(russian ? "Russian" : "English");
        if (russian) {
            std::string bytes;
            ASSERT_TRUE(ReadFileBytes(kRussianLng, bytes));
            Write("Russian.lng", bytes);
            Write("settings.ini", "[Settings]\nLanguage=Russian\n");
        }
        DialogRecorder dialogs;
        TMainForm& form = StartShown(0);
        const QString caption = form.Panel->text();
        ASSERT_EQ(caption,
                  russian ? QStringLiteral("Наибольшая активность и итоги:")
                          : QStringLiteral("Maximum Activity & Counts:"));
        // Numbers as wide as a big table gives them.
        form.stFilterRecCount->setText(QStringLiteral("1000000"));
        form.stRecCount->setText(QStringLiteral("1000000"));
        form.stRecNo->setText(QStringLiteral("1000000"));

        form.resize(1, form.height());
        QApplication::processEvents();
        const int narrowest = form.width();
        for (const int width : {narrowest, 500, 560, 640, 800, 1024, 1600}) {
            if (width < narrowest)
                continue;
            SCOPED_TRACE("width " + std::to_string(width));
            form.resize(width, form.height());
            QApplication::processEvents();
            ASSERT_EQ(form.width(), width);

            const QRect ink = TextInk(form.Panel);
            ASSERT_FALSE(ink.isEmpty());
            EXPECT_TRUE(form.Panel->rect().contains(ink));
            for (const QLabel* counter : {form.stFilterRecCount, form.stRecCount, form.stRecNo}) {
                EXPECT_FALSE(ink.intersects(counter->geometry()))
                    << counter->objectName().toStdString() << " at " << counter->x() << ".." << counter->x() << "+"
                    << counter->width() << ", caption ink " << ink.left() << ".." << ink.right();
                EXPECT_TRUE(form.Panel->rect().contains(counter->geometry()))
                    << counter->objectName().toStdString();
            }
            EXPECT_FALSE(form.stRecCount->geometry().intersects(form.stFilterRecCount->geometry()));
            // The whole caption where the room between the counters holds it; a shortened
            // one says the whole in its tip.
            const int whole = QFontMetrics(form.Panel->font()).tightBoundingRect(caption).width();
            if (ink.width() + 2 < whole) {
                EXPECT_EQ(form.Panel->toolTip(), caption) << "caption ink " << ink.width() << " of " << whole;
            }
            if (width >= 640) {
                EXPECT_GE(ink.width() + 2, whole);
            }
        }
        Stop();
    }
}

} // namespace
