// The program's entry: the application object, the main window and the event loop.
#include "app/forms/DesignFonts.h"
#include "app/forms/Dialogs.h"
#include "app/forms/MainForm.h"

#include <QApplication>
#include <QIcon>

#include <exception>

namespace {

// An error that escapes a handler is shown with its own message; the event
// loop goes on.
class TApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            ShowErrorBox(QString::fromUtf8(error.what()));
        } catch (...) {
            ShowErrorBox(QStringLiteral("Unknown error"));
        }
        return false;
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

    int result = 0;
    {
        TMainForm window;
        window.show();
        result = application.exec();
    }
    return result;
}

int main(int argc, char* argv[])
{
    return MainProgram(argc, argv);
}
