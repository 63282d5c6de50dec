// The test program's own X server, and what the tests do on it from outside the
// program, as a user's tools would: type on it and grab its pixels, each through a
// child process, also while the program's thread is busy or from a thread of a test.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <string>

// Empty when Xvfb, xdotool and the `tools` a test needs besides are installed; else
// what is missing (the test then skips).
QString MissingXServer(const QStringList& tools = {});

// The screen's pixels in `area`, as another program reads them from the server;
// a null image when the grab failed.
QImage GrabScreen(const QRect& area);

// Runs xdotool with the arguments and waits for it; false when it failed.
bool RunXdotool(const QStringList& arguments);

// True once a client on the X server at the unix socket `socket` finds the screen the
// tests' servers start with; false when none does within `seconds`, with what it
// waited for in *error.
bool XServerAnswers(const std::string& socket, int seconds, QString* error);

// Xvfb on a display of its own choosing (-displayfd), so that test programs run side
// by side never share one, started once a client reaches it; it repeats held keys, as
// a desktop's server does. It stops
// when destroyed or when the test program ends, however that ends.
class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // False with the reason when the server did not start.
    bool Start(QString* error);
    // ":N" once started.
    const QString& Display() const { return display_; }

private:
    bool StartOnce(QString* error);
    void Stop();

    long pid_ = -1;
    QString display_;
};
