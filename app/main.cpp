// The program's entry: the application object, the main window and the event loop.
#include "app/forms/DesignFonts.h"
#include "app/forms/Dialogs.h"
#include "app/forms/MainWindowRun.h"

#include <QApplication>
#include <QIcon>

namespace {

// An error that escapes a handler is shown with its own message; the event
// loop goes on.
class TApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        bool handled = false;
        RunGuarded([&] { handled = QApplication::notify(receiver, event); });
        return handled;
    }
};

} // namespace

int MainProgram(int argc, char* argv[])
{
    TApplication application(argc, argv);
    Q_INIT_RESOURCE(MainForm);
    application.setWindowIcon(QIcon(QStringLiteral(":/MAINICON")));
    // The application's title; a display name would be appended to every dialog's caption.
    application.setApplicationName(QStringLiteral("Vostrel Detalization"));
    UseDesignFonts();

    return RunMainWindow(application);
}

int main(int argc, char* argv[])
{
    return MainProgram(argc, argv);
}
