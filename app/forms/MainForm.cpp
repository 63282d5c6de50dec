// The main window's layout, menus, wiring and resize rule.
#include "app/forms/MainForm.h"

#include "app/core/CodePages.h"
#include "app/forms/DesignFonts.h"
#include "app/forms/DisplayText.h"
#include "app/forms/FilterViewModel.h"
#include "app/forms/KeyPresses.h"
#include "app/forms/RecordGridModel.h"
#include "app/forms/SharedTexts.h"
#include "util/Paths.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTranslator>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <variant>
#include <vector>

// DataFile resolves file names against this directory, so it must hold the data directory before
// any data file is opened.
std::string DataDir;
// Set by the constructor after the controls and handlers exist and just before FormCreate, and
// cleared by the destructor only while it still points at that window.
TMainForm* MainForm = nullptr;

namespace {

// A function-local static is built on first use, so it never depends on the order in which globals
// start; an empty optional means ProgramDataDir falls back to the executable's directory.
std::optional<std::string>& DataDirOverride()
{
    static std::optional<std::string> value;
    return value;
}

std::string WithTrailingSlash(std::string directory)
{
    // An empty directory becomes "/"; "data" becomes "data/", and "data/" is left as it is.
    if (directory.empty() || directory.back() != '/')
        directory += '/';
    return directory;
}

// The logo: white lettering on the operator's dark blue, 183 x 16.
QPixmap MakeVostrelLogo()
{
    // 183 x 16 is exactly the place imgVostrelLogo gets in kControlPanel, so the pixmap fills its
    // label without scaling.
    QPixmap logo(183, 16);
    logo.fill(QColor(0, 64, 128));
    QPainter p(&logo);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font = p.font();
    font.setPixelSize(12);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    p.setFont(font);
    p.setPen(Qt::white);
    // The lettering is centred across the whole pixmap; the two yellow strokes at y 13, from 4 to
    // 36 and from 146 to 178, run under its two outer ends.
    p.drawText(QRect(0, 0, 183, 16), Qt::AlignCenter, QStringLiteral("VOSTREL"));
    p.setPen(QColor(255, 200, 0));
    p.drawLine(4, 13, 36, 13);
    p.drawLine(146, 13, 178, 13);
    return logo;
}

// A new control named `name`; `args` (its caption) go to its constructor before the parent.
template <class Control, class... Args>
Control* MakeNamed(const QString& name, QWidget* parent, const Args&... args)
{
    // Captions come before the parent because the Qt widgets take (text, parent), e.g.
    // QLabel(text, parent) or QGroupBox(title, parent); with no args this is Control(parent).
    auto* control = new Control(args..., parent);
    control->setObjectName(name);
    return control;
}

QLabel* MakeLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = MakeNamed<QLabel>(name, parent, text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QComboBox* MakeCombo(const QString& name, QWidget* parent)
{
    auto* combo = MakeNamed<QComboBox>(name, parent);
    combo->setEditable(true);
    // Typed text is the filter's input, never a new item.
    combo->setInsertPolicy(QComboBox::NoInsert);
    // Up to 20 items show before the popup scrolls.
    combo->setMaxVisibleItems(20);
    return combo;
}

QDateEdit* MakeDateEdit(const QString& name, QWidget* parent)
{
    auto* edit = MakeNamed<QDateEdit>(name, parent);
    edit->setCalendarPopup(true);
    // Dates show with four-digit years, e.g. 2.3 of a year shown as yyyy.03.02.
    edit->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    return edit;
}

QLabel* MakeCounter(const QString& name, QWidget* parent, int left)
{
    auto* counter = MakeLabel(name, QStringLiteral("0"), parent);
    counter->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    counter->setAlignment(Qt::AlignCenter);
    // The counter sits outside any layout at a fixed 50 x 17 from top 2 of its parent; only
    // PlaceCounters moves it afterwards.
    counter->setGeometry(left, 2, 50, 17);
    return counter;
}

QTreeView* MakeListView(const QString& name, QWidget* parent, QTreeView* view = nullptr)
{
    // A caller may hand in a subclass, as CreateMainPanel does with TDesignHeightList, to get the
    // same setup on it.
    if (view == nullptr)
        view = new QTreeView(parent);
    view->setObjectName(name);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    // Fixed row heights keep a million rows cheap to lay out.
    view->setUniformRowHeights(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setAllColumnsShowFocus(true);
    // With no stretched last section every column keeps the width it is given, and the rest of the
    // width stays empty.
    view->header()->setStretchLastSection(false);
    view->header()->setSectionsMovable(false);
    return view;
}

QAction* MakeAction(QMenu* menu, const QString& name, const QString& caption,
                    const QKeySequence& shortcut = QKeySequence())
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    // An empty sequence leaves the action without any shortcut.
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

QAction* MakeSeparator(QMenu* menu, const QString& name)
{
    QAction* action = menu->addSeparator();
    action->setObjectName(name);
    return action;
}

// The grid's row indicator: a narrow bar that marks the current row, as a data
// grid shows it, instead of row numbers that would take the width of a column.
class TRowIndicator : public QHeaderView {
public:
    explicit TRowIndicator(QTableView* grid)
        : QHeaderView(Qt::Vertical, grid),
          grid_(grid)
    {
        // Fixed sections and width keep the user from resizing rows or the bar; the bar is 12
        // pixels, room for the arrow only.
        setSectionResizeMode(QHeaderView::Fixed);
        setFixedWidth(12);
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = rect;
        option.section = logicalIndex;
        // Clearing the text draws the section without its row number.
        option.text.clear();
        style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
        // Only the current row's section gets the arrow; ConnectHandlers repaints the bar whenever
        // the current row changes, so the arrow follows it.
        if (grid_->currentIndex().row() != logicalIndex)
            return;
        const QPointF middle = QRectF(rect).center();
        // A triangle 5 pixels wide and 8 tall, pointing right, centred in the section.
        const QPointF arrow[] = {{middle.x() - 2.5, middle.y() - 4},
                                 {middle.x() + 2.5, middle.y()},
                                 {middle.x() - 2.5, middle.y() + 4}};
        // save and restore keep the antialiasing, pen and brush set here from leaking into the
        // painting of the next section.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette().color(QPalette::WindowText));
        painter->drawPolygon(arrow, 3);
        painter->restore();
    }

private:
    QTableView* grid_;
};

// The record grid asks its layout for its design height; the filter view below it
// takes what is left. A height the window cannot hold shrinks the grid instead of
// forcing the window taller than the screen.
template <typename View>
class TDesignHeight : public View {
public:
    using View::View;

    // 0 until a caller sets it; MakeRecordGrid sets 160, and SetGridHeight and SetCountsHeight
    // never store a negative value.
    int DesignHeight = 0;

    QSize sizeHint() const override
    {
        QSize hint = View::sizeHint();
        // Only the height is replaced; the width stays what the view would ask for.
        hint.setHeight(DesignHeight);
        return hint;
    }

    // A low design height (the counts row's 36) is allowed below the scroll area's own minimum.
    QSize minimumSizeHint() const override
    {
        QSize hint = View::minimumSizeHint();
        // The smaller of the two wins: a design height of 36 under a view minimum of 70 gives 36,
        // while a design height of 160 keeps the view's own minimum.
        hint.setHeight(std::min(hint.height(), DesignHeight));
        return hint;
    }
};
using TDesignHeightGrid = TDesignHeight<QTableView>;
using TDesignHeightList = TDesignHeight<QTreeView>;

// The record grid: its rows and column titles take the grid's font, as the filter
// view's do. Under the grid's style sheet the headers and the viewports they draw
// on keep the font they were polished with, and the titles the height they
// measured with it; fixed row heights never measure the font.
class TRecordGrid : public TDesignHeightGrid {
public:
    explicit TRecordGrid(QWidget* parent)
        : TDesignHeightGrid(parent)
    {
    }

    // Brings the headers, their viewports, the titles' height and the row height in line with the
    // grid's current font; it runs at creation and on every font change.
    void FitFont()
    {
        for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
            header->setFont(font());
            header->viewport()->setFont(font());
        }
        QHeaderView* titles = horizontalHeader();
        // With no columns the range would be 0 to -1, so nothing is signalled; otherwise every
        // title is told its data changed, which makes the header measure them again.
        if (titles->count() > 0)
            titles->headerDataChanged(Qt::Horizontal, 0, titles->count() - 1);
        // Rows are the font's height plus 4, e.g. a font 13 pixels high gives rows of 17.
        verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    }

    // Never lower than its titles over one whole row: a large font still shows a record.
    QSize sizeHint() const override
    {
        QSize hint = TDesignHeightGrid::sizeHint();
        // The larger of the design height and one whole row wins, so a design height of 160 under
        // a font that needs 180 for frame, titles, row and scroll bar gives 180.
        hint.setHeight(std::max(hint.height(), OneRowHeight()));
        return hint;
    }

protected:
    // The titles' height changes with the font and with the columns a command gives back.
    void updateGeometries() override
    {
        // The base class lays out the headers first, so OneRowHeight below reads their new sizes.
        TDesignHeightGrid::updateGeometries();
        // updateGeometry is asked for only when the height actually changed; asking on every pass
        // would make the layout run again each time the view lays out its headers.
        if (OneRowHeight() != oneRowHeight_) {
            oneRowHeight_ = OneRowHeight();
            updateGeometry();
        }
    }

    void changeEvent(QEvent* event) override
    {
        TDesignHeightGrid::changeEvent(event);
        // The base class has already applied the new font, so FitFont reads it.
        if (event->type() == QEvent::FontChange)
            FitFont();
    }

private:
    int OneRowHeight() const
    {
        // Frame on both sides, the titles, one row and the horizontal scroll bar, which is always
        // on: e.g. 2 * 1 + 20 + 17 + 16 = 55.
        return 2 * frameWidth() + horizontalHeader()->sizeHint().height() + verticalHeader()->defaultSectionSize()
            + horizontalScrollBar()->sizeHint().height();
    }

    // 0 means not measured yet, so the first nonzero height also asks the layout again.
    int oneRowHeight_ = 0;
};

// One caption per filter column, in column order; both the filter list and the counts list take
// their titles from here.
const char* const kFilterCaptions[FilterViewModel::ColumnCount] = {
    "Owner", "Date / Time", "Number", "Abonent", "Code", "Type", "Sec", "Min", "Cost", "MTP", "All", "Roaming"};

// The record grid over `model`: one current cell, a row indicator, rows of one fixed height.
QTableView* MakeRecordGrid(QWidget* parent, QAbstractItemModel* model)
{
    // Made as TRecordGrid and returned as QTableView*; SetGridHeight and GridHeight cast it back
    // to TDesignHeightGrid, which holds only because the grid is made here.
    auto* grid = new TRecordGrid(parent);
    // The grid's design height; SetGridHeight changes it later, and TRecordGrid never lets its
    // hint fall under one whole row.
    grid->DesignHeight = 160;
    grid->setObjectName(QStringLiteral("dbgDetaliz"));
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Both scroll bars always show, so OneRowHeight can count the horizontal bar's height whatever
    // the data's width.
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->setShowGrid(true);
    grid->setWordWrap(false);
    // Columns can be moved and resized by the user; SetDataSourceEnabled keeps their order and
    // widths across a detach.
    grid->horizontalHeader()->setSectionsMovable(true);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setStretchLastSection(false);
    // Fixed row heights: the view never measures a million rows.
    grid->setVerticalHeader(new TRowIndicator(grid));
    // The red frame marks the one current cell; FitFont runs after the style sheet is set, as the
    // headers keep the font they were polished with.
    grid->setStyleSheet(QStringLiteral("QTableView::item:focus { border: 1px solid red; }"));
    grid->FitFont();
    // Vertically Preferred, so the layout gives the grid its design height and hands any extra
    // height to the filter list.
    grid->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The context menu is shown by the handler ConnectHandlers connects, not by Qt.
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    return grid;
}

// The filter view over `model`, its columns at their design widths.
QTreeView* MakeFilterView(QWidget* parent, QAbstractItemModel* model)
{
    // Design widths in pixels, one per column in the order of kFilterCaptions.
    static const int kWidths[FilterViewModel::ColumnCount] = {50, 140, 85, 100, 40, 50, 50, 50, 60, 35, 60, 90};
    QTreeView* view = MakeListView(QStringLiteral("lvFilter"), parent);
    view->setModel(model);
    view->header()->setSectionsClickable(true);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // Tracking on the view and on its viewport makes MouseMove reach the form's event filter on
    // the viewport even with no button held.
    view->setMouseTracking(true);
    view->viewport()->setMouseTracking(true);
    for (int column = 0; column < FilterViewModel::ColumnCount; ++column)
        view->setColumnWidth(column, kWidths[column]);
    return view;
}

// The counters on the counts row's caption, at their design lefts.
struct TCounterPlace {
    // The form's member that receives the counter made for this entry.
    QLabel* TMainForm::*counter;
    const char* name;
    int left;
};

// The two right-hand lefts hold only until the first PlaceCounters, which keeps those counters at
// the panel's right end; the left one stays at 2.
const TCounterPlace kCounters[] = {
    {&TMainForm::stFilterRecCount, "stFilterRecCount", 2},
    {&TMainForm::stRecCount, "stRecCount", 478},
    {&TMainForm::stRecNo, "stRecNo", 532},
};

// The gap the counts row's caption keeps from its counters, as they keep between them.
constexpr int kCaptionGap = 4;

// The counts row's caption: centred on its panel as drawn, moved aside where a
// counter at either end would cover it, and shortened, the whole in its tip,
// where the room between the counters cannot hold it.
class TCountsCaption : public QLabel {
public:
    using QLabel::QLabel;

    // The counters side by side and room for a shortened caption between them.
    QSize minimumSizeHint() const override
    {
        // Width = gap, then each visible child's width plus a gap, then an ellipsis plus a gap:
        // three 50-pixel counters and an 8-pixel ellipsis give 4 + 3 * 54 + 8 + 4 = 178.
        int width = kCaptionGap;
        for (const QWidget* counter : Counters())
            width += counter->width() + kCaptionGap;
        width += fontMetrics().horizontalAdvance(QStringLiteral("\u2026")) + kCaptionGap;
        return {width, QLabel::minimumSizeHint().height()};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // drawFrame draws the label's frame; the text is then drawn here instead of by QLabel, so
        // it can keep clear of the counters.
        drawFrame(&painter);
        const QRect whole = contentsRect();
        QRect place = Room();
        const QString caption = text();
        QString shown = caption;
        const int needed = fontMetrics().horizontalAdvance(caption);
        // The caption fits the room between the counters, so it keeps its own width and is only
        // moved.
        if (needed <= place.width()) {
            // Centred on the whole contents, not on the room: 600 pixels wide with a 200-pixel
            // caption gives 200.
            const int centred = whole.left() + (whole.width() - needed) / 2;
            // The clamp's bounds are ordered because needed is at most the room's width. With room
            // 56 to 470 the 200 stays; were the room's right end 350, the upper bound 351 - 200 =
            // 151 would move the caption left to 151.
            place.moveLeft(std::clamp(centred, place.left(), place.right() + 1 - needed));
            place.setWidth(needed);
        } else {
            // Too long for the room: shortened with an ellipsis to the room's width, which can be
            // negative when the counters overlap, hence the floor of 0.
            shown = fontMetrics().elidedText(caption, Qt::ElideRight, std::max(0, place.width()));
        }
        // The tooltip holds the full caption only while it is shortened, and is cleared once the
        // whole caption shows again.
        const QString tip = shown == caption ? QString() : caption;
        // The tooltip is set only when it differs from the one already there.
        if (toolTip() != tip)
            setToolTip(tip);
        // Drawn with the label's own alignment, palette and enabled state inside the rectangle
        // worked out above.
        style()->drawItemText(&painter, place, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
    }

private:
    // Every visible direct child counts as a counter, whatever its type, so a widget added to the
    // panel narrows the caption's room too.
    std::vector<const QWidget*> Counters() const
    {
        std::vector<const QWidget*> counters;
        for (const QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->isHidden())
                counters.push_back(child);
        return counters;
    }

    // Between the counters at the left end and those at the right.
    QRect Room() const
    {
        // Starts as the whole contents and is narrowed from both ends by the counters.
        QRect room = contentsRect();
        const int middle = room.center().x();
        for (const QWidget* counter : Counters()) {
            const QRect place = counter->geometry();
            // A counter centred left of the middle pushes the room's left edge past its right side
            // plus the gap: a counter from 2 to 51 gives a left of 56. Any other counter pulls the
            // right edge to its left side minus the gap.
            if (place.center().x() < middle)
                room.setLeft(std::max(room.left(), place.right() + 1 + kCaptionGap));
            else
                room.setRight(std::min(room.right(), place.left() - 1 - kCaptionGap));
        }
        return room;
    }
};

// The control panel's controls by their type; those with a caption take it.
template <class Control>
void MakeControl(Control*& control, const QString& name, const QString& caption, QWidget* parent)
{
    // QGroupBox, QPushButton and QCheckBox take their caption through the constructor; the plain
    // overloads below win over this template for the types that need another setup.
    control = MakeNamed<Control>(name, parent, caption);
}

// Labels go through MakeLabel, so they show their caption as plain text.
void MakeControl(QLabel*& label, const QString& name, const QString& caption, QWidget* parent)
{
    label = MakeLabel(name, caption, parent);
}

// The caption is ignored: combos start empty and editable.
void MakeControl(QComboBox*& combo, const QString& name, const QString&, QWidget* parent)
{
    combo = MakeCombo(name, parent);
}

// The caption is ignored; the edit gets the calendar popup and date format of MakeDateEdit.
void MakeControl(QDateEdit*& edit, const QString& name, const QString&, QWidget* parent)
{
    edit = MakeDateEdit(name, parent);
}

// The caption is ignored; the tree gets its columns in CreateControlPanel.
void MakeControl(QTreeWidget*& view, const QString& name, const QString&, QWidget* parent)
{
    view = MakeNamed<QTreeWidget>(name, parent);
}

using TPanelControl = std::variant<QGroupBox * TMainForm::*, QPushButton * TMainForm::*, QComboBox * TMainForm::*,
                                   QLabel * TMainForm::*, QDateEdit * TMainForm::*, QCheckBox * TMainForm::*,
                                   QTreeWidget * TMainForm::*>;

// A control of the control panel at its design place in its box.
struct TControlPlace {
    // std::visit picks the MakeControl overload by the type of the member this points to.
    TPanelControl control;
    const char* name;
    const char* caption; // none for controls without one
    // Read when the entry is reached, so the box must already have been made: gbControl before the
    // loop, a nested box by an earlier entry.
    QGroupBox* TMainForm::*box;
    int left, top, width, height;
};

// In the order they are made: a box before what it holds.
const TControlPlace kControlPanel[] = {
    {&TMainForm::gbFilterOwner, "gbFilterOwner", " Filter Owner ", &TMainForm::gbControl, 6, -1, 195, 44},
    {&TMainForm::btnSortFilterOwner, "btnSortFilterOwner", "sorting", &TMainForm::gbFilterOwner, 6, 2, 76, 19},
    {&TMainForm::edFilterOwner, "edFilterOwner", nullptr, &TMainForm::gbFilterOwner, 86, 1, 100, 21},

    {&TMainForm::gbFilterDate, "gbFilterDate", " Filter Date ", &TMainForm::gbControl, 6, 43, 195, 68},
    {&TMainForm::lDateBegin, "lDateBegin", "From:", &TMainForm::gbFilterDate, 6, 4, 36, 13},
    {&TMainForm::lDateEnd, "lDateEnd", "To:", &TMainForm::gbFilterDate, 6, 28, 22, 13},
    {&TMainForm::dtpDateBegin, "dtpDateBegin", nullptr, &TMainForm::gbFilterDate, 58, 0, 128, 21},
    {&TMainForm::dtpDateEnd, "dtpDateEnd", nullptr, &TMainForm::gbFilterDate, 58, 24, 128, 21},

    {&TMainForm::gbFilterNumber, "gbFilterNumber", " Filter Number ", &TMainForm::gbControl, 6, 111, 195, 44},
    {&TMainForm::cbFilterOperCode, "cbFilterOperCode", nullptr, &TMainForm::gbFilterNumber, 6, 0, 54, 21},
    {&TMainForm::cbFilterNumber, "cbFilterNumber", nullptr, &TMainForm::gbFilterNumber, 66, 0, 120, 21},

    {&TMainForm::gbFilterCodeType, "gbFilterCodeType", " Filter Code / Type ", &TMainForm::gbControl, 6, 155, 195,
     68},
    {&TMainForm::chkbFilterCode, "chkbFilterCode", "Code:", &TMainForm::gbFilterCodeType, 6, 2, 54, 19},
    {&TMainForm::cbFilterCode, "cbFilterCode", nullptr, &TMainForm::gbFilterCodeType, 66, 2, 120, 21},
    {&TMainForm::chkbFilterType, "chkbFilterType", "Type:", &TMainForm::gbFilterCodeType, 6, 26, 59, 19},
    {&TMainForm::cbFilterType, "cbFilterType", nullptr, &TMainForm::gbFilterCodeType, 66, 26, 120, 21},
    {&TMainForm::lFilterCode, "lFilterCode", "Code:", &TMainForm::gbFilterCodeType, 86, 41, 36, 13},
    {&TMainForm::lFilterType, "lFilterType", "Type:", &TMainForm::gbFilterCodeType, 127, 41, 36, 13},

    {&TMainForm::gbFilter, "gbFilter", nullptr, &TMainForm::gbControl, 6, 223, 195, 98},
    // Owner and Null reach the next box's left, so their captions get all the room there is.
    {&TMainForm::chkbFilterOwner, "chkbFilterOwner", "Owner", &TMainForm::gbFilter, 6, 5, 72, 17},
    {&TMainForm::chkbFilterNull, "chkbFilterNull", "Null", &TMainForm::gbFilter, 78, 5, 44, 17},
    {&TMainForm::chkbFilterDate, "chkbFilterDate", "Date", &TMainForm::gbFilter, 122, 5, 70, 17},
    {&TMainForm::chkbFilterOperCode, "chkbFilterOperCode", "Operator", &TMainForm::gbFilter, 6, 21, 110, 17},
    {&TMainForm::chkbFilterCalls, "chkbFilterCalls", "Calls", &TMainForm::gbFilter, 122, 21, 70, 17},
    {&TMainForm::chkbFilterNumber, "chkbFilterNumber", "Number", &TMainForm::gbFilter, 6, 37, 110, 17},
    {&TMainForm::chkbFilterSMS, "chkbFilterSMS", "SMS", &TMainForm::gbFilter, 122, 37, 70, 17},
    {&TMainForm::chkbFilterMMS, "chkbFilterMMS", "MMS", &TMainForm::gbFilter, 122, 53, 70, 17},
    {&TMainForm::chkbFilterExclude, "chkbFilterExclude", "Exclude", &TMainForm::gbFilter, 122, 69, 70, 17},
    {&TMainForm::btnCheckedDataFilter, "btnCheckedDataFilter", "Filtering", &TMainForm::gbFilter, 6, 61, 106, 21},

    {&TMainForm::imgVostrelLogo, "imgVostrelLogo", nullptr, &TMainForm::gbControl, 12, 326, 183, 16},
    {&TMainForm::lvStat, "lvStat", nullptr, &TMainForm::gbControl, 6, 348, 195, 100},
    {&TMainForm::lType, "lType", nullptr, &TMainForm::gbControl, 12, 392, 183, 24},
    {&TMainForm::lCode, "lCode", nullptr, &TMainForm::gbControl, 12, 418, 183, 24},
};

} // namespace

// An empty directory removes the override; any other is kept with a trailing "/".
void SetDataDirOverride(const std::string& directory)
{
    if (directory.empty())
        DataDirOverride().reset();
    else
        DataDirOverride() = WithTrailingSlash(directory);
}

std::string ProgramDataDir()
{
    // The override, when there is one, wins over the executable's directory.
    if (DataDirOverride())
        return *DataDirOverride();
    // encodeName turns the path into the file system's local 8-bit bytes before it becomes a
    // std::string.
    return WithTrailingSlash(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());
}

std::string DataFile(const std::string& fileName)
{
    // Reads the global DataDir as it is now, not ProgramDataDir.
    return JoinPath(DataDir, fileName);
}

QStringList ComboItems(const QComboBox& combo)
{
    // The texts of all items in order, without the typed edit text.
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    return items;
}

namespace {

// Where a combo keeps an item's line bytes.
constexpr int kLineBytesRole = Qt::UserRole + 1;

} // namespace

void SetComboLines(QComboBox* combo, const TTextLines& lines)
{
    // Blocking keeps clear and addItem from firing the combo's signals and so its handlers; the
    // edit text is saved because clear empties it.
    const QSignalBlocker blocker(combo);
    const QString text = combo->currentText();
    combo->clear();
    for (const std::string_view line : lines) {
        // Each item shows the line's display text and also keeps the line's own bytes, which
        // ComboLine returns untouched.
        combo->addItem(DefaultDisplayText(line));
        combo->setItemData(combo->count() - 1, QByteArray(line.data(), static_cast<qsizetype>(line.size())),
                           kLineBytesRole);
    }
    // Restores what the user had typed, whatever the new items are.
    combo->setEditText(text);
}

std::string ComboLine(const QComboBox& combo, int index)
{
    const QString text = combo.itemText(index);
    const QByteArray bytes = combo.itemData(index, kLineBytesRole).toByteArray();
    const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // The kept bytes count only while the item still shows the text made from them; an item added
    // without bytes, or whose text has since changed, gives the UTF-8 of its shown text instead.
    if (!bytes.isNull() && DefaultDisplayText(view) == text)
        return std::string(view);
    return text.toStdString();
}

std::vector<std::string> ComboLines(const QComboBox& combo)
{
    std::vector<std::string> lines;
    // One line per item, in item order, so the result can be saved back as a list.
    lines.reserve(static_cast<std::size_t>(combo.count()));
    for (int i = 0; i < combo.count(); ++i)
        lines.push_back(ComboLine(combo, i));
    return lines;
}

TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    // Installed before any child exists; later calls from other windows change nothing.
    InstallKeyPressGate();
    setWindowTitle(QStringLiteral("Vostrel Detalization"));
    // The window keeps a font of its own, whatever the application's default.
    setFont(DesignSansFont(kDesignPointSize));
    // 510 is also the smallest height FormResize allows.
    resize(810, 510);
    // A new main window starts with the built-in texts, the shared ones too.
    SharedTexts() = TSharedTexts();

    OpenDialog.DialogKind = TFileDialog::Kind::Open;
    // Six description and pattern pairs, every field separated by "|".
    OpenDialog.Filter =
        QStringLiteral("Text File (*.txt)|*.txt|HTML File (*.html)|*.html|Data (*.dat)|*.dat|Filter (*.fil)|*.fil|"
                       "Summary (*.sum)|*.sum|All (*.*)|*.*");
    SaveDialog.DialogKind = TFileDialog::Kind::Save;
    SaveDialog.Filter =
        QStringLiteral("Text File (*.txt)|*.txt|Data (*.dat)|*.dat|Filter (*.fil)|*.fil|All (*.*)|*.*");

    // The table is set up before CreateDetailFilterPanel attaches the grid's model to it.
    TableDet.SetOpenMode(TDbfOpenMode::omAutoCreate);
    TableDet.SetDateTimeHandling(TDateTimeHandling::dtDateTime);

    // The order matters: the menus and handlers need the controls, and MainForm is set before
    // FormCreate so code reached through the global sees this window.
    CreateLayout();
    CreateMenus();
    ConnectHandlers();
    MainForm = this;
    FormCreate();
}

TMainForm::~TMainForm()
{
    // FormDestroy runs at most once; destroyed_ may already be set if it ran before.
    if (!destroyed_) {
        destroyed_ = true;
        try {
            // A destructor must not let an exception out, so any failure of the last work is
            // swallowed here.
            FormDestroy();
        } catch (...) {
            // Closing must end the program whatever a last write did.
        }
    }
    // The grid's model must not outlive the table it reads.
    if (DataSource)
        DataSource->SetTable(nullptr);
    // Nor the staging list's model the rows it shows.
    delete lvDetalizItems;
    lvDetalizItems = nullptr;
    // Another window may have replaced the global by now; only this window's own pointer is
    // cleared.
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::CreateLayout()
{
    // A flat group box holding one row: the main panel, the right splitter bar and the control
    // panel.
    GroupBox = MakeNamed<QGroupBox>(QStringLiteral("GroupBox"), this, QString());
    GroupBox->setFlat(true);
    setCentralWidget(GroupBox);
    auto* row = new QHBoxLayout(GroupBox);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(0);

    // Both panels are made before the row is filled, as addWidget needs them.
    CreateMainPanel();
    CreateControlPanel();

    panSplitterRight = new QFrame(GroupBox);
    panSplitterRight->setObjectName(QStringLiteral("panSplitterRight"));
    panSplitterRight->setFixedWidth(3);
    panSplitterRight->setCursor(Qt::SizeHorCursor);
    // The bar is only a divider and shows its resize cursor; it is disabled from the start.
    panSplitterRight->setEnabled(false);

    // Only the main panel stretches, so extra width goes to it and the control panel stays 208
    // wide.
    row->addWidget(panelMain, 1);
    row->addWidget(panSplitterRight);
    row->addWidget(gbControl);
}

void TMainForm::PlaceInBox(QWidget* child, QGroupBox* box, int left, int top, int width, int height)
{
    // Design positions count from the box's client area, below its caption and
    // the frame line the style draws under it.
    child->setParent(box);
    // Left moves 2 pixels in and top counts from the box's contents: with contents starting at 18
    // a design top of -1 lands at 17.
    child->setGeometry(left + 2, top + box->contentsRect().top(), width, height);
}

void TMainForm::CreateControlPanel()
{
    // gbControl is made first, since every first-level entry of kControlPanel is placed in it.
    gbControl = MakeNamed<QGroupBox>(QStringLiteral("gbControl"), GroupBox, QStringLiteral(" Control "));
    gbControl->setFixedWidth(208);
    for (const TControlPlace& place : kControlPanel) {
        // The member is read now, after the entries before it have filled their members.
        QGroupBox* box = this->*place.box;
        const QString name = QString::fromLatin1(place.name);
        const QString caption = place.caption == nullptr ? QString() : QString::fromLatin1(place.caption);
        // The generic lambda sees the member's type, so this->*member is the right kind of pointer
        // for MakeControl to fill and PlaceInBox to place.
        std::visit(
            [&](auto member) {
                MakeControl(this->*member, name, caption, box);
                PlaceInBox(this->*member, box, place.left, place.top, place.width, place.height);
            },
            place.control);
    }
    // Both labels start hidden.
    lFilterCode->setVisible(false);
    lFilterType->setVisible(false);
    // Checked before ConnectHandlers runs, so no handler sees this change.
    chkbFilterNull->setChecked(true);
    imgVostrelLogo->setPixmap(MakeVostrelLogo());

    lvStat->setRootIsDecorated(false);
    lvStat->setUniformRowHeights(true);
    lvStat->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvStat->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Four titled columns: type, seconds, minutes and cost.
    lvStat->setHeaderLabels(
        {QStringLiteral("Type"), QStringLiteral("Sec"), QStringLiteral("Min"), QStringLiteral("Cost")});
    lvStat->header()->setStretchLastSection(false);
    // Columns 1 to 3 get design widths; column 0 keeps the default.
    lvStat->setColumnWidth(1, 42);
    lvStat->setColumnWidth(2, 40);
    lvStat->setColumnWidth(3, 44);
    // Hidden from the start; PlaceStatisticList still sizes it on every resize.
    lvStat->setVisible(false);

    // Both labels wrap and start at the top left, as they are 24 pixels high.
    for (QLabel* label : {lType, lCode}) {
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
}

void TMainForm::CreateMainPanel()
{
    panelMain = new QFrame(GroupBox);
    panelMain->setObjectName(QStringLiteral("panelMain"));
    // A sunken panel with 1 pixel of margin inside, as the design draws it.
    panelMain->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* mainColumn = new QVBoxLayout(panelMain);
    mainColumn->setContentsMargins(1, 1, 1, 1);
    mainColumn->setSpacing(0);

    // Goes first because it makes lvCountsItems, which lvCounts takes below.
    CreateDetailFilterPanel();

    // The counts caption: the counters made next are its children, so its Counters and Room find
    // them.
    Panel = MakeNamed<TCountsCaption>(QStringLiteral("Panel"), panelMain,
                                      QStringLiteral("Maximum Activity & Counts:"));
    Panel->setTextFormat(Qt::PlainText);
    Panel->setAlignment(Qt::AlignCenter);
    // 22 pixels high, so the 17-pixel counters at top 2 fit inside.
    Panel->setFixedHeight(22);
    // Each counter is made into the member its entry points to.
    for (const TCounterPlace& place : kCounters)
        this->*place.counter = MakeCounter(QString::fromLatin1(place.name), Panel, place.left);

    // Made as TDesignHeightList so SetCountsHeight and CountsRowHeight can cast it back.
    lvCounts = MakeListView(QStringLiteral("lvCounts"), panelMain, new TDesignHeightList(panelMain));
    lvCounts->setModel(lvCountsItems);
    lvCounts->setHeaderHidden(true);
    lvCounts->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // 36 is allowed below the view's own minimum by TDesignHeight::minimumSizeHint.
    SetCountsHeight(36);
    lvCounts->setColumnWidth(1, 112);

    // Only the detail and filter panel stretches; the caption and the counts list keep their own
    // heights.
    mainColumn->addWidget(panelDetFil, 1);
    mainColumn->addWidget(Panel);
    mainColumn->addWidget(lvCounts);
}

void TMainForm::CreateDetailFilterPanel()
{
    panelDetFil = new QFrame(panelMain);
    panelDetFil->setObjectName(QStringLiteral("panelDetFil"));
    auto* detFilColumn = new QVBoxLayout(panelDetFil);
    detFilColumn->setContentsMargins(0, 0, 0, 0);
    detFilColumn->setSpacing(0);

    // The model reads TableDet; the destructor detaches it before the table goes.
    DataSource = new RecordGridModel(this);
    DataSource->setObjectName(QStringLiteral("DataSource"));
    DataSource->SetTable(&TableDet);
    // The grid's model must exist before the grid, which gets its columns from it.
    dbgDetaliz = MakeRecordGrid(panelDetFil, DataSource);

    panSplitterMiddle = new QFrame(panelDetFil);
    panSplitterMiddle->setObjectName(QStringLiteral("panSplitterMiddle"));
    panSplitterMiddle->setFixedHeight(3);
    panSplitterMiddle->setCursor(Qt::SizeVerCursor);

    // Three models: the filter list and the counts list each get their own, and the staging list's
    // model is built over LegacyStaging.
    lvFilterItems = new FilterViewModel(this);
    lvFilterItems->setObjectName(QStringLiteral("lvFilterItems"));
    lvCountsItems = new FilterViewModel(this);
    lvCountsItems->setObjectName(QStringLiteral("lvCountsItems"));
    lvDetalizItems = new FilterViewModel(LegacyStaging, this);
    lvDetalizItems->setObjectName(QStringLiteral("lvDetalizItems"));
    // Only the filter and counts models get titles; the staging list has none.
    for (int column = 0; column < FilterViewModel::ColumnCount; ++column) {
        const QString caption = QString::fromLatin1(kFilterCaptions[column]);
        lvFilterItems->SetColumnCaption(column, caption);
        lvCountsItems->SetColumnCaption(column, caption);
    }
    lvFilter = MakeFilterView(panelDetFil, lvFilterItems);
    lvDetaliz = MakeListView(QStringLiteral("lvDetaliz"), panelDetFil);
    lvDetaliz->setModel(lvDetalizItems);
    // The staging list's columns are 10 pixels wide, and the list starts hidden.
    for (int column = 0; column < FilterViewModel::ColumnCount; ++column)
        lvDetaliz->setColumnWidth(column, 10);
    lvDetaliz->setVisible(false);

    // Top to bottom: grid, splitter bar, filter list, staging list; only the filter list
    // stretches, so it takes whatever height the grid's design height leaves.
    detFilColumn->addWidget(dbgDetaliz);
    detFilColumn->addWidget(panSplitterMiddle);
    detFilColumn->addWidget(lvFilter, 1);
    detFilColumn->addWidget(lvDetaliz);
}

void TMainForm::CreateMenus()
{
    QMenuBar* bar = menuBar();
    // The menu bar belongs to the main window, which shows it above the central widget.
    bar->setObjectName(QStringLiteral("MainMenu"));

    mnFile = bar->addMenu(QStringLiteral("File"));
    mnFile->setObjectName(QStringLiteral("mnFile"));
    // F3 adds, Shift+F3 shows the summary, Ctrl+F3 loads and Ctrl+F2 saves the filtered records.
    mnAddDetalization = MakeAction(mnFile, QStringLiteral("mnAddDetalization"),
                                   QStringLiteral("Add Detalization..."), QKeySequence(Qt::Key_F3));
    mnShowMonthSummary = MakeAction(mnFile, QStringLiteral("mnShowMonthSummary"),
                                    QStringLiteral("Show Month Summary..."), QKeySequence(Qt::SHIFT | Qt::Key_F3));
    mnLine00 = MakeSeparator(mnFile, QStringLiteral("mnLine00"));
    mnLoadFiltered = MakeAction(mnFile, QStringLiteral("mnLoadFiltered"), QStringLiteral("Load Filtered..."),
                                QKeySequence(Qt::CTRL | Qt::Key_F3));
    mnSaveFiltered = MakeAction(mnFile, QStringLiteral("mnSaveFiltered"), QStringLiteral("Save Filtered..."),
                                QKeySequence(Qt::CTRL | Qt::Key_F2));
    mnLine01 = MakeSeparator(mnFile, QStringLiteral("mnLine01"));
    mnPrintFilter = MakeAction(mnFile, QStringLiteral("mnPrintFilter"), QStringLiteral("Print Filtered..."),
                               QKeySequence(Qt::CTRL | Qt::Key_P));
    mnPrintFilterStat =
        MakeAction(mnFile, QStringLiteral("mnPrintFilterStat"), QStringLiteral("Print Filtered Statistic..."));
    mnLine02 = MakeSeparator(mnFile, QStringLiteral("mnLine02"));
    mnExit = MakeAction(mnFile, QStringLiteral("mnExit"), QStringLiteral("Exit"));

    mnAbonents = bar->addMenu(QStringLiteral("Abonents"));
    mnAbonents->setObjectName(QStringLiteral("mnAbonents"));
    mnAbonentsBook = MakeAction(mnAbonents, QStringLiteral("mnAbonentsBook"), QStringLiteral("Abonents Book..."));
    mnCodesTypes =
        MakeAction(mnAbonents, QStringLiteral("mnCodesTypes"), QStringLiteral("Codes / Types Indication..."));
    mnLine10 = MakeSeparator(mnAbonents, QStringLiteral("mnLine10"));
    mnAddNoNameNumbersToAbonBook = MakeAction(mnAbonents, QStringLiteral("mnAddNoNameNumbersToAbonBook"),
                                              QStringLiteral("Add NoName Numbers To Abonents Book"));
    mnAddNoNameNumbersToAbonBookFromFilter =
        MakeAction(mnAbonents, QStringLiteral("mnAddNoNameNumbersToAbonBookFromFilter"),
                   QStringLiteral("Add NoName Numbers To Abonents Book from Filter"));
    mnLine11 = MakeSeparator(mnAbonents, QStringLiteral("mnLine11"));
    mnFillNumberAbonents =
        MakeAction(mnAbonents, QStringLiteral("mnFillNumberAbonents"), QStringLiteral("Fill Number Abonent"));
    mnFillNumberAbonentsFilter = MakeAction(mnAbonents, QStringLiteral("mnFillNumberAbonentsFilter"),
                                            QStringLiteral("Fill Number Abonent in Filter"));
    mnFillCodesTypes =
        MakeAction(mnAbonents, QStringLiteral("mnFillCodesTypes"), QStringLiteral("Fill Codes / Types"));
    mnLine12 = MakeSeparator(mnAbonents, QStringLiteral("mnLine12"));
    mnReturnCodesTypes = MakeAction(mnAbonents, QStringLiteral("mnReturnCodesTypes"),
                                    QStringLiteral("Return Codes / Types (to Digits)"));
    mnChangeCodesTypes =
        MakeAction(mnAbonents, QStringLiteral("mnChangeCodesTypes"), QStringLiteral("Change Codes / Types..."));
    mnLine13 = MakeSeparator(mnAbonents, QStringLiteral("mnLine13"));
    // A doubled "&" shows one ampersand instead of marking a mnemonic.
    mnToCountAndFindMaxActivity = MakeAction(mnAbonents, QStringLiteral("mnToCountAndFindMaxActivity"),
                                             QStringLiteral("To Count && Find Max Activity"));
    mnToCountAndFindMaxActivityFilter = MakeAction(mnAbonents, QStringLiteral("mnToCountAndFindMaxActivityFilter"),
                                                   QStringLiteral("To Count && Find Max Activity in Filter"));
    mnCountFilterStatistic =
        MakeAction(mnAbonents, QStringLiteral("mnCountFilterStatistic"), QStringLiteral("Filter Statistic"));

    mnService = bar->addMenu(QStringLiteral("Service"));
    mnService->setObjectName(QStringLiteral("mnService"));
    // The "&" makes S the mnemonic, and Ctrl+S also opens the settings.
    mnSettings = MakeAction(mnService, QStringLiteral("mnSettings"), QStringLiteral("&Settings..."),
                            QKeySequence(Qt::CTRL | Qt::Key_S));
    mnServicesID = MakeAction(mnService, QStringLiteral("mnServicesID"), QStringLiteral("Services ID..."));
    mnRegisterFields =
        MakeAction(mnService, QStringLiteral("mnRegisterFields"), QStringLiteral("Register Fields..."));
    mnLine20 = MakeSeparator(mnService, QStringLiteral("mnLine20"));
    mnDBFields = MakeAction(mnService, QStringLiteral("mnDBFields"), QStringLiteral("DB Fields..."));
    mnDBReCreate = MakeAction(mnService, QStringLiteral("mnDBReCreate"), QStringLiteral("DB Re-Create"));
    mnDBReOpen = MakeAction(mnService, QStringLiteral("mnDBReOpen"), QStringLiteral("DB Re-Open"));
    mnDBIndexReCreate =
        MakeAction(mnService, QStringLiteral("mnDBIndexReCreate"), QStringLiteral("DB-Index Re-Create"));
    mnLine21 = MakeSeparator(mnService, QStringLiteral("mnLine21"));
    mnLoadOldDetalizationBase = MakeAction(mnService, QStringLiteral("mnLoadOldDetalizationBase"),
                                           QStringLiteral("Load Old Detalization Base"));
    // Hidden but still connected in ConnectHandlers; they do not show in the menu.
    for (QAction* hidden : {mnDBFields, mnDBReCreate, mnDBReOpen, mnDBIndexReCreate, mnLine21})
        hidden->setVisible(false);

    mnQuestion = bar->addMenu(QStringLiteral("?"));
    mnQuestion->setObjectName(QStringLiteral("mnQuestion"));
    mnSetupBDE = MakeAction(mnQuestion, QStringLiteral("mnSetupBDE"), QStringLiteral("Setup BDE..."));
    mnAbout = MakeAction(mnQuestion, QStringLiteral("mnAbout"), QStringLiteral("About..."));

    // One popup menu, shared by the record grid and the filter list.
    pMenu = new QMenu(this);
    pMenu->setObjectName(QStringLiteral("pMenu"));
    mnAddPhoneNumberToFilterNumber = MakeAction(pMenu, QStringLiteral("mnAddPhoneNumberToFilterNumber"),
                                                QStringLiteral("Add Phone Number To Filter Number"));
    mnPhoneNumberToClipboard =
        MakeAction(pMenu, QStringLiteral("mnPhoneNumberToClipboard"), QStringLiteral("Phone Number To Clipboard"));
}

void TMainForm::ConnectHandlers()
{
    // Wires an action to a form method; the method runs inside RunGuarded whenever the action is
    // triggered.
    const auto on = [this](QAction* action, void (TMainForm::*handler)()) {
        connect(action, &QAction::triggered, this, [this, handler] { RunGuarded([&] { (this->*handler)(); }); });
    };
    on(mnAddDetalization, &TMainForm::mnAddDetalizationClick);
    on(mnShowMonthSummary, &TMainForm::mnShowMonthSummaryClick);
    on(mnLoadFiltered, &TMainForm::mnLoadFilteredClick);
    on(mnSaveFiltered, &TMainForm::mnSaveFilteredClick);
    on(mnPrintFilter, &TMainForm::mnPrintFilterClick);
    on(mnPrintFilterStat, &TMainForm::mnPrintFilterStatClick);
    on(mnExit, &TMainForm::mnExitClick);
    on(mnAbonentsBook, &TMainForm::mnAbonentsBookClick);
    on(mnCodesTypes, &TMainForm::mnCodesTypesClick);
    on(mnAddNoNameNumbersToAbonBook, &TMainForm::mnAddNoNameNumbersToAbonBookClick);
    on(mnAddNoNameNumbersToAbonBookFromFilter, &TMainForm::mnAddNoNameNumbersToAbonBookFromFilterClick);
    on(mnFillNumberAbonents, &TMainForm::mnFillNumberAbonentsClick);
    on(mnFillNumberAbonentsFilter, &TMainForm::mnFillNumberAbonentsFilterClick);
    on(mnFillCodesTypes, &TMainForm::mnFillCodesTypesClick);
    on(mnReturnCodesTypes, &TMainForm::mnReturnCodesTypesClick);
    on(mnChangeCodesTypes, &TMainForm::mnChangeCodesTypesClick);
    on(mnToCountAndFindMaxActivity, &TMainForm::mnToCountAndFindMaxActivityClick);
    on(mnToCountAndFindMaxActivityFilter, &TMainForm::mnToCountAndFindMaxActivityFilterClick);
    on(mnCountFilterStatistic, &TMainForm::mnCountFilterStatisticClick);
    on(mnSettings, &TMainForm::mnSettingsClick);
    on(mnServicesID, &TMainForm::mnServicesIDClick);
    on(mnRegisterFields, &TMainForm::mnRegisterFieldsClick);
    on(mnDBFields, &TMainForm::mnDBFieldsClick);
    on(mnDBReCreate, &TMainForm::mnDBReCreateClick);
    on(mnDBReOpen, &TMainForm::mnDBReOpenClick);
    on(mnDBIndexReCreate, &TMainForm::mnDBIndexReCreateClick);
    on(mnLoadOldDetalizationBase, &TMainForm::mnLoadOldDetalizationBaseClick);
    on(mnSetupBDE, &TMainForm::mnSetupBDEClick);
    on(mnAbout, &TMainForm::mnAboutClick);
    on(mnAddPhoneNumberToFilterNumber, &TMainForm::mnAddPhoneNumberToFilterNumberClick);
    on(mnPhoneNumberToClipboard, &TMainForm::mnPhoneNumberToClipboardClick);

    // The position comes in viewport coordinates, so it is mapped from the viewport to the screen.
    const auto popup = [this](QAbstractItemView* view) {
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint& pos) { pMenu->popup(view->viewport()->mapToGlobal(pos)); });
    };
    popup(dbgDetaliz);
    popup(lvFilter);

    // Toggling a box, by the user or by code, runs its handler inside RunGuarded.
    const auto onToggle = [this](QCheckBox* box, void (TMainForm::*handler)()) {
        connect(box, &QCheckBox::toggled, this, [this, handler] { RunGuarded([&] { (this->*handler)(); }); });
    };
    onToggle(chkbFilterOwner, &TMainForm::chkbFilterOwnerClick);
    onToggle(chkbFilterDate, &TMainForm::chkbFilterDateClick);
    onToggle(chkbFilterNumber, &TMainForm::chkbFilterNumberClick);
    onToggle(chkbFilterCode, &TMainForm::chkbFilterCodeClick);
    onToggle(chkbFilterType, &TMainForm::chkbFilterTypeClick);
    onToggle(chkbFilterOperCode, &TMainForm::chkbFilterOperCodeClick);
    // Calls, SMS, MMS and Null share the operator handler, so a change to any of them runs the
    // same filter step.
    onToggle(chkbFilterCalls, &TMainForm::chkbFilterOperCodeClick);
    onToggle(chkbFilterSMS, &TMainForm::chkbFilterOperCodeClick);
    onToggle(chkbFilterMMS, &TMainForm::chkbFilterOperCodeClick);
    onToggle(chkbFilterNull, &TMainForm::chkbFilterOperCodeClick);
    onToggle(chkbFilterExclude, &TMainForm::chkbFilterExcludeClick);

    connect(btnSortFilterOwner, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { btnSortFilterOwnerClick(); }); });
    connect(btnCheckedDataFilter, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { btnCheckedDataFilterClick(); }); });

    // The owner text changes the table's order only when the user changes it.
    connect(edFilterOwner->lineEdit(), &QLineEdit::textEdited, this,
            [this] { RunGuarded([this] { edFilterOwnerChange(); }); });
    // Choosing an item from the list counts as the user changing the text as well.
    connect(edFilterOwner, &QComboBox::activated, this, [this] { RunGuarded([this] { edFilterOwnerChange(); }); });
    // Any text change, typed or set by code, refits the font; this one runs outside RunGuarded.
    connect(edFilterOwner->lineEdit(), &QLineEdit::textChanged, this, [this] { FitOwnerFont(); });
    connect(dtpDateBegin, &QDateEdit::dateChanged, this, [this] { RunGuarded([this] { dtpDateBeginChange(); }); });
    connect(dtpDateEnd, &QDateEdit::dateChanged, this, [this] { RunGuarded([this] { dtpDateEndChange(); }); });

    // A click on a column title of the filter list passes the column's index.
    connect(lvFilter->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { RunGuarded([&] { lvFilterColumnClick(column); }); });
    connect(dbgDetaliz, &QTableView::clicked, this,
            [this](const QModelIndex& index) { RunGuarded([&] { dbgDetalizCellClick(index); }); });
    // The grid's current row is the table's current record, as in a data-aware grid.
    connect(dbgDetaliz->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // Nothing moves while the index is invalid, the model is detached or the table is
                // closed.
                if (!current.isValid() || !DataSource->Enabled() || !TableDet.Active())
                    return;
                try {
                    // The grid's row number is taken as the table's position.
                    TableDet.GoToPosition(current.row());
                } catch (const EDbfError&) {
                    // A row that cannot be read leaves the cursor where it was.
                }
            });
    // The row indicator's viewport is the context, so the connection ends with it; repainting
    // moves the arrow to the new row.
    connect(dbgDetaliz->selectionModel(), &QItemSelectionModel::currentRowChanged,
            dbgDetaliz->verticalHeader()->viewport(),
            [this] { dbgDetaliz->verticalHeader()->viewport()->update(); });
    // A model reset, as after SetEnabled or Refresh, runs DataSourceStateChange.
    connect(DataSource, &QAbstractItemModel::modelReset, this, [this] { DataSourceStateChange(); });

    // The key filter sits on the grid itself, the mouse filter on the filter list's viewport,
    // where the mouse events arrive.
    dbgDetaliz->installEventFilter(this);
    lvFilter->viewport()->installEventFilter(this);
    panSplitterMiddle->installEventFilter(this);
    panSplitterRight->installEventFilter(this);
    Panel->installEventFilter(this);
    gbControl->installEventFilter(this);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Only releases are handled here; presses reach the grid as usual.
    if (watched == dbgDetaliz && type == QEvent::KeyRelease) {
        // The key press gate lets one release of a held key through: holding Delete does
        // not sweep through the table.
        auto* key = static_cast<QKeyEvent*>(event);
        RunGuarded([&] { dbgDetalizKeyUp(key->key()); });
    } else if (watched == lvFilter->viewport() && type == QEvent::MouseMove) {
        RunGuarded([this] { lvFilterMouseMove(); });
    } else if (watched == panSplitterMiddle || watched == panSplitterRight) {
        const bool middle = watched == panSplitterMiddle;
        // The splitter bars pass their press, move and release on to their handlers.
        if (type == QEvent::MouseButtonPress)
            middle ? panSplitterMiddleMouseDown() : panSplitterRightMouseDown();
        else if (type == QEvent::MouseMove)
            middle ? panSplitterMiddleMouseMove() : panSplitterRightMouseMove();
        else if (type == QEvent::MouseButtonRelease)
            middle ? panSplitterMiddleMouseUp() : panSplitterRightMouseUp();
    } else if (watched == Panel && type == QEvent::Resize) {
        // The right-hand counters follow the panel's width.
        PlaceCounters();
    } else if (watched == gbControl && type == QEvent::Resize) {
        // The statistic list follows the control panel's height.
        PlaceStatisticList();
    }
    // No event is consumed: every one goes on to the base class and to its target.
    return QMainWindow::eventFilter(watched, event);
}

bool TMainForm::event(QEvent* event)
{
    // The base class handles the event first; its result is returned unchanged.
    const bool result = QMainWindow::event(event);
    if (event->type() == QEvent::WindowActivate)
        RunGuarded([this] { FormActivate(); });
    return result;
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Only the first show centres the window and queues the opening.
    if (shownOnce_)
        return;
    shownOnce_ = true;
    // A window that is not maximized is centred on the available area of its screen, without any
    // task bars.
    if (!isMaximized()) {
        if (QScreen* screen = this->screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    // Keyboard focus starts in the record grid.
    dbgDetaliz->setFocus();
    // Without a window manager no activation may come: open the table once the
    // window has been painted.
    QMetaObject::invokeMethod(
        this, [this] { RunGuarded([this] { FormActivate(); }); }, Qt::QueuedConnection);
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // FormCloseQuery may set CanClose to false, which keeps the window open and skips FormClose.
    bool CanClose = true;
    FormCloseQuery(CanClose);
    if (!CanClose) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TMainForm::FormResize()
{
    // Never lower than 510; resizing from here brings another resize event, which then finds the
    // height in range.
    if (height() < 510)
        resize(width(), 510);
    // The counters and the statistic list follow the new size.
    PlaceCounters();
    PlaceStatisticList();
}

void TMainForm::PlaceCounters()
{
    // Both counters keep to the panel's right end, 4 pixels apart.
    stRecCount->move(Panel->width() - 107, stRecCount->y());
    // stRecCount spans width - 107 to width - 58 and stRecNo starts at width - 53, 4 pixels on: a
    // 600-pixel panel gives 493 and 547.
    stRecNo->move(Panel->width() - 53, stRecNo->y());
}

void TMainForm::PlaceStatisticList()
{
    // The list starts 22 pixels below the logo's top, 6 under its 16-pixel height.
    const int top = imgVostrelLogo->y() + 22;
    // Down to 22 pixels above the control panel's bottom, and no less than 0 high: a top of 366 in
    // a 500-pixel panel gives 112.
    lvStat->setGeometry(lvStat->x(), top, lvStat->width(), std::max(0, gbControl->height() - top - 22));
}

void TMainForm::SetInterfaceCoding(int mode)
{
    CodingFileToUi = mode;
    // The mode for saving is the inverse of the mode for showing.
    CodingUiToFile = InverseCodingMode(mode);
}

void TMainForm::SetGridHeight(int height)
{
    // The cast holds because MakeRecordGrid makes a TRecordGrid; a negative height is stored as 0,
    // and updateGeometry makes the layout ask for the new hint.
    static_cast<TDesignHeightGrid*>(dbgDetaliz)->DesignHeight = std::max(0, height);
    dbgDetaliz->updateGeometry();
}

int TMainForm::GridHeight() const
{
    return static_cast<const TDesignHeightGrid*>(dbgDetaliz)->DesignHeight;
}

void TMainForm::SetCountsHeight(int height)
{
    // The cast holds because CreateMainPanel makes a TDesignHeightList; a negative height is
    // stored as 0.
    static_cast<TDesignHeightList*>(lvCounts)->DesignHeight = std::max(0, height);
    lvCounts->updateGeometry();
}

int TMainForm::CountsRowHeight() const
{
    return static_cast<const TDesignHeightList*>(lvCounts)->DesignHeight;
}

void TMainForm::SetDataSourceEnabled(bool enabled)
{
    // A detached grid loses its columns; it gets their widths and order back
    // when it shows the same columns again.
    QHeaderView* header = dbgDetaliz->horizontalHeader();
    // The state is saved only when an attached model is detached, so disabling twice keeps the
    // first saved state.
    if (!enabled && DataSource->Enabled()) {
        gridHeaderState_ = header->saveState();
        gridHeaderColumns_ = DataSource->columnCount();
    }
    DataSource->SetEnabled(enabled);
    // Widths and order come back only when the model again has as many columns as when they were
    // saved.
    if (enabled && !gridHeaderState_.isEmpty() && DataSource->columnCount() == gridHeaderColumns_)
        header->restoreState(gridHeaderState_);
}

void TMainForm::RefreshGrid()
{
    // The model is refreshed first, so the cursor is placed on the new rows.
    DataSource->Refresh();
    ShowTableCursorInGrid();
}

void TMainForm::ShowTableCursorInGrid()
{
    // Nothing is shown while the model is detached, the table is closed or there is no current
    // record.
    if (!DataSource->Enabled() || !TableDet.Active() || TableDet.RecNo() <= 0)
        return;
    const std::int64_t position = TableDet.Position();
    // A position outside the rows the model has is not shown.
    if (position < 0 || position >= DataSource->rowCount())
        return;
    // The current column is kept; with none yet, the index's -1 becomes column 0.
    const int column = std::max(0, dbgDetaliz->currentIndex().column());
    // Setting the current index also fires currentRowChanged, whose handler moves the table to
    // that same position.
    dbgDetaliz->selectionModel()->setCurrentIndex(DataSource->index(static_cast<int>(position), column),
                                                  QItemSelectionModel::ClearAndSelect);
}

// The splitter bars only show their cursors; dragging them changes nothing.
void TMainForm::panSplitterMiddleMouseDown()
{
}
// Moves on the middle bar, passed on by eventFilter, with or without a button held.
void TMainForm::panSplitterMiddleMouseMove()
{
}
void TMainForm::panSplitterMiddleMouseUp()
{
}
// Presses on the right bar, which eventFilter passes on.
void TMainForm::panSplitterRightMouseDown()
{
}
void TMainForm::panSplitterRightMouseMove()
{
}
// Releases on the right bar end nothing, as no drag starts.
void TMainForm::panSplitterRightMouseUp()
{
}
