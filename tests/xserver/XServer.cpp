#include "XServer.h"

#include <QProcess>
#include <QStandardPaths>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

QString& Missing()
{
    static QString missing = QStringLiteral("no X server was started");
    return missing;
}

// A tool's whole output, or nothing when it failed.
QByteArray Run(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    const QByteArray output = process.readAllStandardOutput();
    return output.isEmpty() ? QByteArray(" ") : output;
}

} // namespace

QString MissingXServer()
{
    return Missing();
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

XvfbServer::XvfbServer()
{
    for (const char* tool : {"Xvfb", "import", "xdotool"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            Missing() =
                QString::fromLatin1(tool) + QStringLiteral(" is not installed (scripts/deps --with-display)");
            return;
        }
    }
    const std::string xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb")).toStdString();
    int fds[2];
    if (pipe(fds) != 0)
        return;
    const std::string writeEnd = std::to_string(fds[1]);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execl(xvfb.c_str(), "Xvfb", "-displayfd", writeEnd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
              "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return;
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
        Missing() = QStringLiteral("Xvfb did not start");
        return;
    }
    display_ = QStringLiteral(":") + QString::fromStdString(number);
    Missing().clear();
}

XvfbServer::~XvfbServer()
{
    if (pid_ <= 0)
        return;
    kill(static_cast<pid_t>(pid_), SIGTERM);
    waitpid(static_cast<pid_t>(pid_), nullptr, 0);
}
