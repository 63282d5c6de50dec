#include "app/forms/MainWindowRun.h"

#include "app/forms/Dialogs.h"
#include "app/forms/MainForm.h"

#include <QApplication>

int RunMainWindow(QApplication& application)
{
    // The window is made outside any event handler: what escapes its making would end the
    // process in an abort with no word. It is said instead, and the program ends with 1.
    int result = 1;
    RunGuarded([&] {
        TMainForm window;
        window.show();
        result = application.exec();
    });
    return result;
}
