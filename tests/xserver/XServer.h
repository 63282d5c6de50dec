// The test program's own X server, and what the tests do on it from outside the
// program, as a user's tools would: grab its pixels and type on it, each through a
// child process, also while the program's thread is busy.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

// Empty when the tests can run; else what is missing (they then skip).
QString MissingXServer();

// The screen's pixels in `area`, as another program reads them from the server;
// a null image when the grab failed.
QImage GrabScreen(const QRect& area);

// Runs xdotool with the arguments and waits for it; false when it failed.
bool RunXdotool(const QStringList& arguments);

// Starts Xvfb on a display of its own choosing (-displayfd), so that test programs run
// side by side never share one, and stops it when destroyed.
class XvfbServer {
public:
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", or empty when the server could not be started.
    const QString& Display() const { return display_; }

private:
    long pid_ = -1;
    QString display_;
};
