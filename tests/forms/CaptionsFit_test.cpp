// Every window opened offscreen, in English and with the shipped Russian
// language file: each caption fits its control in the fonts the windows use.
#include "MainWindowTest.h"

#include "DialogRecorder.h"
#include "app/core/CodePages.h"
#include "app/forms/AbonentForm.h"
#include "app/forms/AbonentsBookForm.h"
#include "app/forms/AboutForm.h"
#include "app/forms/ChangeCodeTypeForm.h"
#include "app/forms/CodesTypesForm.h"
#include "app/forms/DBFieldsForm.h"
#include "app/forms/DesignFonts.h"
#include "app/forms/MainForm.h"
#include "app/forms/MemoForm.h"
#include "app/forms/RegisterFieldsForm.h"
#include "app/forms/ServicesIDForm.h"
#include "app/forms/SettingsForm.h"
#include "app/forms/SplashForm.h"
#include "util/FileReplace.h"
#include "util/TextFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTableView>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The Russian language file is read from the source tree and copied into the data directory for
// the Russian pass.
const std::string kRussianLng = std::string(VOSTREL_SOURCE_DIR) + "/app/lang/Russian.lng";

// A control by its window's and its own name (its class when it has none).
QString Name(const QWidget* window, const QWidget* control)
{
    // Falls back to the class name when a control has no object name, giving for example
    // "Window.QLabel".
    const QString name = control->objectName().isEmpty() ? QString::fromLatin1(control->metaObject()->className())
                                                         : control->objectName();
    return window->objectName() + "." + name;
}

QString Describe(const QWidget* window, const QWidget* control, const QString& text)
{
    return Name(window, control) + " \"" + text + "\"";
}

// Where a caption is wider or higher than the room its control gives it.
struct Cut {
    // The control and caption from Describe, with " width" or " height" added; needed and room are
    // in pixels.
    QString what;
    int needed = 0;
    int room = 0;
};

// Collects the cuts and font mismatches of one window: CheckWindow walks every descendant and
// sends it to the Check method for its kind, which measures the caption with the control's font
// and the style's geometry and hands both numbers to Check.
class CaptionChecker {
public:
    explicit CaptionChecker(const QWidget* window)
        : window_(window)
    {
    }

    // Width and height are checked separately, so one caption can add two entries.
    std::vector<Cut> Cuts;
    std::vector<QString> Fonts; // controls not drawn in the design sans

    // Font families are compared after resolving the fonts, so a control that asked for the design
    // sans but was drawn in another family is still reported.
    void Check(const QWidget* control, const QString& text, int neededWidth, int roomWidth, int neededHeight,
               int roomHeight)
    {
        const QString what = Describe(window_, control, text);
        if (neededWidth > roomWidth)
            Cuts.push_back({what + " width", neededWidth, roomWidth});
        if (neededHeight > roomHeight)
            Cuts.push_back({what + " height", neededHeight, roomHeight});
        const QFontInfo info(control->font());
        if (info.family() != QFontInfo(DesignSansFont()).family())
            Fonts.push_back(what + " in " + info.family());
    }

    // Rich-text labels are skipped, since their markup would be measured as if it were characters.
    void CheckLabel(const QLabel* label)
    {
        const QString text = label->text();
        if (text.isEmpty() || label->textFormat() == Qt::RichText)
            return;
        const QFontMetrics metrics(label->font());
        // The room is the contents rectangle less the label's margin on every side.
        const QRect room =
            label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
        if (label->wordWrap()) {
            // Each word fits a line, and the wrapped lines fit the height.
            int widest = 0;
            for (const QString& word : text.split(QChar(' '), Qt::SkipEmptyParts))
                widest = std::max(widest, metrics.horizontalAdvance(word));
            // The very tall rectangle lets the wrapped text take all the height it needs, so the
            // measured height is not clipped before it is compared.
            const QRect wrapped = metrics.boundingRect(QRect(0, 0, room.width(), 100000),
                                                       Qt::TextWordWrap | int(label->alignment()), text);
            Check(label, text, widest, room.width(), wrapped.height(), room.height());
            return;
        }
        // Each '\n' line must fit the width, and the height needed is one font line per line, so
        // "A\nB" needs 2 * metrics.height().
        int widest = 0;
        for (const QString& line : text.split(QChar('\n')))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        Check(label, text, widest, room.width(), metrics.height() * (int(text.count(QChar('\n'))) + 1),
              room.height());
    }

    void CheckButton(const QAbstractButton* button)
    {
        const QString text = button->text();
        if (text.isEmpty())
            return;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = text;
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        // Check boxes and radio buttons use their own contents element; push buttons get their
        // default and flat features so the style returns the same rectangle it draws them in; any
        // other button kind is not checked.
        QStyle::SubElement contents = QStyle::SE_PushButtonContents;
        if (qobject_cast<const QCheckBox*>(button) != nullptr) {
            contents = QStyle::SE_CheckBoxContents;
        } else if (qobject_cast<const QRadioButton*>(button) != nullptr) {
            contents = QStyle::SE_RadioButtonContents;
        } else if (const auto* push = qobject_cast<const QPushButton*>(button)) {
            if (push->autoDefault())
                option.features |= QStyleOptionButton::AutoDefaultButton;
            if (push->isDefault())
                option.features |= QStyleOptionButton::DefaultButton;
            if (push->isFlat())
                option.features |= QStyleOptionButton::Flat;
        } else {
            return;
        }
        const QRect room = button->style()->subElementRect(contents, &option, button);
        const QFontMetrics metrics(button->font());
        // Measured with TextShowMnemonic so that the '&' of a shortcut is not counted as a drawn
        // character.
        int needed = metrics.size(Qt::TextShowMnemonic, text).width();
        if (!option.icon.isNull())
            needed += option.iconSize.width() + 4;
        Check(button, text, needed, room.width(), metrics.height(), room.height());
    }

    void CheckGroupBox(const QGroupBox* box)
    {
        const QString title = box->title();
        if (title.isEmpty())
            return;
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = title;
        option.lineWidth = 1;
        option.midLineWidth = 0;
        option.textAlignment = box->alignment();
        // Describing a framed box with a label makes subControlRect return where the style draws
        // the title.
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (box->isFlat())
            option.features |= QStyleOptionFrame::Flat;
        const QRect label =
            box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
        // The controls inside keep below the title and the frame line under it: at
        // most one pixel into the style's padding under the line.
        const int top = box->contentsRect().top() - 1;
        // Only visible direct children are checked; the cut records the lowest allowed top as
        // needed and the child's y as room.
        for (const QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isHidden() && child->y() < top)
                Cuts.push_back(
                    {Name(window_, child) + " top, under " + Describe(window_, box, title), top, child->y()});
        }
        // ... and inside its lower edge.
        const int bottom = box->contentsRect().bottom() + 1;
        for (const QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isHidden() && child->geometry().bottom() > bottom)
                Cuts.push_back({Name(window_, child) + " bottom, in " + Describe(window_, box, title),
                                child->geometry().bottom(), bottom});
        }
        const QFontMetrics metrics(box->font());
        // The title begins where the style puts it and must end inside the frame.
        Check(box, title, label.left() + metrics.size(Qt::TextShowMnemonic, title).width(), box->width() - 2,
              metrics.height(), label.height());
    }

    // Column titles: the header draws each inside its section less the style's margins.
    void CheckHeader(const QHeaderView* header)
    {
        // Only visible horizontal headers that have a model are measured.
        if (header->orientation() != Qt::Horizontal || header->isHidden() || header->model() == nullptr)
            return;
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        const QFontMetrics metrics(header->font());
        const QWidget* view = header->parentWidget();
        for (int section = 0; section < header->count(); ++section) {
            if (header->isSectionHidden(section))
                continue;
            const QString text = header->model()->headerData(section, Qt::Horizontal).toString();
            if (text.isEmpty())
                continue;
            // The text plus the header margin on both sides must fit the section; the cut is named
            // after the view, for example "Window.lvStat".
            Check(view, text, metrics.horizontalAdvance(text) + 2 * margin, header->sectionSize(section),
                  metrics.height(), header->height());
        }
    }

    // A drop-down list shows its chosen item beside its arrow.
    void CheckDropDownList(const QComboBox* combo)
    {
        // Editable combos are skipped; every item of a drop-down list must fit the edit field
        // beside the arrow, since any item can become the current one.
        if (combo->isEditable())
            return;
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = false;
        option.frame = combo->hasFrame();
        option.subControls = QStyle::SC_All;
        const QRect room =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        const QFontMetrics metrics(combo->font());
        for (int i = 0; i < combo->count(); ++i) {
            const QString text = combo->itemText(i);
            Check(combo, text, metrics.horizontalAdvance(text), room.width(), metrics.height(), room.height());
        }
    }

    void CheckWindow(const QWidget* window)
    {
        // findChildren is recursive, so controls inside group boxes are reached as well; headers
        // are tested first, and check boxes and radio buttons reach CheckButton as
        // QAbstractButtons.
        for (const QWidget* child : window->findChildren<QWidget*>()) {
            if (const auto* header = qobject_cast<const QHeaderView*>(child))
                CheckHeader(header);
            else if (const auto* label = qobject_cast<const QLabel*>(child))
                CheckLabel(label);
            else if (const auto* button = qobject_cast<const QAbstractButton*>(child))
                CheckButton(button);
            else if (const auto* box = qobject_cast<const QGroupBox*>(child))
                CheckGroupBox(box);
            else if (const auto* combo = qobject_cast<const QComboBox*>(child))
                CheckDropDownList(combo);
        }
    }

private:
    // Used only to name the cuts.
    const QWidget* window_;
};

// The room a view gives a cell's text: the column less the style's margins.
int CellRoom(const QAbstractItemView* view, int columnWidth)
{
    // The margin is the focus-frame margin plus one on each side, so a margin of 2 makes a
    // 100-pixel column give 94.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return columnWidth - 2 * margin;
}

class CaptionsFitTest : public MainWindowTest {
protected:
    // Opens every window the program has and collects what does not fit.
    std::vector<QString> CheckEveryWindow(TMainForm& form, bool russian)
    {
        std::vector<QString> failures;
        // Showing the window and processing events gives its controls their real geometry before
        // they are measured; hiding it again keeps one window on screen at a time.
        const auto collect = [&failures](QWidget* window) {
            window->show();
            QApplication::processEvents();
            CaptionChecker checker(window);
            checker.CheckWindow(window);
            for (const Cut& cut : checker.Cuts)
                failures.push_back(cut.what
                                   + QStringLiteral(" needs %1 px, has %2").arg(cut.needed).arg(cut.room));
            for (const QString& font : checker.Fonts)
                failures.push_back(font);
            window->hide();
        };

        collect(&form);

        // The lists context is taken from the started form and shared by the dialogs that need it.
        const TListsContext context = ListsContextOf(form);
        {
            // Each dialog lives in its own block, so it is destroyed once it has been checked.
            TAbonentsBookForm book(context, &form);
            collect(&book);
        }
        {
            TAbonentForm abonent(context, &form);
            collect(&abonent);
        }
        {
            TCodesTypesForm codes(DataDir, form.Settings.Language, form.Settings.modeConvertCodingIFace,
                                  form.Settings.SaveFileInUTF8, &form);
            collect(&codes);
        }
        {
            TChangeCodeTypeForm change(context, {"Call"}, &form);
            collect(&change);
        }
        {
            TDBFieldsForm fields(form.Settings, context, &form);
            collect(&fields);
        }
        {
            TRegisterFieldsForm fields(form.RegisterFieldsList, context, &form);
            collect(&fields);
        }
        {
            TServicesIDForm services(form.Settings, {"Call"}, context, &form);
            collect(&services);
        }
        {
            TSettingsForm settings(form, &form);
            collect(&settings);
        }
        {
            // The About form reads these globals when it is built, so they are set before
            // construction.
            AboutIsRussian = russian;
            AboutCodingMode = 0;
            TFormAbout about(&form);
            collect(&about);
        }
        {
            TSplashForm splash;
            collect(&splash);
        }

        // The grid and the filter view show a whole time at their default widths.
        const QString time = QStringLiteral("2009.01.31 00:00:00");
        for (const auto& [view, width] :
             {std::pair<const QAbstractItemView*, int>{form.lvFilter, form.lvFilter->columnWidth(1)},
              {form.dbgDetaliz, form.dbgDetaliz->columnWidth(1)}}) {
            const int needed = QFontMetrics(view->font()).horizontalAdvance(time);
            const int room = CellRoom(view, width);
            if (needed > room)
                failures.push_back(QStringLiteral("MainForm.%1 column 1 \"%2\" needs %3 px, has %4")
                                       .arg(view->objectName(), time)
                                       .arg(needed)
                                       .arg(room));
        }
        return failures;
    }
};

TEST_F(CaptionsFitTest, EveryCaptionFitsItsControlInEnglishAndRussian)
{
    // English first, then Russian; the language file and settings are written before Start, so the
    // second form starts in Russian.
    for (const bool russian : {false, true}) {
        SCOPED_TRACE(russian ? "Russian" : "English");
        if (russian) {
            std::string bytes;
            ASSERT_TRUE(ReadFileBytes(kRussianLng, bytes));
            Write("Russian.lng", bytes);
            Write("settings.ini", "[Settings]\nLanguage=Russian\n");
        }
        DialogRecorder dialogs;
        TMainForm& form = Start();
        // A table exists, so the grid has its columns.
        ASSERT_TRUE(form.TableDet.Active());
        for (const QString& failure : CheckEveryWindow(form, russian))
            ADD_FAILURE() << failure.toStdString();
        // Stop ends the first form, so the next Start reads the new settings.
        Stop();
    }
}

// The checker itself: each kind of control too narrow for its caption is found.
TEST(CaptionChecker, FindsACutOfEachKind)
{
    // Each control is given too little room for its caption, except "fitting", and "inner" starts
    // above the content top of its group box.
    QWidget window;
    window.setObjectName("Window");
    window.resize(400, 300);
    auto* label = new QLabel("Maximum Activity", &window);
    label->setGeometry(0, 0, 40, 20);
    auto* box = new QCheckBox("Null values", &window);
    box->setGeometry(0, 20, 40, 20);
    auto* radio = new QRadioButton("Analyse prefix", &window);
    radio->setGeometry(0, 40, 40, 20);
    auto* button = new QPushButton("Filtering", &window);
    button->setGeometry(0, 60, 30, 24);
    auto* group = new QGroupBox(" Filter Code / Type ", &window);
    group->setGeometry(0, 90, 50, 40);
    auto* inner = new QWidget(group);
    inner->setObjectName("inner");
    inner->setGeometry(5, 2, 10, 10);
    auto* list = new QComboBox(&window);
    list->addItems({"default", "win1251 -> koi8-r"});
    list->setGeometry(0, 140, 60, 21);
    auto* view = new QTreeWidget(&window);
    view->setObjectName("lvStat");
    // A Cyrillic header title in a 30-pixel column must be found as a cut under the view's name.
    view->setHeaderLabels({"Стоимость", "Type"});
    view->setColumnWidth(0, 30);
    view->setGeometry(200, 0, 200, 100);
    auto* fitting = new QCheckBox("SMS", &window);
    fitting->setGeometry(0, 170, 200, 20);
    auto* otherFont = new QLabel("To:", &window);
    otherFont->setObjectName("lDateEnd");
    // The serif label is the one font mismatch; it is checked only when that family is installed,
    // since otherwise Qt substitutes another font.
    otherFont->setFont(QFont("DejaVu Serif", 8));
    otherFont->setGeometry(0, 200, 200, 20);
    window.show();
    QApplication::processEvents();

    CaptionChecker checker(&window);
    checker.CheckWindow(&window);
    QStringList found;
    for (const Cut& cut : checker.Cuts)
        found << cut.what;
    const QStringList expected = {"Window.QLabel \"Maximum Activity\" width",
                                  "Window.QCheckBox \"Null values\" width",
                                  "Window.QRadioButton \"Analyse prefix\" width",
                                  "Window.QPushButton \"Filtering\" width",
                                  "Window.QGroupBox \" Filter Code / Type \" width",
                                  "Window.inner top, under Window.QGroupBox \" Filter Code / Type \"",
                                  "Window.QComboBox \"win1251 -> koi8-r\" width",
                                  "Window.lvStat \"Стоимость\" width"};
    for (const QString& cut : expected)
        EXPECT_TRUE(found.contains(cut))
            << cut.toStdString() << " not found in " << found.join(", ").toStdString();
    // The counts must match as well, so "fitting" and every control not listed add no cut.
    EXPECT_EQ(found.size(), expected.size()) << found.join(", ").toStdString();
    if (QFontDatabase::hasFamily("DejaVu Serif")) {
        ASSERT_EQ(checker.Fonts.size(), 1u);
        EXPECT_EQ(checker.Fonts[0], "Window.lDateEnd \"To:\" in DejaVu Serif");
    }
}

// A month summary is a fixed-width bill: its amounts line up only when every
// character is as wide as every other.
TEST(TextWindow, ShowsTheSummaryInAMonospaceFont)
{
    TmemoForm form;
    const QFont font = form.memo->font();
    EXPECT_TRUE(QFontInfo(font).fixedPitch()) << QFontInfo(font).family().toStdString();
    const QFontMetrics metrics(font);
    // Both strings have seven characters, "1111.11" and "Итого: ", so in a fixed-pitch font they
    // have the same width.
    EXPECT_EQ(metrics.horizontalAdvance("1111.11"), metrics.horizontalAdvance("Итого: "));
    // The family is checked only where Liberation Mono is installed.
    if (QFontDatabase::hasFamily("Liberation Mono")) {
        EXPECT_EQ(QFontInfo(font).family(), "Liberation Mono");
    }
}

} // namespace
