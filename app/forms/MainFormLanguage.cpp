// The language file: captions and messages of the main window.
#include "app/forms/MainForm.h"

#include "app/core/CodePages.h"
#include "app/forms/FilterViewModel.h"
#include "app/forms/ListsContext.h"
#include "app/forms/RecordGridModel.h"
#include "app/forms/SharedTexts.h"
#include "util/Dates.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QPushButton>
#include <QTranslator>
#include <QTreeWidget>

#include <stdexcept>
#include <string>
#include <variant>

namespace {

// How a line is taken: windows-1251 to UTF-8, by the interface's mode, or as the file holds it.
enum class TLineCoding { Utf8, Interface, None };
// Check boxes and buttons whose captions only the plain interface takes from the file.
enum class TInterfaces { All, PlainOnly };

// Target for the main window's title.
struct TWindowCaption {};
// Target for the caption of one column of the filter view, by column index.
struct TFilterColumn {
    int column;
};

// What a line becomes: a control's caption, a message, or a text written into a file.
using TCaptionTarget = std::variant<TWindowCaption, TFilterColumn, QMenu * TMainForm::*, QAction * TMainForm::*,
                                    QGroupBox * TMainForm::*, QLabel * TMainForm::*, QCheckBox * TMainForm::*,
                                    QPushButton * TMainForm::*, QString TMainForm::*, std::string TMainForm::*>;

// Ties one line of the language file to what it sets. The table below is walked in order, so a
// later row for the same target would overwrite an earlier one.
struct TLanguageCaption {
    int more; // taken when the file has more lines than this
    // Line number passed to lng.Line and GetConvertedLine.
    int line;
    // Picks the conversion mode through the mode lambda in ApplyLanguageFile.
    TLineCoding coding;
    TCaptionTarget target;
    // Appended after the line (and after secondLine, if any), read as Latin-1. For example, "..."
    // on menu items or ":" on the code and type labels.
    const char* suffix = "";
    // PlainOnly rows are skipped unless Settings.modeConvertCodingIFace is below 1.
    TInterfaces interfaces = TInterfaces::All;
    int secondLine = -1; // appended after a blank
};

// Short aliases that keep each table row on one line.
constexpr TLineCoding kUtf8 = TLineCoding::Utf8;
constexpr TLineCoding kUi = TLineCoding::Interface;
constexpr TInterfaces kPlain = TInterfaces::PlainOnly;

// The main window's lines, group by group.
const TLanguageCaption kMainWindowCaptions[] = {
    {13, 2, kUtf8, TWindowCaption{}},
    {13, 3, kUtf8, TFilterColumn{0}},
    {13, 5, kUtf8, TFilterColumn{1}},
    {13, 6, kUtf8, TFilterColumn{2}},
    {13, 7, kUtf8, TFilterColumn{3}},
    {13, 8, kUtf8, TFilterColumn{4}},
    {13, 9, kUtf8, TFilterColumn{5}},
    {13, 10, kUtf8, TFilterColumn{6}},
    {13, 11, kUtf8, TFilterColumn{7}},
    {13, 12, kUtf8, TFilterColumn{8}},
    {13, 13, kUtf8, TFilterColumn{9}},
    {13, 14, kUtf8, TFilterColumn{10}},
    {13, 15, kUtf8, TFilterColumn{11}},

    {24, 16, kUi, &TMainForm::Panel},
    {24, 18, kUi, &TMainForm::gbControl},
    {24, 19, kUi, &TMainForm::gbFilterOwner},
    {24, 20, kUi, &TMainForm::gbFilterDate},
    {24, 21, kUi, &TMainForm::gbFilterNumber},
    {24, 22, kUi, &TMainForm::gbFilterCodeType},
    {24, 23, kUi, &TMainForm::lDateBegin},
    {24, 24, kUi, &TMainForm::lDateEnd},
    {24, 8, kUi, &TMainForm::lFilterCode, ":"},
    {24, 9, kUi, &TMainForm::lFilterType, ":"},
    {24, 8, kUi, &TMainForm::chkbFilterCode, ":", kPlain},
    {24, 9, kUi, &TMainForm::chkbFilterType, ":", kPlain},
    {24, 3, kUi, &TMainForm::chkbFilterOwner, "", kPlain},
    {24, 4, kUi, &TMainForm::chkbFilterDate, "", kPlain},
    {24, 6, kUi, &TMainForm::chkbFilterNumber, "", kPlain},
    {24, 25, kUtf8, &TMainForm::btnCheckedDataFilter, "", kPlain},

    {40, 27, kUtf8, &TMainForm::mnFile},
    {40, 28, kUtf8, &TMainForm::mnAddDetalization, "..."},
    {40, 29, kUtf8, &TMainForm::mnLoadFiltered, "..."},
    {40, 30, kUtf8, &TMainForm::mnSaveFiltered, "..."},
    {40, 31, kUtf8, &TMainForm::mnExit},
    {40, 32, kUtf8, &TMainForm::mnAbonents},
    {40, 33, kUtf8, &TMainForm::mnAbonentsBook, "..."},
    {40, 34, kUtf8, &TMainForm::mnCodesTypes, "..."},
    {40, 35, kUtf8, &TMainForm::mnFillNumberAbonents},
    {40, 36, kUtf8, &TMainForm::mnFillCodesTypes},
    {40, 37, kUtf8, &TMainForm::mnReturnCodesTypes},
    {40, 38, kUtf8, &TMainForm::mnToCountAndFindMaxActivity},
    {40, 39, kUtf8, &TMainForm::mnToCountAndFindMaxActivityFilter},
    {40, 40, kUtf8, &TMainForm::mnService},
    {40, 41, kUtf8, &TMainForm::mnSettings, "..."},

    {62, 63, kUtf8, &TMainForm::mnChangeCodesTypes, "...", TInterfaces::All, 50},
    {62, 62, kUtf8, &TMainForm::mnAbout, "..."},

    {78, 72, kUtf8, &TMainForm::mnLoadOldDetalizationBase},
    {78, 73, kUtf8, &TMainForm::mnFillNumberAbonentsFilter},
    {78, 74, kUtf8, &TMainForm::mnAddNoNameNumbersToAbonBook},
    {78, 75, kUtf8, &TMainForm::mnAddNoNameNumbersToAbonBookFromFilter},
    // Written into the abonents book as the file holds it.
    {78, 76, TLineCoding::None, &TMainForm::NoNameAbonent},
    {78, 77, kUtf8, &TMainForm::mnPrintFilter},
    {78, 78, kUtf8, &TMainForm::mnPrintFilterStat},
    {78, 79, kUtf8, &TMainForm::mnCountFilterStatistic},
    {78, 81, kUtf8, &TMainForm::mnAddPhoneNumberToFilterNumber},

    {83, 82, kUtf8, &TMainForm::mnRegisterFields, "..."},
    {83, 83, kUtf8, &TMainForm::mnDBFields, "..."},
    {83, 84, kUtf8, &TMainForm::mnSetupBDE},

    {85, 85, kUtf8, &TMainForm::MsgBaseNotCreated},
    {85, 86, kUtf8, &TMainForm::MsgAll},

    {94, 87, kUi, &TMainForm::chkbFilterOperCode, "", kPlain},
    {94, 88, kUi, &TMainForm::chkbFilterCalls, "", kPlain},
    {94, 89, kUi, &TMainForm::chkbFilterNull, "", kPlain},
    {94, 90, kUi, &TMainForm::chkbFilterExclude, "", kPlain},
    {94, 91, kUtf8, &TMainForm::mnServicesID},
    {94, 92, kUtf8, &TMainForm::mnDBReCreate},
    {94, 93, kUtf8, &TMainForm::mnDBReOpen},
    {94, 94, kUtf8, &TMainForm::mnDBIndexReCreate},

    {110, 109, kUtf8, &TMainForm::mnPhoneNumberToClipboard},
    {110, 110, kUtf8, &TMainForm::mnShowMonthSummary, "..."},
    {110, 112, kUi, &TMainForm::btnSortFilterOwner, "", kPlain},
};

// One overload per control kind, so each row's member pointer reaches the right setter through the
// generic visitor lambda.
void SetCaption(QMenu* menu, const QString& text)
{
    menu->setTitle(text);
}
void SetCaption(QGroupBox* box, const QString& text)
{
    box->setTitle(text);
}
void SetCaption(QAction* action, const QString& text)
{
    action->setText(text);
}
void SetCaption(QLabel* label, const QString& text)
{
    label->setText(text);
}
// QCheckBox and QPushButton members both land here, as QAbstractButton is their common base.
void SetCaption(QAbstractButton* button, const QString& text)
{
    button->setText(text);
}

// Merges the lambdas given to std::visit into one callable; the using-declaration brings every
// lambda's operator() into one overload set.
template <class... Visitors>
struct TOverloaded : Visitors... {
    using Visitors::operator()...;
};
// clang 14 deduces no aggregate's arguments by itself.
template <class... Visitors>
TOverloaded(Visitors...) -> TOverloaded<Visitors...>;

} // namespace

// Missing file: returns with every caption unchanged. Existing file that fails to read: throws,
// and nothing is applied.
void TMainForm::ApplyLanguageFile(const std::string& fileName)
{
    const TLanguageLines lng = ReadLanguageLines(fileName);
    if (!lng.Exists)
        return;
    if (lng.ReadFailed)
        throw std::runtime_error("Error on Load Language File");

    const int count = lng.Count();
    // Only modes below 1 take the PlainOnly check box and button captions from the file.
    const bool plainInterface = Settings.modeConvertCodingIFace < 1;
    // Utf8 converts from windows-1251, Interface uses the interface mode shifted by 4 (mode 1
    // gives 5), and None leaves the bytes as the file holds them.
    const auto mode = [this](TLineCoding coding) {
        switch (coding) {
        case TLineCoding::Utf8:
            return static_cast<int>(cmWin1251ToUtf8);
        case TLineCoding::Interface:
            return Settings.modeConvertCodingIFace + 4;
        case TLineCoding::None:
            break;
        }
        return static_cast<int>(cmNone);
    };

    // A row applies only when the file has more lines than row.more. For example, a 94-line file
    // takes every row up to the group with more 85. It skips the rows with more 94 and 110.
    for (const TLanguageCaption& row : kMainWindowCaptions) {
        if (count <= row.more || (row.interfaces == TInterfaces::PlainOnly && !plainInterface))
            continue;
        // Both lines of a row are converted with the same mode.
        const int rowMode = mode(row.coding);
        QString text = lng.Line(row.line, rowMode);
        if (row.secondLine >= 0)
            text += QStringLiteral(" ") + lng.Line(row.secondLine, rowMode);
        text += QString::fromLatin1(row.suffix);
        // QString and std::string members match their exact lambdas, which beat the generic one.
        // Every widget pointer falls to the generic lambda and its SetCaption overload.
        std::visit(TOverloaded{
                       [&](TWindowCaption) { setWindowTitle(text); },
                       [&](TFilterColumn target) { lvFilterItems->SetColumnCaption(target.column, text); },
                       [&](QString TMainForm::*member) { this->*member = text; },
                       [&](std::string TMainForm::*member) {
                           // std::string targets get the converted line itself. The secondLine and
                           // suffix built into `text` are not used here.
                           this->*member = GetConvertedLine(&lng.Lines, row.line, rowMode);
                       },
                       [&](auto control) { SetCaption(this->*control, text); },
                   },
                   row.target);
    }

    if (count > 13) {
        // The grid's titles follow the filter view's; in the KOI8-R interface modes through KOI8-R.
        const int gridColumns =
            std::min(DataSource->columnCount(), static_cast<int>(FilterViewModel::ColumnCount));
        for (int column = 0; column < gridColumns; ++column)
            DataSource->SetColumnTitle(column, GridColumnTitle(column));
        for (int column = 0; column < 4; ++column)
            lvStat->headerItem()->setText(column, lvFilterItems->ColumnCaption(5 + column));
    }
    // Files with 85 lines or fewer skip the rows for these two messages. English defaults are set
    // here so they do not keep an earlier file's text.
    if (count <= 85) {
        MsgBaseNotCreated = QStringLiteral("Base not Created! Reload the Program!");
        MsgAll = QStringLiteral("All");
    }
    // Reached by every file that exists and reads, whatever its line count.
    SharedTexts().Apply(lng);
}

// Russian installs Qt's own translation once; any other choice drops it.
void TMainForm::ApplyQtTranslation(bool russian)
{
    // Resetting destroys the translator, so a later Russian call loads a fresh one.
    if (!russian) {
        QtTranslator.reset(); // a translator leaves the application when it goes
        return;
    }
    // Already installed: loading again would stack a second translator.
    if (QtTranslator)
        return;
    // Ownership stays local until loading succeeds. A failed load leaves QtTranslator empty, so
    // the next call tries again.
    auto translator = std::make_unique<QTranslator>();
    // Without Qt's translations installed its words stay English.
    if (!translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    // Installed through the raw pointer first; QtTranslator then owns it for as long as it stays
    // installed.
    QCoreApplication::installTranslator(translator.get());
    QtTranslator = std::move(translator);
}
