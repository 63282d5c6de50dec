/* Preloaded into a child process by the crash tests: counts the calls that change files and
 * kills the process at one of them, as a crash would.
 *   KILL_AT_WRITE=N   the N-th counted call is the last one: a write does only the first half
 *                     of its bytes (KILL_MODE=half, the default) or nothing (KILL_MODE=before),
 *                     any other call is not done; then the process gets SIGKILL.
 *   WRITE_LOG=path    each counted call, and each sync, is logged there as one line:
 *                     "<count> <call> <bytes> <offset> <data> <file>": the calls counted so far,
 *                     the bytes written (a truncate's length), where a write began (-1 for calls
 *                     without one), the bytes of a write of at most 8 in hex ("-" otherwise), and
 *                     the file's path.
 *   SKIP_SYNC=1       syncs return at once (a killed process loses nothing the kernel holds).
 *   FAIL_AT_WRITE=N   the N-th counted call is not done and fails with EIO, as on a failing disk;
 *                     the process goes on.
 *   FAIL_WRITES_TO=T  every write to a file whose path holds the text T is not done and fails
 *                     with ENOSPC, as on a full disk; the process goes on.
 * Counted: write, pwrite on regular files; ftruncate; rename; link; unlink. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

static long counted;

static void *next_fn(const char *name) { return dlsym(RTLD_NEXT, name); }

static int regular(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

/* The path of the file open as `fd`; "?" when it cannot be told. */
static void fd_path(int fd, char *path, size_t size) {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, path, size - 1);
    if (n < 0) n = snprintf(path, size, "?");
    path[n] = 0;
}

static void log_line(const char *what, long n, size_t bytes, long long offset, const void *data, const char *file) {
    const char *log = getenv("WRITE_LOG");
    if (log == NULL) return;
    char hex[20] = "-";
    if (data != NULL && bytes > 0 && bytes <= 8)
        for (size_t i = 0; i < bytes; ++i) snprintf(hex + 2 * i, 3, "%02x", ((const unsigned char *)data)[i]);
    char line[4300];
    int len = snprintf(line, sizeof line, "%ld %s %zu %lld %s %s\n", n, what, bytes, offset, hex, file);
    if (len < 0 || (size_t)len >= sizeof line) return;
    ssize_t (*real_write)(int, const void *, size_t) = next_fn("write");
    int fd = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    (void)real_write(fd, line, (size_t)len);
    close(fd);
}

static void log_fd_call(const char *what, long n, size_t bytes, long long offset, const void *data, int fd) {
    if (getenv("WRITE_LOG") == NULL) return;
    char path[4096];
    fd_path(fd, path, sizeof path);
    log_line(what, n, bytes, offset, data, path);
}

/* 0: go on; 1: this call is the last (half of it for a write). A call chosen to fail
 * returns here as going on; its wrapper then asks fails(). */
static int failing;

static int last_call(void) {
    ++counted;
    const char *fail = getenv("FAIL_AT_WRITE");
    failing = fail != NULL && atol(fail) == counted;
    const char *at = getenv("KILL_AT_WRITE");
    return at != NULL && atol(at) == counted;
}

/* Whether the call just counted is the one to fail; errno is then EIO. */
static int fails(void) {
    if (!failing) return 0;
    failing = 0;
    errno = EIO;
    return 1;
}

/* Whether writes to `fd` are to fail as FAIL_WRITES_TO asks; errno is then ENOSPC. */
static int fails_by_path(int fd) {
    const char *part = getenv("FAIL_WRITES_TO");
    if (part == NULL || *part == 0) return 0;
    char path[4096];
    fd_path(fd, path, sizeof path);
    if (strstr(path, part) == NULL) return 0;
    errno = ENOSPC;
    return 1;
}

static int half_mode(void) {
    const char *mode = getenv("KILL_MODE");
    return mode == NULL || strcmp(mode, "before") != 0;
}

static void die(void) {
    kill(getpid(), SIGKILL);
    for (;;) pause();
}

ssize_t write(int fd, const void *buf, size_t n) {
    ssize_t (*real)(int, const void *, size_t) = next_fn("write");
    if (regular(fd)) log_fd_call("write", counted + 1, n, (long long)lseek(fd, 0, SEEK_CUR), buf, fd);
    if (regular(fd) && last_call()) {
        if (half_mode()) (void)real(fd, buf, n / 2);
        die();
    }
    if (regular(fd) && (fails() || fails_by_path(fd))) return -1;
    return real(fd, buf, n);
}

static ssize_t counted_pwrite(const char *name, int fd, const void *buf, size_t n, off_t offset) {
    ssize_t (*real)(int, const void *, size_t, off_t) = next_fn(name);
    if (regular(fd)) log_fd_call("pwrite", counted + 1, n, (long long)offset, buf, fd);
    if (regular(fd) && last_call()) {
        if (half_mode()) (void)real(fd, buf, n / 2, offset);
        die();
    }
    if (regular(fd) && (fails() || fails_by_path(fd))) return -1;
    return real(fd, buf, n, offset);
}

ssize_t pwrite(int fd, const void *buf, size_t n, off_t offset) { return counted_pwrite("pwrite", fd, buf, n, offset); }
ssize_t pwrite64(int fd, const void *buf, size_t n, off_t offset) { return counted_pwrite("pwrite64", fd, buf, n, offset); }

int ftruncate(int fd, off_t length) {
    int (*real)(int, off_t) = next_fn("ftruncate");
    log_fd_call("ftruncate", counted + 1, (size_t)length, -1, NULL, fd);
    if (last_call()) die();
    if (fails()) return -1;
    return real(fd, length);
}

int ftruncate64(int fd, off_t length) {
    int (*real)(int, off_t) = next_fn("ftruncate64");
    log_fd_call("ftruncate", counted + 1, (size_t)length, -1, NULL, fd);
    if (last_call()) die();
    if (fails()) return -1;
    return real(fd, length);
}

int rename(const char *from, const char *to) {
    int (*real)(const char *, const char *) = next_fn("rename");
    log_line("rename", counted + 1, 0, -1, NULL, to);
    if (last_call()) die();
    if (fails()) return -1;
    return real(from, to);
}

int link(const char *from, const char *to) {
    int (*real)(const char *, const char *) = next_fn("link");
    log_line("link", counted + 1, 0, -1, NULL, to);
    if (last_call()) die();
    if (fails()) return -1;
    return real(from, to);
}

int unlink(const char *path) {
    int (*real)(const char *) = next_fn("unlink");
    log_line("unlink", counted + 1, 0, -1, NULL, path);
    if (last_call()) die();
    if (fails()) return -1;
    return real(path);
}

int fdatasync(int fd) {
    int (*real)(int) = next_fn("fdatasync");
    log_fd_call("fdatasync", counted, 0, -1, NULL, fd);
    return getenv("SKIP_SYNC") != NULL ? 0 : real(fd);
}

int fsync(int fd) {
    int (*real)(int) = next_fn("fsync");
    log_fd_call("fsync", counted, 0, -1, NULL, fd);
    return getenv("SKIP_SYNC") != NULL ? 0 : real(fd);
}
