// The tests that need a real X server: this program starts its own Xvfb and runs
// every test on it through the xcb platform, whatever QT_QPA_PLATFORM says. Without
// Xvfb (or the tools the tests use on it) the tests skip.
#include "XServer.h"
#include "app/forms/DesignFonts.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

int main(int argc, char** argv)
{
    // Listing the tests needs no server.
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
    std::optional<XvfbServer> server;
    if (!listing)
        server.emplace();
    if (server && !server->Display().isEmpty()) {
        qputenv("DISPLAY", server->Display().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int result = 0;
    {
        QApplication app(argc, argv);
        UseDesignFonts(); // as the program does
        ::testing::InitGoogleTest(&argc, argv);
        // The tests run inside the event loop, as the program's commands do: outside it Qt
        // would run the events itself whenever a splash screen window is shown.
        QTimer::singleShot(0, &app, [&] {
            result = RUN_ALL_TESTS();
            QCoreApplication::exit(0);
        });
        QApplication::exec();
    }
    return result; // the server stops after the last connection to it is closed
}
