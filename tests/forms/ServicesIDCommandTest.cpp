// "Services ID..." from the main window: the dialog offers the type choices
// and Close stores the edited lists into the window's settings.
#include "app/forms/MainForm.h"
#include "app/forms/ServicesIDForm.h"
#include "tests/core/ListsTestUtil.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include <memory>

namespace {

TEST(ServicesIDCommand, CloseStoresTheEditedListsAndTheTypesAreOffered)
{
    ScratchDir dir;
    SetDataDirOverride(dir.Dir());
    WriteBytes(dir.File("codetype.dat"), "1=Call\n8=SMS\n");
    auto window = std::make_unique<TMainForm>();
    window->FormActivate();

    QStringList offered;
    QTimer::singleShot(0, [&offered] {
        auto* dialog = qobject_cast<TServicesIDForm*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        for (int i = 0; i < dialog->cbTypeList->count(); ++i)
            offered << dialog->cbTypeList->itemText(i);
        dialog->edCallsID->setText("1#2#51");
        dialog->btnCloseClick();
    });
    window->mnServicesIDClick();

    EXPECT_EQ(offered, (QStringList{"Call", "SMS"}));
    EXPECT_EQ(window->Settings.CallsID, "1#2#51");
    EXPECT_EQ(window->Settings.SMSID, "8#9");
    window.reset();
    SetDataDirOverride(std::string());
}

} // namespace
