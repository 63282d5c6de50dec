// The display tests' main: a private Xvfb server first, then the one
// QApplication of the program on it.
#include "app/forms/DesignFonts.h"
#include "tests/display/XServer.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();

    XvfbServer server;
    for (const char* tool : {"Xvfb", "xdotool"}) {
        if (!OnPath(tool))
            SetDisplayMissing(std::string(tool) + " is not installed (scripts/deps --with-display)");
    }
    if (DisplayMissing().empty()) {
        std::string error;
        if (!server.Start(&error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        qputenv("DISPLAY", QByteArray::fromStdString(server.Display()));
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    UseDesignFonts(); // as the program does
    return RUN_ALL_TESTS();
}
