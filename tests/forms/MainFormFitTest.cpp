// What the main window shows stays whole: the grid's and the filter view's rows
// at every font size.
#include "app/forms/MainForm.h"

#include "MainWindowTest.h"

#include "DialogRecorder.h"
#include "app/forms/FilterViewModel.h"
#include "app/forms/RecordGridModel.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QTreeView>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class MainFormFitTest : public MainWindowTest {
protected:
    // The window with `rows` calls in the grid and in the filter view, shown.
    TMainForm& StartShown(int rows)
    {
        TMainForm& form = Start();
        for (int i = 0; i < rows; ++i) {
            const std::string number = std::to_string(9160000000LL + i);
            AddRecord(form.TableDet,
                      {"9037654321", "2024.01.02 10:00:00", number, "", "700", "voice", "60", "1", "1.50", "0",
                       "1.50", ""});
            form.lvFilterItems->AppendRow(TCallRecord{"9037654321", "2024.01.02 10:00:00", number, "", "700",
                                                      "voice", "60", "1", "1.50", "0", "1.50", ""});
        }
        form.RefreshGrid();
        form.show();
        QApplication::processEvents();
        return form;
    }
};

// Each visible row of a view and its column titles hold one line of the view's
// font; `what` names the view and the font size in the failures.
void ExpectRowsAndTitlesHoldALine(const QAbstractItemView* view, const QHeaderView* titles, int pointSize,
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

    ASSERT_NE(titles, nullptr);
    EXPECT_FALSE(titles->isHidden());
    EXPECT_EQ(titles->font().pointSize(), pointSize);
    const int margin = titles->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, titles);
    EXPECT_GE(titles->height(), QFontMetrics(titles->font()).height() + margin);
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

} // namespace
