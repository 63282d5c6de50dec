// The tests that need a real X server: this program starts its own Xvfb and runs
// every test on it through the xcb platform, whatever QT_QPA_PLATFORM says. Without
// Xvfb (or the tools the tests use on it) the tests skip; a server that is there but
// does not start fails them.
#include "XServer.h"
#include "app/forms/DesignFonts.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // ctest lists the tests at every run, however loaded the machine: the listing needs
    // neither a server nor the application.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    XvfbServer server; // outlives the application's connection to it
    if (MissingXServer().isEmpty()) {
        QString error;
        if (!server.Start(&error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        qputenv("DISPLAY", server.Display().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    UseDesignFonts(); // as the program does
    // A test that closes its last window must not end the loops of the tests after it: a quit
    // left pending makes every later modal window return at once.
    QApplication::setQuitOnLastWindowClosed(false);
    // The tests run inside the event loop, as the program's commands do: outside it Qt
    // would run the events itself whenever a splash screen window is shown.
    int result = 0;
    QTimer::singleShot(0, &app, [&] {
        result = RUN_ALL_TESTS();
        QCoreApplication::exit(0);
    });
    QApplication::exec();
    return result;
}
