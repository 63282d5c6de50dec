/*
 * Starts a private Xvfb that picks its own display and reports the number back through a pipe. It
 * also keeps a shared message saying why display tests cannot run, searches PATH for tools, and
 * runs xdotool synchronously. The destructor stops and reaps the server only if Start got as far
 * as forking.
 */
#include "tests/display/XServer.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::string& Missing()
{
    // A function-local static exists from first use, whatever order static objects are built in.
    static std::string why;
    return why;
}

} // namespace

const std::string& DisplayMissing()
{
    return Missing();
}

void SetDisplayMissing(const std::string& why)
{
    Missing() = why;
}

bool OnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    // An unset PATH gives an empty stream and so false, and empty entries are skipped.
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

XvfbServer::~XvfbServer()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

bool XvfbServer::Start(std::string* error)
{
    int fds[2];
    // O_CLOEXEC stops the pipe from reaching other children; only the Xvfb child clears it, and
    // only on the write end.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    const std::string fd = std::to_string(fds[1]);
    const pid_t pid = fork();
    if (pid < 0) {
        *error = std::string("fork: ") + std::strerror(errno);
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        // The server goes with the test program, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        fcntl(fds[1], F_SETFD, 0);
        // "r": the server repeats held keys, as a desktop's does.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "r",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    pid_ = pid;
    // The parent must close its own write end, so that reads see EOF when the child exits.
    close(fds[1]);
    // The server writes its display number once it accepts clients.
    std::string number;
    pollfd wait{fds[0], POLLIN, 0};
    // The loop waits up to 60 s per byte and stops at a newline, EOF or an error. For example,
    // "5\n" gives ":5".
    while (poll(&wait, 1, 60000) > 0) {
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    // A failed exec (_exit 127) ends up here too, and pid_ stays set so the destructor reaps the
    // child.
    if (number.empty()) {
        *error = "Xvfb did not start";
        return false;
    }
    display_ = ":" + number;
    return true;
}

bool Xdotool(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    std::string program = "xdotool";
    argv.push_back(program.data());
    // argv needs mutable char pointers, and the copies outlive the spawn.
    std::vector<std::string> copies = args;
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    // The wait is retried when a signal interrupts it.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    // The result is true only for a normal exit with status 0.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
