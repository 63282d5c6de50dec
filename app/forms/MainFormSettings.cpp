// The settings dialog, the table fields dialog and the About box, as the main
// window runs them.
#include "app/forms/MainForm.h"

#include "app/forms/AboutForm.h"
#include "app/forms/DBFieldsForm.h"
#include "app/forms/SettingsForm.h"

#include <QAction>
#include <QLabel>
#include <QTreeWidget>

void TMainForm::mnSettingsClick()
{
    // These three values are taken before the dialog so the font and counts height are reapplied
    // only when the dialog changed one of them.
    const std::int32_t fontSize = Settings.FontSize;
    const std::int32_t countsHeight = Settings.CountsHeight;
    const bool setCountsHeight = Settings.SetCountsHeight;
    ShowSettings(*this);

    const bool statistic = Settings.CountFilterStatistic;
    // Equal means lvStat's visibility disagrees with the setting; only then are lvStat and the
    // labels swapped, lType and lCode shown exactly when lvStat is hidden.
    if (lvStat->isHidden() == statistic) {
        lvStat->setVisible(statistic);
        lType->setVisible(!statistic);
        lCode->setVisible(!statistic);
    }
    SetInterfaceCoding(Settings.modeConvertCodingIFace + 4);
    if (Settings.FontSize != fontSize || Settings.CountsHeight != countsHeight
        || Settings.SetCountsHeight != setCountsHeight)
        ApplyFontAndCountsHeight(Settings.FontSize, Settings.CountsHeight, Settings.SetCountsHeight);
}

void TMainForm::mnDBFieldsClick()
{
    ShowDBFields(Settings, ListsContextOf(*this), this);
}

void TMainForm::mnAboutClick()
{
    // True only when Language is exactly "Russian".
    ShowAbout(Settings.Language == "Russian", Settings.modeConvertCodingIFace, this);
}
