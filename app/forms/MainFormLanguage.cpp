// The language file: captions and messages of the main window.
#include "app/forms/MainForm.h"

#include "app/core/CodePages.h"
#include "app/forms/FilterViewModel.h"
#include "app/forms/ListsContext.h"
#include "app/forms/RecordGridModel.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

#include <stdexcept>

void TMainForm::ApplyLanguageFile(const std::string& fileName)
{
    const TLanguageLines lng = ReadLanguageLines(fileName);
    if (!lng.Exists)
        return;
    if (lng.ReadFailed)
        throw std::runtime_error("Error on Load Language File");

    const int count = lng.Count();
    const int ui = Settings.modeConvertCodingIFace + 4;
    const bool plainInterface = Settings.modeConvertCodingIFace < 1;
    const auto line = [&lng](int index, int mode) { return lng.Line(index, mode); };
    const auto text1 = [&line](int index) { return line(index, cmWin1251ToUtf8); };
    const QString colon = QStringLiteral(":");
    const QString dots = QStringLiteral("...");

    if (count > 13) {
        setWindowTitle(text1(2));
        static const int kColumnLines[FilterViewModel::ColumnCount] = {3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        for (int column = 0; column < FilterViewModel::ColumnCount; ++column)
            lvFilterItems->SetColumnCaption(column, text1(kColumnLines[column]));
        // The grid's titles follow the filter view's; in the KOI8-R interface modes through KOI8-R.
        const int gridColumns = std::min(DataSource->columnCount(), static_cast<int>(FilterViewModel::ColumnCount));
        for (int column = 0; column < gridColumns; ++column)
            DataSource->SetColumnTitle(column, GridColumnTitle(column));
        for (int column = 0; column < 4; ++column)
            lvStat->headerItem()->setText(column, lvFilterItems->ColumnCaption(5 + column));
    }

    if (count > 24) {
        Panel->setText(line(16, ui));
        gbControl->setTitle(line(18, ui));
        gbFilterOwner->setTitle(line(19, ui));
        gbFilterDate->setTitle(line(20, ui));
        gbFilterNumber->setTitle(line(21, ui));
        gbFilterCodeType->setTitle(line(22, ui));
        lDateBegin->setText(line(23, ui));
        lDateEnd->setText(line(24, ui));
        lFilterCode->setText(line(8, ui) + colon);
        lFilterType->setText(line(9, ui) + colon);
        if (plainInterface) {
            chkbFilterCode->setText(line(8, ui) + colon);
            chkbFilterType->setText(line(9, ui) + colon);
            chkbFilterOwner->setText(line(3, ui));
            chkbFilterDate->setText(line(4, ui));
            chkbFilterNumber->setText(line(6, ui));
            btnCheckedDataFilter->setText(text1(25));
        }
    }

    if (count > 40) {
        mnFile->setTitle(text1(27));
        mnAddDetalization->setText(text1(28) + dots);
        mnLoadFiltered->setText(text1(29) + dots);
        mnSaveFiltered->setText(text1(30) + dots);
        mnExit->setText(text1(31));
        mnAbonents->setTitle(text1(32));
        mnAbonentsBook->setText(text1(33) + dots);
        mnCodesTypes->setText(text1(34) + dots);
        mnFillNumberAbonents->setText(text1(35));
        mnFillCodesTypes->setText(text1(36));
        mnReturnCodesTypes->setText(text1(37));
        mnToCountAndFindMaxActivity->setText(text1(38));
        mnToCountAndFindMaxActivityFilter->setText(text1(39));
        mnService->setTitle(text1(40));
        mnSettings->setText(text1(41) + dots);
    }

    if (count > 62) {
        mnChangeCodesTypes->setText(text1(63) + QStringLiteral(" ") + text1(50) + dots);
        mnAbout->setText(text1(62) + dots);
    }

    if (count > 78) {
        mnLoadOldDetalizationBase->setText(text1(72));
        mnFillNumberAbonentsFilter->setText(text1(73));
        mnAddNoNameNumbersToAbonBook->setText(text1(74));
        mnAddNoNameNumbersToAbonBookFromFilter->setText(text1(75));
        // Written into the abonents book as the file holds it.
        NoNameAbonent = GetConvertedLine(&lng.Lines, 76, cmNone);
        mnPrintFilter->setText(text1(77));
        mnPrintFilterStat->setText(text1(78));
        mnCountFilterStatistic->setText(text1(79));
        mnAddPhoneNumberToFilterNumber->setText(text1(81));
    }

    if (count > 83) {
        mnRegisterFields->setText(text1(82) + dots);
        mnDBFields->setText(text1(83) + dots);
        mnSetupBDE->setText(text1(84));
    }

    if (count > 85) {
        MsgBaseNotCreated = text1(85);
        MsgAll = text1(86);
    } else {
        MsgBaseNotCreated = QStringLiteral("Base not Created! Reload the Program!");
        MsgAll = QStringLiteral("All");
    }

    if (count > 94) {
        if (plainInterface) {
            chkbFilterOperCode->setText(line(87, ui));
            chkbFilterCalls->setText(line(88, ui));
            chkbFilterNull->setText(line(89, ui));
            chkbFilterExclude->setText(line(90, ui));
        }
        mnServicesID->setText(text1(91));
        mnDBReCreate->setText(text1(92));
        mnDBReOpen->setText(text1(93));
        mnDBIndexReCreate->setText(text1(94));
    }

    if (count > 110) {
        mnPhoneNumberToClipboard->setText(text1(109));
        mnShowMonthSummary->setText(text1(110) + dots);
        if (plainInterface)
            btnSortFilterOwner->setText(line(112, ui));
    }
}
