#include "XServer.h"

#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <string>

namespace {

// A tool's whole output, or nothing when it failed. QProcess runs without an event
// loop here, so a test's own thread may call it too.
QByteArray Run(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    const QByteArray output = process.readAllStandardOutput();
    return output.isEmpty() ? QByteArray(" ") : output;
}

// The screen each server is started with; a client that finds another size reached
// a server not ours.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// True once a client reaches the server on `display` and finds the screen it was
// started with; false when none does within 30 s.
bool Answers(const std::string& display)
{
    for (int tries = 0; tries < 150; ++tries) {
        xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
        bool ours = false;
        if (xcb_connection_has_error(connection) == 0) {
            const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
            ours = screen != nullptr && screen->width_in_pixels == kWidth && screen->height_in_pixels == kHeight;
        }
        xcb_disconnect(connection);
        if (ours)
            return true;
        usleep(200000);
    }
    return false;
}

} // namespace

QString MissingXServer(const QStringList& tools)
{
    for (const QString& tool : QStringList{QStringLiteral("Xvfb"), QStringLiteral("xdotool")} + tools) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return tool + QStringLiteral(" is not installed (scripts/deps --with-display)");
    }
    return {};
}

QImage GrabScreen(const QRect& area)
{
    const QString crop =
        QStringLiteral("%1x%2+%3+%4").arg(area.width()).arg(area.height()).arg(area.x()).arg(area.y());
    const QByteArray ppm =
        Run(QStringLiteral("import"),
            {QStringLiteral("-silent"), QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
             crop, QStringLiteral("+repage"), QStringLiteral("ppm:-")});
    QImage image = QImage::fromData(ppm, "PPM");
    return image.isNull() ? image : image.convertToFormat(QImage::Format_RGB32);
}

bool RunXdotool(const QStringList& arguments)
{
    return !Run(QStringLiteral("xdotool"), arguments).isEmpty();
}

bool XvfbServer::StartOnce(QString* error)
{
    const std::string xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb")).toStdString();
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *error = QStringLiteral("pipe: ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const std::string writeEnd = std::to_string(fds[1]);
    const std::string screen = std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24";
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        fcntl(fds[1], F_SETFD, 0);
        // "r": held keys repeat. -noreset: a tool's client that comes and goes leaves
        // the server as it was.
        execl(xvfb.c_str(), "Xvfb", "-displayfd", writeEnd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
              "tcp", "-noreset", "r", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        *error = QStringLiteral("fork: ") + QString::fromLocal8Bit(std::strerror(errno));
        close(fds[0]);
        return false;
    }
    pid_ = pid;
    // The server writes its display number once it takes connections.
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&ready, 1, 60000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (c != '\n' || number.empty()) {
        *error = QStringLiteral("Xvfb did not start");
        return false;
    }
    const std::string display = ":" + number;
    if (!Answers(display)) {
        *error = QStringLiteral("Xvfb on ") + QString::fromStdString(display)
            + QStringLiteral(" took no client with its screen in 30 s");
        return false;
    }
    display_ = QString::fromStdString(display);
    return true;
}

bool XvfbServer::Start(QString* error)
{
    // A server that no client reaches is replaced: the tests are of the program, not
    // of the machine's X sockets.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (StartOnce(error))
            return true;
        Stop();
    }
    return false;
}

void XvfbServer::Stop()
{
    if (pid_ <= 0)
        return;
    kill(static_cast<pid_t>(pid_), SIGTERM);
    waitpid(static_cast<pid_t>(pid_), nullptr, 0);
    pid_ = -1;
}

XvfbServer::~XvfbServer()
{
    Stop();
}
