#include "XServer.h"

#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// What waits on the server, each for at most this long: its start, and a tool's call.
constexpr int kStartSeconds = 30;
constexpr int kToolSeconds = 30;

// A tool's whole output, or nothing when it failed, having said why. QProcess runs
// without an event loop here, so a test's own thread may call it too.
QByteArray Run(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    const QString call = (QStringList{tool} + arguments).join(QLatin1Char(' '));
    if (!process.waitForFinished(kToolSeconds * 1000)) {
        if (process.error() == QProcess::Timedout)
            std::fprintf(stderr, "%s: no end in %d s\n", qPrintable(call), kToolSeconds);
        else
            std::fprintf(stderr, "%s: %s\n", qPrintable(call), qPrintable(process.errorString()));
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s: failed: %s\n", qPrintable(call), process.readAllStandardError().constData());
        return {};
    }
    const QByteArray output = process.readAllStandardOutput();
    return output.isEmpty() ? QByteArray(" ") : output;
}

// The screen each server is started with; a client that finds another size reached
// a server not ours.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// A client's connection to the unix socket `path`, or -1 with the reason. It never
// waits: a server whose backlog is full refuses at once.
int Connect(const std::string& path, std::string* why)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        *why = "no connection: the path is too long";
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return fd;
    *why = std::string("no connection: ") + std::strerror(errno);
    if (fd >= 0)
        close(fd);
    return -1;
}

// Whether a client on the connection `fd` (which it takes) finds the tests' screen
// by `end`; else the reason. xcb waits for the server's answer to its setup without
// a limit, so the setup runs on a thread of its own, and at the deadline a shutdown
// of the socket ends its wait.
bool FindsTheScreen(int fd, Clock::time_point end, std::string* why)
{
    const int watched = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    struct Setup {
        std::mutex mutex;
        std::condition_variable done;
        bool read = false;
        int error = 0;
        int width = 0;
        int height = 0;
    } setup;
    std::thread reader([&setup, fd] {
        xcb_connection_t* connection = xcb_connect_to_fd(fd, nullptr);
        const int error = xcb_connection_has_error(connection);
        const xcb_screen_t* screen =
            error == 0 ? xcb_setup_roots_iterator(xcb_get_setup(connection)).data : nullptr;
        const std::lock_guard<std::mutex> lock(setup.mutex);
        setup.error = error;
        setup.width = screen != nullptr ? screen->width_in_pixels : 0;
        setup.height = screen != nullptr ? screen->height_in_pixels : 0;
        xcb_disconnect(connection);
        setup.read = true;
        setup.done.notify_all();
    });
    bool answered = false;
    {
        std::unique_lock<std::mutex> lock(setup.mutex);
        answered = setup.done.wait_until(lock, end, [&] { return setup.read; });
    }
    if (!answered && watched >= 0)
        shutdown(watched, SHUT_RDWR);
    reader.join();
    if (watched >= 0)
        close(watched);
    if (!answered)
        *why = "no answer to a client's setup";
    else if (setup.error != 0)
        *why = "the server broke off a client's setup (xcb error " + std::to_string(setup.error) + ")";
    else if (setup.width != kWidth || setup.height != kHeight)
        *why = "a client found a " + std::to_string(setup.width) + "x" + std::to_string(setup.height) + " screen";
    return answered && setup.error == 0 && setup.width == kWidth && setup.height == kHeight;
}

} // namespace

bool XServerAnswers(const std::string& socket, int seconds, QString* error)
{
    const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
    std::string why;
    for (;;) {
        const int fd = Connect(socket, &why);
        if (fd >= 0 && FindsTheScreen(fd, end, &why))
            return true;
        if (Clock::now() + std::chrono::milliseconds(200) >= end)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    *error = QStringLiteral("no client found the %1x%2 screen on %3 in %4 s: %5")
                 .arg(kWidth)
                 .arg(kHeight)
                 .arg(QString::fromStdString(socket))
                 .arg(seconds)
                 .arg(QString::fromStdString(why));
    return false;
}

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
    const Clock::time_point end = Clock::now() + std::chrono::seconds(kStartSeconds);
    std::string number;
    bool ended = false;
    char c = 0;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        pollfd ready{fds[0], POLLIN, 0};
        if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) != 1)
            break;
        if (read(fds[0], &c, 1) != 1) {
            ended = true;
            break;
        }
        if (c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (c != '\n' || number.empty()) {
        *error = ended ? QStringLiteral("Xvfb ended before it wrote its display number")
                       : QStringLiteral("Xvfb wrote no display number in %1 s").arg(kStartSeconds);
        return false;
    }
    // The server's socket in the file system, as a client of ":N" finds it.
    if (!XServerAnswers("/tmp/.X11-unix/X" + number, kStartSeconds, error))
        return false;
    display_ = QStringLiteral(":") + QString::fromStdString(number);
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
    const auto pid = static_cast<pid_t>(pid_);
    kill(pid, SIGTERM);
    // A server that does not end on its own within 10 s is ended.
    bool ended = false;
    for (int tries = 0; tries < 100 && !(ended = waitpid(pid, nullptr, WNOHANG) != 0); ++tries)
        usleep(100000);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    pid_ = -1;
}

XvfbServer::~XvfbServer()
{
    Stop();
}
